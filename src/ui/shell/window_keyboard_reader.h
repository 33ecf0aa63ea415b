#pragma once

#include "ui/common/keyboard_wedge_reader.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace quorvel {

class Navigator;
class ScreenBurstRoute;

// The keyboard of a window read as a scanner's, whatever the screen (see KeyboardWedgeReader). A burst goes
// to the dialog that reads the reader itself (a password, a name); else where the screen on top says, when it
// reads bursts itself (ScreenBurstRoute: the scan screen, the login form); else, on a screen that does not
// scan, the barcode is told on screen and logged as not scanned, and its Enter presses nothing. Such a
// screen's text fields take a scanner's keys as typed. Build it after KeyboardRule::apply(), so that it sees
// each key before the rule does (see there).
class WindowKeyboardReader : public QObject {
    Q_OBJECT
public:
    // Reads the keys of the navigator's window with its clock and timers, for as long as the navigator lives.
    explicit WindowKeyboardReader(Navigator& navigator);
    ~WindowKeyboardReader() override;

private:
    KeyboardWedgeReader::KeyRoute _routeOf(QObject* target);
    ScreenBurstRoute* _routeOfScreenOnTop();
    void _tellNotScanned(const QString& barcode);

    QPointer<Navigator> _navigator;
    std::unique_ptr<KeyboardWedgeReader> _reader;
    // The screen on top when its route was last looked for, and that route (none for a screen without one).
    QPointer<QWidget> _routedScreen;
    QPointer<ScreenBurstRoute> _screenRoute;
};

} // namespace quorvel
