/*
 * Gathers the services of three maintenance pages from the process-wide ServiceLocator: the list
 * of unsent stamps, the log viewer and the developers' test page. Each function looks its services
 * up when it is called, so the start must have registered them before a page is built. The test
 * page also takes functions that fetch a service later, for objects it needs fresh for each run.
 */
#include "app/maintenance_services.h"

#include "core/application/downloader/downloaders.h"
#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/persistence/database_browser_interface.h"
#include "core/application/persistence/log_storage_manager_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/config/deployment_config.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"

namespace quorvel {

namespace {

// Registered as factories and made where used: each call makes one.
template <class Service> std::function<std::shared_ptr<Service>()> maker() {
    // The lookup sits inside the returned function and captures nothing, so holding the function
    // keeps no service alive. Two calls run two lookups.
    return [] { return ServiceLocator::instance().get<Service>(); };
}

} // namespace

// Filled by position, so the order must follow the fields of Services. The stamps come from the
// local database, and the synchronization manager is fetched right here, one for each call of this
// function.
BarcodeAuditErrorListWidget::Services unsentStampsServices() {
    auto& locator = ServiceLocator::instance();
    return {locator.get<BarcodeAuditRepositoryInterface>("database"), locator.get<SynchronizationManager>()};
}

LogsViewerWidget::Services logsViewerServices() {
    auto& locator = ServiceLocator::instance();
    return {locator.get<LogStorageManagerInterface>(), locator.get<TimerSource>()};
}

TestsWidget::Services testsPageServices() {
    auto& locator = ServiceLocator::instance();
    // The repositories are asked for under "database" because some interfaces are registered under
    // more than one name. The last three entries pass makers instead of instances: a test that
    // runs twice then works with two separate managers, and no state is carried over from the
    // first.
    return {.scanReader = locator.get<ScanReaderManager>(),
            .settings = locator.get<SettingsManager>(),
            .deployment = locator.get<DeploymentConfig>(),
            .clock = locator.get<Clock>(),
            .client = locator.get<AccessControlApiClientInterface>(),
            .currentDevice = locator.get<CurrentDeviceManager>(),
            .databaseBrowser = locator.get<DatabaseBrowserInterface>(),
            .localTickets = locator.get<TicketRepositoryInterface>("database"),
            .localZoneRules = locator.get<ZoneRuleRepositoryInterface>("database"),
            .localStamps = locator.get<BarcodeAuditRepositoryInterface>("database"),
            .newSynchronization = maker<SynchronizationManager>(),
            .newStampUploader = maker<BarcodeAuditDownloader>(),
            .externalCheck = scanExternalCheck(maker<ScanTicketManager>())};
}

} // namespace quorvel
