#pragma once

#include "ui/common/keyboard_wedge_reader.h"

#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

// Set among the children of a screen that places its own controls for the keyboard reader (the scan screen,
// the login form): the window's reader asks it where a control of that screen, or of a dialog over it,
// stands.
class ScreenRunRoute : public QObject {
    Q_OBJECT
public:
    using Route = std::function<std::optional<KeyboardWedgeReader::KeyPlace>(QWidget* target)>;

    ScreenRunRoute(Route route, QWidget* screen);

    // Where `target` stands; none: the window places it as on any screen.
    std::optional<KeyboardWedgeReader::KeyPlace> placeOf(QWidget* target) const;

private:
    Route _route;
};

} // namespace quorvel
