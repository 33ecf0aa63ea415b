#pragma once

#include "ui/common/keyboard_wedge_reader.h"

#include <QObject>

#include <functional>

class QWidget;

namespace quorvel {

// Set among the children of a screen that reads a scanner's bursts itself (the scan screen, the login form):
// the window's keyboard reader asks it where a burst typed over that screen goes, into one of its controls or
// into a dialog over it.
class ScreenBurstRoute : public QObject {
    Q_OBJECT
public:
    using Route = std::function<KeyboardWedgeReader::KeyRoute(QWidget* target)>;

    ScreenBurstRoute(Route route, QWidget* screen);

    // How the keys typed into `target` are read; empty: `target` takes its keys as typed.
    KeyboardWedgeReader::KeyRoute routeOf(QWidget* target) const;

private:
    Route _route;
};

} // namespace quorvel
