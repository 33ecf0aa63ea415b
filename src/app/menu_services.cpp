/*
 * Resolves what the menu, the information page, the chosen events card and the log-out take from
 * the ServiceLocator. The menu's set contains the sets of the card and the log-out, built by the
 * same functions that are offered on their own, so a change there reaches the menu too. Nothing is
 * cached here; each call looks everything up again.
 */
#include "app/menu_services.h"

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/persistence/backup_trigger_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/config/deployment_config.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"

namespace quorvel {

MenuWidget::Services menuServices() {
    auto& locator = ServiceLocator::instance();
    // Filled by position. The two gate repositories have the same type, so swapping them would
    // still compile: the "keyValue" one must stay before the "database" one.
    return {locator.get<SettingsManager>(),
            locator.get<UserRepositoryInterface>("keyValue"),
            locator.get<BackupTriggerInterface>(),
            locator.get<ZoneRepositoryInterface>("keyValue"),
            locator.get<GateRepositoryInterface>("keyValue"),
            locator.get<GateRepositoryInterface>("database"),
            locator.get<SynchronizationManager>(),
            chosenEventsServices(),
            logoutServices()};
}

MenuInfosWidget::Services infosServices() {
    auto& locator = ServiceLocator::instance();
    return {locator.get<UserRepositoryInterface>("keyValue"), locator.get<CurrentDeviceManager>(),
            locator.get<SettingsManager>(), locator.get<DeploymentConfig>()};
}

// The three repositories read the local database, while the settings come from their manager,
// which has no registration name.
MenuEventsWidget::Services chosenEventsServices() {
    auto& locator = ServiceLocator::instance();
    return {locator.get<EventRepositoryInterface>("database"),
            locator.get<ZoneEventRepositoryInterface>("database"),
            locator.get<ShowRepositoryInterface>("database"), locator.get<SettingsManager>()};
}

// The user, token and gate are taken from the key-value side, where the state of the session is
// kept.
LogoutFlow::Services logoutServices() {
    auto& locator = ServiceLocator::instance();
    return {locator.get<SynchronizationManager>(), locator.get<SettingsManager>(),
            locator.get<UserRepositoryInterface>("keyValue"),
            locator.get<TokenRepositoryInterface>("keyValue"),
            locator.get<GateRepositoryInterface>("keyValue"),
            // A start-up without a server client still logs out; the flow logs that the token stays in use.
            locator.find<AccessControlApiClientInterface>()};
}

} // namespace quorvel
