#include "ui/shell/window_keyboard_reader.h"

#include "core/application/keyboard/key_run_reader.h"
#include "core/platform/log.h"
#include "ui/common/keyboard_wedge_reader.h"
#include "ui/common/screen_run_route.h"
#include "ui/common/text_entry_dialog_widget.h"
#include "ui/common/typed_keys.h"
#include "ui/common/warning_toast.h"
#include "ui/l10n/s.h"
#include "ui/shell/navigator.h"

#include <QWidget>
#include <optional>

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
        log::e("WindowKeyboardReader - no clock or timers in the window's services: keys are not read");
        return;
    }
    _reader = std::make_unique<KeyboardWedgeReader>(services.clock, services.timers,
                                                    [this](QObject* target) { return _placeOf(target); });
}

WindowKeyboardReader::~WindowKeyboardReader() = default;

std::optional<KeyboardWedgeReader::KeyPlace> WindowKeyboardReader::_placeOf(QObject* target) {
    using keyboard::Place;
    auto* widget = qobject_cast<QWidget*>(target);
    // The navigator's widget may stand inside the program's own window.
    QWidget* window = _navigator ? _navigator->window()->window() : nullptr;
    if (!widget || !window || !belongsToWindow(*widget, *window)) {
        return std::nullopt;
    }
    // A lock or text dialog takes a barcode read on its buttons as its typed and confirmed text: never a
    // scan, never in a log line.
    for (QWidget* holder = widget; holder; holder = holder->parentWidget()) {
        if (auto* entry = qobject_cast<TextEntryDialogWidget*>(holder)) {
            KeyboardWedgeReader::KeyPlace place{takesTypedText(*widget) ? Place::dialogField
                                                                        : Place::dialogControl};
            place.runEnded = [entry = QPointer<TextEntryDialogWidget>(entry)](const keyboard::RunEnd& end) {
                if (entry && end.outcome == keyboard::RunEnd::Outcome::dialogText) {
                    entry->typeRun(QString::fromStdString(end.text));
                }
            };
            return place;
        }
    }
    if (ScreenRunRoute* own = _routeOfScreenOnTop()) {
        if (auto place = own->placeOf(widget)) {
            return place;
        }
    }
    if (takesTypedText(*widget)) {
        return KeyboardWedgeReader::KeyPlace{Place::textField};
    }
    KeyboardWedgeReader::KeyPlace notScanned{Place::notScanning};
    notScanned.runEnded = [self = QPointer<WindowKeyboardReader>(this)](const keyboard::RunEnd& end) {
        if (self && end.outcome == keyboard::RunEnd::Outcome::notScanned) {
            self->_tellNotScanned(QString::fromStdString(end.text));
        }
    };
    return notScanned;
}

ScreenRunRoute* WindowKeyboardReader::_routeOfScreenOnTop() {
    QWidget* current = _navigator->currentScreen();
    // Looked for once per screen, and again while none is found: a screen may build its parts later.
    if (current != _routedScreen || !_screenRoute) {
        _routedScreen = current;
        _screenRoute = current ? current->findChild<ScreenRunRoute*>() : nullptr;
    }
    return _screenRoute;
}

void WindowKeyboardReader::_tellNotScanned(const QString& barcode) {
    // Only a scanner's printable keys make its run: the barcode fits on one log line as it is.
    log::w("WindowKeyboardReader - a scanner's run read on " + _navigator->currentRouteName().toStdString() +
           " is not scanned : " + barcode.toStdString());
    // The scan road's warning, at the top: it leaves every control (the Scan button) in sight and in reach.
    QWidget* window = _navigator->window();
    const WindowServices& services = _navigator->services();
    if (auto* notice = WarningToast::showOn(window, S::of(window).barcodeNotScannedHere(barcode),
                                            services.clock, services.timers)) {
        notice->setObjectName(QStringLiteral("notScannedNotice"));
    }
}

} // namespace quorvel
