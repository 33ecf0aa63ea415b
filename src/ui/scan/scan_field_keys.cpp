#include "ui/scan/scan_field_keys.h"

#include "core/application/keyboard/key_run_reader.h"
#include "core/application/scan/scan_session.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/platform/log.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/keyboard_wedge_reader.h"
#include "ui/common/screen_run_route.h"
#include "ui/common/tab_stops.h"
#include "ui/common/typed_keys.h"
#include "ui/scan/ticket_search_field_mark.h"
#include "ui/shell/global_screen.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <optional>

#include <utility>

namespace quorvel {

ScanFieldKeys::ScanFieldKeys(QWidget& screen, ScanSession& session, std::shared_ptr<ScanReaderManager> reader)
    : _screen(screen), _session(session), _reader(std::move(reader)) {
    // The window's keyboard reader asks here where a run typed over this screen goes.
    _runRoute = new ScreenRunRoute([this](QWidget* target) { return _placeOf(target); }, &_screen);
    _focusConnection = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { _guardScanFieldFocus(old, now); });
}

ScanFieldKeys::~ScanFieldKeys() {
    delete _runRoute;
    // The focus moves while the screen's widgets are destroyed, after this part of the screen is gone.
    disconnect(_focusConnection);
}

void ScanFieldKeys::watch(CommonSearchFilterWidget* scanField) {
    _scanField = scanField;
}

std::optional<KeyboardWedgeReader::KeyPlace> ScanFieldKeys::_placeOf(QWidget* widget) const {
    using keyboard::Place;
    KeyboardWedgeReader::KeyPlace place;
    place.runEnded = [this](const keyboard::RunEnd& end) { _runEnded(end); };
    // A secret typed anywhere is never a scan.
    if (auto* field = qobject_cast<QLineEdit*>(widget); field && field->echoMode() != QLineEdit::Normal) {
        place.place = Place::dialogField;
        return place;
    }
    QLineEdit* scanField = _scanField ? _scanField->field() : nullptr;
    // While a lookup waits the field is disabled and its box holds the focus: keys reach either.
    if (scanField && (widget == scanField || widget == _scanField)) {
        // A field closed for another reason (a dialog, the résumé) shows nothing: its keys are kept.
        place.place = _scanFieldBusy()                          ? Place::busyScanField
                      : !scanField->isEnabled()                 ? Place::overScanScreen
                      : _session.state().scan.isManualSearching ? Place::searchField
                                                                : Place::scanField;
        return place;
    }
    // The manual search's field, in the wide layout's list or the narrow layout's dialog.
    if (isTicketSearchField(*widget)) {
        place.place = Place::searchField;
        return place;
    }
    // Any other field says nothing of itself: it is its own, placed by the window as on any screen.
    if (takesTypedText(*widget)) {
        return std::nullopt;
    }
    // A control that takes no text: on the screen, what is typed there goes on into the scan field when it
    // may take the focus (as type-to-search does); in a dialog or sheet over it, or with no field free, the
    // reader keeps it.
    const QWidget* frame =
        GlobalScreen::of(&_screen) ? static_cast<const QWidget*>(GlobalScreen::of(&_screen)) : &_screen;
    if (frame->isAncestorOf(widget) && _scanFieldMayTakeFocus() && !_scanFieldBusy()) {
        place.place = Place::scanScreenControl;
        place.handOnTo = scanField;
    } else {
        place.place = Place::overScanScreen;
    }
    return place;
}

void ScanFieldKeys::_runEnded(const keyboard::RunEnd& end) const {
    if (end.outcome == keyboard::RunEnd::Outcome::scan) {
        log::i("KeyboardWedgeReader - a scanner's run read outside the scan field : " + end.text);
        _reader->emitKeyboardBarcode(QString::fromStdString(end.text));
    } else if (end.outcome == keyboard::RunEnd::Outcome::busy) {
        _session.warnSearchPending();
    }
}

bool ScanFieldKeys::_scanFieldBusy() const {
    return _session.state().isSearchTicket() || !_session.isReady();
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

void ScanFieldKeys::focusFirstStopWhenNoneHeld() {
    if (_scanField || !_screen.isVisible() || !_screen.window()->isActiveWindow() ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        (Navigator::of(&_screen) && Navigator::of(&_screen)->openDialogCount() > 0)) {
        return;
    }
    if (const QWidget* focused = _screen.window()->focusWidget(); focused && focused->isVisible()) {
        return;
    }
    if (const QList<QWidget*> stops = tabStopsIn(_screen); !stops.isEmpty()) {
        stops.front()->setFocus(Qt::TabFocusReason);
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

} // namespace quorvel
