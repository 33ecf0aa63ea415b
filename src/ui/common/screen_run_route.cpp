/*
 * Keeps a screen's placing function in a named child object that is deleted with the screen.
 */
#include "ui/common/screen_run_route.h"

#include <QWidget>

namespace quorvel {

ScreenRunRoute::ScreenRunRoute(Route route, QWidget* screen) : QObject(screen), _route(std::move(route)) {
    setObjectName(QStringLiteral("screenRunRoute"));
}

std::optional<KeyboardWedgeReader::KeyPlace> ScreenRunRoute::placeOf(QWidget* target) const {
    // An unset function answers as one that places nothing.
    return _route ? _route(target) : std::nullopt;
}

} // namespace quorvel
