#include "ui/shell/window_keyboard_reader.h"

#include "core/platform/log.h"
#include "ui/common/screen_burst_route.h"
#include "ui/common/text_entry_dialog_widget.h"
#include "ui/common/typed_keys.h"
#include "ui/common/warning_toast.h"
#include "ui/l10n/s.h"
#include "ui/shell/navigator.h"

#include <QWidget>

namespace quorvel {

namespace {

// A control of `window`, or of a popup or sheet opened over it (a window of its own).
bool belongsToWindow(const QWidget& widget, const QWidget& window) {
    for (const QWidget* own = widget.window(); own;
         own = own->parentWidget() ? own->parentWidget()->window() : nullptr) {
        if (own == &window) {
            return true;
        }
    }
    return false;
}

} // namespace

WindowKeyboardReader::WindowKeyboardReader(Navigator& navigator)
    : QObject(&navigator), _navigator(&navigator) {
    setObjectName(QStringLiteral("windowKeyboardReader"));
    const WindowServices& services = navigator.services();
    if (!services.clock || !services.timers) {
        log::e("WindowKeyboardReader - no clock or timers in the window's services: bursts are not read");
        return;
    }
    _reader = std::make_unique<KeyboardWedgeReader>(services.clock, services.timers,
                                                    [this](QObject* target) { return _routeOf(target); });
}

WindowKeyboardReader::~WindowKeyboardReader() = default;

KeyboardWedgeReader::KeyRoute WindowKeyboardReader::_routeOf(QObject* target) {
    auto* widget = qobject_cast<QWidget*>(target);
    // The navigator's widget may stand inside the program's own window.
    QWidget* window = _navigator ? _navigator->window()->window() : nullptr;
    if (!widget || !window || !belongsToWindow(*widget, *window)) {
        return {};
    }
    // A dialog that reads the reader itself (a password, a name) takes a burst as its typed and confirmed
    // text: never a scan, never in a log line.
    for (QWidget* holder = widget; holder; holder = holder->parentWidget()) {
        if (auto* entry = qobject_cast<TextEntryDialogWidget*>(holder)) {
            return KeyboardWedgeReader::KeyRoute(
                [entry = QPointer<TextEntryDialogWidget>(entry)](const QString& text) {
                    if (entry) {
                        entry->typeBurst(text);
                    }
                });
        }
    }
    if (ScreenBurstRoute* own = _routeOfScreenOnTop()) {
        return own->routeOf(widget);
    }
    if (takesTypedText(*widget)) {
        return {};
    }
    KeyboardWedgeReader::KeyRoute notScanned(
        [self = QPointer<WindowKeyboardReader>(this)](const QString& barcode) {
            if (self) {
                self->_tellNotScanned(barcode);
            }
        });
    notScanned.readsBarcodes = true;
    return notScanned;
}

ScreenBurstRoute* WindowKeyboardReader::_routeOfScreenOnTop() {
    QWidget* current = _navigator->currentScreen();
    // Looked for once per screen, and again while none is found: a screen may build its parts later.
    if (current != _routedScreen || !_screenRoute) {
        _routedScreen = current;
        _screenRoute = current ? current->findChild<ScreenBurstRoute*>() : nullptr;
    }
    return _screenRoute;
}

void WindowKeyboardReader::_tellNotScanned(const QString& barcode) {
    // Only a scanner's printable keys make a burst: the barcode fits on one log line as it is.
    log::w("WindowKeyboardReader - a scanner's burst read on " +
           _navigator->currentRouteName().toStdString() + " is not scanned : " + barcode.toStdString());
    // The scan road's warning, at the top: it leaves every control (the Scan button) in sight and in reach.
    QWidget* window = _navigator->window();
    const WindowServices& services = _navigator->services();
    if (auto* notice = WarningToast::showOn(window, S::of(window).barcodeNotScannedHere(barcode),
                                            services.clock, services.timers)) {
        notice->setObjectName(QStringLiteral("notScannedNotice"));
    }
}

} // namespace quorvel
