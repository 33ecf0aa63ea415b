#pragma once

#include "ui/common/keyboard_wedge_reader.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

class Navigator;
class ScreenRunRoute;

// The keyboard of a window read as a scanner's, whatever the screen (see KeyboardWedgeReader). It tells the
// reader where a control stands: in a lock or text dialog (its field, or its buttons, whose barcode becomes
// the dialog's text); where the screen on top says, when it places its own controls (ScreenRunRoute: the
// scan screen, the login form); else a text field, or a control of a screen that does not scan, where a
// barcode is told on screen and logged as not scanned. Build it after KeyboardRule::apply(), so that it sees
// each key before the rule does (see there).
class WindowKeyboardReader : public QObject {
    Q_OBJECT
public:
    // Reads the keys of the navigator's window with its clock and timers, for as long as the navigator lives.
    explicit WindowKeyboardReader(Navigator& navigator);
    ~WindowKeyboardReader() override;

private:
    std::optional<KeyboardWedgeReader::KeyPlace> _placeOf(QObject* target);
    ScreenRunRoute* _routeOfScreenOnTop();
    void _tellNotScanned(const QString& barcode);

    QPointer<Navigator> _navigator;
    std::unique_ptr<KeyboardWedgeReader> _reader;
    // The screen on top when its route was last looked for, and that route (none for a screen without one).
    QPointer<QWidget> _routedScreen;
    QPointer<ScreenRunRoute> _screenRoute;
};

} // namespace quorvel
