/*
 * Resolves the services of the settings page and the advanced settings page from the
 * ServiceLocator. The advanced page receives a nested set for changing the server domain, which
 * covers the stored session: zone, user, token and gate.
 */
#include "app/settings_services.h"

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/persistence/backup_manager_interface.h"
#include "core/application/persistence/backup_trigger_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/config/deployment_config.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"

namespace quorvel {

namespace {

// Shared by the four repositories below, so they all refer to the same storage.
constexpr const char* kKeyValue = "keyValue";

} // namespace

// A page asks for a backup when it goes, where the start-up set one up.
SettingsWidget::Services settingsServices() {
    const auto& locator = ServiceLocator::instance();
    return {.settings = locator.get<SettingsManager>(),
            .backupTrigger = locator.find<BackupTriggerInterface>()};
}

AdvancedSettingsWidget::Services advancedSettingsServices() {
    const auto& locator = ServiceLocator::instance();
    // The API client may be missing here, while the settings and the four repositories are
    // required.
    ServerDomainChange::Services domainChange{
        .settings = locator.get<SettingsManager>(),
        .apiClient = locator.find<AccessControlApiClientInterface>(),
        .chosenZone = locator.get<ZoneRepositoryInterface>(kKeyValue),
        .signedInUser = locator.get<UserRepositoryInterface>(kKeyValue),
        .storedToken = locator.get<TokenRepositoryInterface>(kKeyValue),
        .chosenGate = locator.get<GateRepositoryInterface>(kKeyValue),
    };
    // The nested set is moved, as it is not used again. The backup manager is required on this
    // page; the trigger stays optional, as on the settings page.
    return {.domainChange = std::move(domainChange),
            .deployment = locator.get<DeploymentConfig>(),
            .backupManager = locator.get<BackupManagerInterface>(),
            .backupTrigger = locator.find<BackupTriggerInterface>()};
}

} // namespace quorvel
