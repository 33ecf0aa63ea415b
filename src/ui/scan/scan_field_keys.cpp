#include "ui/scan/scan_field_keys.h"

#include "core/application/scan/scan_request.h"
#include "core/application/scan/scan_session.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/platform/log.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/screen_burst_route.h"
#include "ui/common/typed_keys.h"
#include "ui/shell/global_screen.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <utility>

namespace quorvel {

ScanFieldKeys::ScanFieldKeys(QWidget& screen, ScanSession& session, std::shared_ptr<ScanReaderManager> reader)
    : _screen(screen), _session(session), _reader(std::move(reader)) {
    // The window's keyboard reader asks here where a burst typed over this screen goes.
    _burstRoute = new ScreenBurstRoute([this](QWidget* target) { return _burstRouteOf(target); }, &_screen);
    _focusConnection = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { _guardScanFieldFocus(old, now); });
}

ScanFieldKeys::~ScanFieldKeys() {
    delete _burstRoute;
    // The focus moves while the screen's widgets are destroyed, after this part of the screen is gone.
    disconnect(_focusConnection);
}

void ScanFieldKeys::watch(CommonSearchFilterWidget* scanField) {
    _scanField = scanField;
    if (_scanField) {
        _scanField->field()->installEventFilter(this);
        _scanField->installEventFilter(this);
    }
}

KeyboardWedgeReader::KeyRoute ScanFieldKeys::_burstRouteOf(QWidget* widget) const {
    // A secret typed anywhere is never a scan.
    if (auto* field = qobject_cast<QLineEdit*>(widget); field && field->echoMode() != QLineEdit::Normal) {
        return {};
    }
    KeyboardWedgeReader::KeyRoute route([reader = _reader](const QString& barcode) {
        log::i("KeyboardWedgeReader - a scanner's burst read outside the scan field : " +
               barcode.toStdString());
        reader->emitKeyboardBarcode(barcode);
    });
    route.readsBarcodes = true;
    QLineEdit* scanField = _scanField ? _scanField->field() : nullptr;
    if (scanField && widget == scanField) {
        route.typingField = scanField;
        // The scan field takes a scanner's keys itself while it can; while the search list is open, its text
        // is a search, and a burst there is a scan all the same.
        if (scanField->isEnabled() && !_session.state().scan.isManualSearching) {
            route.burst = {};
        }
        return route;
    }
    // The field's box holds back what is typed while a lookup waits (see eventFilter).
    if ((widget == _scanField && _scanFieldHoldsBackKeys()) || takesTypedText(*widget)) {
        return route;
    }
    // A control that takes no text: what is typed there is a barcode, read whole whatever its pace, as a
    // scanner or a busy system gives it. On the screen, in the scan field when it may take the focus (as
    // type-to-search does); in a dialog or sheet over it, or with no field to take it, up to its Enter.
    const QWidget* frame =
        GlobalScreen::of(&_screen) ? static_cast<const QWidget*>(GlobalScreen::of(&_screen)) : &_screen;
    if (frame->isAncestorOf(widget) && _scanFieldMayTakeFocus()) {
        route.typingField = scanField;
    } else {
        route.holdsToEnter = true;
    }
    return route;
}

bool ScanFieldKeys::_scanFieldHoldsBackKeys() const {
    // Keys typed while a lookup waits, or before the screen is ready, are held back from the field up to
    // their Enter, so that no fragment is looked up; with the Enter the whole barcode is read, and the
    // session decides it or refuses it with a sign.
    return _session.state().isSearchTicket() || !_session.isReady() || _heldBackBarcode.has_value();
}

bool ScanFieldKeys::_scanFieldMayTakeFocus() const {
    // Never keys meant for another window, a dialog or a popup (a password, say).
    return _scanField && _scanField->field()->isEnabled() && _scanField->isVisible() &&
           _screen.window()->isActiveWindow() && !QApplication::activeModalWidget() &&
           !QApplication::activePopupWidget() &&
           !(Navigator::of(&_screen) && Navigator::of(&_screen)->openDialogCount() > 0);
}

void ScanFieldKeys::focusScanFieldAfterAnswer() {
    if (_scanFieldMayTakeFocus()) {
        _scanField->field()->setFocus(Qt::OtherFocusReason);
    }
}

void ScanFieldKeys::_guardScanFieldFocus(QWidget* old, QWidget* now) {
    if (!_scanField || now != _scanField->field()) {
        return;
    }
    // The refocus must never take keys meant for another window, a dialog or a popup (a password, say).
    if (!_scanFieldMayTakeFocus()) {
        if (old) {
            old->setFocus(Qt::OtherFocusReason);
        } else {
            now->clearFocus();
        }
    }
}

bool ScanFieldKeys::eventFilter(QObject* watched, QEvent* event) {
    // While a lookup waits the field is disabled and its box holds the focus: keys reach either.
    const bool scanFieldKey = _scanField && (watched == _scanField->field() || watched == _scanField);
    if (scanFieldKey && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (_scanFieldHoldsBackKeys()) {
            if (enter) {
                const QString barcode = _heldBackBarcode.value_or(QString());
                _heldBackBarcode.reset();
                _scanField->field()->clear();
                if (barcode.isEmpty()) {
                    _session.warnSearchPending();
                } else {
                    _session.scan(ScanRequest::typed(barcode.toStdString()));
                }
            } else {
                const QString typed = key->text();
                const bool character = typed.size() == 1 && typed.front().isPrint();
                _heldBackBarcode = _heldBackBarcode.value_or(QString()) + (character ? typed : QString());
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
