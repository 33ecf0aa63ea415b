/*
 * Attaches a routing function to a screen as a named child object, so the function is destroyed
 * along with the screen.
 */
#include "ui/common/screen_burst_route.h"

#include <QWidget>

namespace quorvel {

ScreenBurstRoute::ScreenBurstRoute(Route route, QWidget* screen) : QObject(screen), _route(std::move(route)) {
    setObjectName(QStringLiteral("screenBurstRoute"));
}

std::optional<KeyboardWedgeReader::KeyPlace> ScreenBurstRoute::placeOf(QWidget* target) const {
    return _route ? _route(target) : std::nullopt;
}

} // namespace quorvel
