#include "ui/shell/nav_bar_connection_state.h"

#include "core/application/service/network_connection_manager.h"
#include "ui/l10n/localization.h"
#include "ui/shell/nav_bar_colors.h"
#include "ui/shell/window_services.h"

#include <QEvent>
#include <QWidget>

namespace quorvel {

NavBarConnectionState::Services NavBarConnectionState::Services::fromWindow(const WindowServices& window) {
    return {window.network,
            {window.settings, window.clock, window.timers, window.alertSound, window.vibration}};
}

NavBarConnectionState::NavBarConnectionState(QWidget* bar, Services services)
    : QObject(bar), _bar(bar), _network(std::move(services.network)), _alert(bar, std::move(services.alert)) {
}

NavBarConnectionState::~NavBarConnectionState() = default;

void NavBarConnectionState::setUp() {
    _network->startMonitoring();
    _connected = _network->isConnected();
    // Tied to this object: a bar that is gone hears nothing more.
    connect(_network.get(), &NetworkConnectionManager::isConnectedChanged, this,
            &NavBarConnectionState::updateConnectionStatus);
    emit changed();
}

QColor NavBarConnectionState::barBackground() const {
    return nav_bar_colors::barBackground(_connected);
}

void NavBarConnectionState::updateConnectionStatus(bool connected) {
    const bool previous = _connected;
    _connected = connected;
    emit changed();
    if (previous && !connected)
        raiseAlert();
}

void NavBarConnectionState::raiseAlert() {
    if (QWidget* sheet = _alert.openModalWindow()) {
        // The agent is in the sheet, which the alert would open under: it waits for the sheet to close.
        waitForSheet(sheet);
        return;
    }
    if (_alert.isNecessaryToShowAlertDialog()) {
        const S s = S::of(_bar);
        _alert.showAlertDialog(s.warningTitle(), s.connectionServerErrorMsg());
    }
}

void NavBarConnectionState::waitForSheet(QWidget* sheet) {
    // Already waiting: once that sheet closes, whatever is still open is waited for in turn.
    if (_waitedSheet)
        return;
    _waitedSheet = sheet;
    sheet->installEventFilter(this);
    connect(sheet, &QObject::destroyed, this, [this] { sheetClosed(); });
}

bool NavBarConnectionState::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _waitedSheet && event->type() == QEvent::Hide)
        sheetClosed();
    return QObject::eventFilter(watched, event);
}

void NavBarConnectionState::sheetClosed() {
    if (_waitedSheet) {
        _waitedSheet->removeEventFilter(this);
        disconnect(_waitedSheet, nullptr, this, nullptr);
    }
    _waitedSheet = nullptr;
    // Once what the sheet's closing leads to is in place: a dialog it opens holds the alert back too.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_connected && !_waitedSheet)
                raiseAlert();
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
