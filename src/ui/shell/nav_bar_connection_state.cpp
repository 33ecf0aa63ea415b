#include "ui/shell/nav_bar_connection_state.h"

#include "core/application/service/network_connection_manager.h"
#include "ui/common/window_services.h"
#include "ui/l10n/localization.h"
#include "ui/shell/nav_bar_colors.h"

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
    // A fall while the agent is in a dialog or a sheet raises nothing, then or later: only the bar turns.
    if (!_alert.isNecessaryToShowAlertDialog())
        return;
    const S s = S::of(_bar);
    _alert.showAlertDialog(s.warningTitle(), s.connectionServerErrorMsg());
}

} // namespace quorvel
