/*
 * Puts together everything the scan screen works with, from the ServiceLocator. Most entries are
 * plain lookups; vibration and alert sound go through the platform's defaults when none is
 * registered, and the manual search resolves its own set. The function is called for each new scan
 * screen, so that the screen gets its own scan and synchronization managers.
 */
#include "app/scan_services.h"

#include "core/application/http_client/image_loader_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"
#include "ui/common/window_services.h"
#include "ui/shell/alert_sound_player.h"
#include "ui/shell/platform_defaults.h"
#include "ui/shell/vibration.h"

namespace quorvel {

namespace {

// The two names under which repositories of the same interface are registered. They are part of
// the lookup and must match the registration exactly.
constexpr const char* scanDatabaseLayer = "database";
constexpr const char* scanKeyValueLayer = "keyValue";

} // namespace

ScanTicketsScreen::Services scanTicketsServices() {
    auto& locator = ServiceLocator::instance();
    ScanTicketsScreen::Services services;
    services.settings = locator.get<SettingsManager>();
    services.synchronization = locator.get<SynchronizationManager>();
    services.network = locator.get<NetworkConnectionManager>();
    services.scanReader = locator.get<ScanReaderManager>();
    services.timers = locator.get<TimerSource>();
    services.clock = locator.get<Clock>();
    // The registered ones (tests record with theirs), else the platform's.
    WindowServices signal;
    // This local WindowServices only serves to reuse addPlatformDefaults, which works on that
    // type. Registered services are put in first, so the defaults fill just the gaps.
    signal.vibration = locator.find<Vibration>();
    signal.alertSound = locator.find<AlertSoundPlayer>();
    addPlatformDefaults(signal);
    // Only these two fields are taken over; whatever else the defaults filled is dropped with the
    // local object.
    services.vibration = signal.vibration;
    services.alertSound = signal.alertSound;
    services.scanTicketManager = locator.get<ScanTicketManager>();
    services.surveyManager = locator.get<SurveyManager>();
    services.devices = locator.get<CurrentDeviceManager>();
    services.chosenZone = locator.get<ZoneRepositoryInterface>(scanKeyValueLayer);
    // The gate chosen on this device, from the key-value side. The list of gates is a second
    // repository of the same type, taken from the database below; mixing up the two names would
    // still compile.
    services.chosenGate = locator.get<GateRepositoryInterface>(scanKeyValueLayer);
    services.signedInUser = locator.get<UserRepositoryInterface>(scanKeyValueLayer);
    services.localEvents = locator.get<EventRepositoryInterface>(scanDatabaseLayer);
    services.localZoneEvents = locator.get<ZoneEventRepositoryInterface>(scanDatabaseLayer);
    services.localShows = locator.get<ShowRepositoryInterface>(scanDatabaseLayer);
    services.localGates = locator.get<GateRepositoryInterface>(scanDatabaseLayer);
    services.localStamps = locator.get<BarcodeAuditRepositoryInterface>(scanDatabaseLayer);
    // Optional: a start without an image loader still gets a scan screen, so the screen must cope
    // with an empty loader.
    services.photoLoader = locator.find<ImageLoaderInterface>();
    services.search = ManualSearchController::Services::fromLocator();
    return services;
}

} // namespace quorvel
