#include "ui/shell/nav_bar_connection_state.h"

#include "core/application/service/network_connection_manager.h"
#include "core/platform/service_locator.h"
#include "ui/l10n/localization.h"
#include "ui/shell/nav_bar_colors.h"

#include <QWidget>

namespace quorvel {

NavBarConnectionState::NavBarConnectionState(QWidget* bar)
    : QObject(bar), _bar(bar), _network(ServiceLocator::instance().get<NetworkConnectionManager>()),
      _alert(bar) {}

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
    if (previous && !connected && _alert.isNecessaryToShowAlertDialog()) {
        const S s = S::of(_bar);
        _alert.showAlertDialog(s.warningTitle(), s.connectionServerErrorMsg());
    }
}

} // namespace quorvel
