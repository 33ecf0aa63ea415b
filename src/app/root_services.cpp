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
#include "ui/shell/vibration.h"

namespace quorvel {

namespace {

template <class T>
std::shared_ptr<T> ifRegistered(const ServiceLocator& locator, const std::string& name = {}) {
    return locator.isRegistered<T>(name) ? locator.get<T>(name) : nullptr;
}

} // namespace

WindowServices lookUpWindowServices() {
    const auto& locator = ServiceLocator::instance();
    WindowServices services;
    services.clock = ifRegistered<Clock>(locator);
    services.timers = locator.get<TimerSource>();
    services.scanReader = locator.get<ScanReaderManager>();
    services.deployment = ifRegistered<DeploymentConfig>(locator);
    services.passwordVerifier = ifRegistered<PasswordHashVerifier>(locator);
    services.alertSound = ifRegistered<AlertSoundPlayer>(locator);
    services.vibration = ifRegistered<Vibration>(locator);
    services.processExit = ifRegistered<ProcessExit>(locator);
    services.settings = locator.get<SettingsManager>();
    services.network = locator.get<NetworkConnectionManager>();
    services.signedInUser = ifRegistered<UserRepositoryInterface>(locator, "keyValue");
    if (locator.isRegistered<SynchronizationManager>())
        services.newSynchronization = [] { return ServiceLocator::instance().get<SynchronizationManager>(); };
    services.sessionToken = ifRegistered<TokenRepositoryInterface>(locator, "keyValue");
    services.chosenGate = ifRegistered<GateRepositoryInterface>(locator, "keyValue");
    services.server = ifRegistered<AccessControlApiClientInterface>(locator);
    services.chosenZone = ifRegistered<ZoneRepositoryInterface>(locator, "keyValue");
    services.localTickets = ifRegistered<TicketRepositoryInterface>(locator, "database");
    addPlatformDefaults(services);
    return services;
}

MyApp::Services lookUpRootServices() {
    const auto& locator = ServiceLocator::instance();
    return {
        .deviceInfo = locator.get<DeviceInfoInterface>(),
        .apiClient = locator.get<AccessControlApiClientInterface>(),
        .currentDevice = locator.get<CurrentDeviceManager>(),
        .chosenZone = locator.get<ZoneRepositoryInterface>("keyValue"),
        .localEvents = locator.get<EventRepositoryInterface>("database"),
        .defaultApiHost = locator.get<std::string>("access_control_api_host"),
        .sessionEnd = ifRegistered<ServerSessionEnd>(locator),
        .backupManager = ifRegistered<BackupManagerInterface>(locator),
    };
}

} // namespace quorvel
