/*
 * Collects from the ServiceLocator what the program's window shares and what the root screen needs
 * at start. Services fetched with get are required, those fetched with find may be missing. For
 * the window, the platform's defaults are added after the lookups. Both functions expect the
 * registrations to be complete, since a service registered later does not reach a set already
 * returned.
 */
#include "app/root_services.h"

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/http_client/server_session_end.h"
#include "core/application/persistence/backup_manager_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/device_info_interface.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/password_hash_verifier.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/config/deployment_config.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"
#include "ui/settings/process_exit.h"
#include "ui/shell/alert_sound_player.h"
#include "ui/shell/platform_defaults.h"
#include "ui/shell/vibration.h"

namespace quorvel {

// Fields are assigned by name one after the other, so their order here is free except for the
// defaults at the end.
WindowServices lookUpWindowServices() {
    const auto& locator = ServiceLocator::instance();
    WindowServices services;
    services.clock = locator.find<Clock>();
    // The timers, the scan reader, the settings and the network manager are the required ones.
    services.timers = locator.get<TimerSource>();
    services.scanReader = locator.get<ScanReaderManager>();
    services.deployment = locator.find<DeploymentConfig>();
    services.passwordVerifier = locator.find<PasswordHashVerifier>();
    services.alertSound = locator.find<AlertSoundPlayer>();
    services.vibration = locator.find<Vibration>();
    services.processExit = locator.find<ProcessExit>();
    services.settings = locator.get<SettingsManager>();
    services.network = locator.get<NetworkConnectionManager>();
    services.signedInUser = locator.find<UserRepositoryInterface>("keyValue");
    // Holds a function instead of a manager, so each use fetches its own. Without a registration
    // the function stays empty, and whoever calls it must test it first.
    if (locator.isRegistered<SynchronizationManager>())
        services.newSynchronization = [] { return ServiceLocator::instance().get<SynchronizationManager>(); };
    services.sessionToken = locator.find<TokenRepositoryInterface>("keyValue");
    services.chosenGate = locator.find<GateRepositoryInterface>("keyValue");
    services.server = locator.find<AccessControlApiClientInterface>();
    services.chosenZone = locator.find<ZoneRepositoryInterface>("keyValue");
    services.localTickets = locator.find<TicketRepositoryInterface>("database");
    // Has to come after the lookups: it fills what they left empty, and a lookup placed after it
    // would overwrite a default with nothing.
    addPlatformDefaults(services);
    return services;
}

MyApp::Services lookUpRootServices() {
    const auto& locator = ServiceLocator::instance();
    // The default host is a plain string, so its registration name is what identifies it; it must
    // match the name used when registering. The session end and the backup manager are optional,
    // the other six are required.
    return {
        .deviceInfo = locator.get<DeviceInfoInterface>(),
        .apiClient = locator.get<AccessControlApiClientInterface>(),
        .currentDevice = locator.get<CurrentDeviceManager>(),
        .chosenZone = locator.get<ZoneRepositoryInterface>("keyValue"),
        .localEvents = locator.get<EventRepositoryInterface>("database"),
        .defaultApiHost = locator.get<std::string>("access_control_api_host"),
        .sessionEnd = locator.find<ServerSessionEnd>(),
        .backupManager = locator.find<BackupManagerInterface>(),
    };
}

} // namespace quorvel
