/*
 * Resolves the services of the set-up pages from the ServiceLocator: login, tutorial, ticket
 * download and the summary after it. Each function fetches its set anew when its screen is built.
 * Fields are named in the initializers, and C++ requires them in the order in which the type
 * declares them.
 */
#include "app/setup_services.h"

#include "core/application/persistence/backup_trigger_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/config/deployment_config.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"

namespace quorvel {

// The backup trigger is required here, unlike on the settings pages, where it may be missing. The
// connection part looks up its own services.
LoginWidget::Services loginServices() {
    const ServiceLocator& locator = ServiceLocator::instance();
    return {.settings = locator.get<SettingsManager>(),
            .scanReader = locator.get<ScanReaderManager>(),
            .timers = locator.get<TimerSource>(),
            .deployment = locator.get<DeploymentConfig>(),
            .backups = locator.get<BackupTriggerInterface>(),
            .connection = LoginConnection::Services::fromLocator()};
}

TutorialWidget::Services tutorialServices() {
    return {.settings = ServiceLocator::instance().get<SettingsManager>()};
}

// Only local repositories and the settings are given; what differs from one download to the next
// reaches the screen through the route's arguments.
DownloadTicketsWidget::Services downloadServices() {
    const ServiceLocator& locator = ServiceLocator::instance();
    return {.localEvents = locator.get<EventRepositoryInterface>("database"),
            .localZoneEvents = locator.get<ZoneEventRepositoryInterface>("database"),
            .localShows = locator.get<ShowRepositoryInterface>("database"),
            .settings = locator.get<SettingsManager>()};
}

// Takes gates from both sides: the chosen one from "keyValue", the downloaded ones from
// "database". Tickets, events, zone events and shows are read from the database as well.
DownloadedTicketsResumeWidget::Services resumeServices() {
    const ServiceLocator& locator = ServiceLocator::instance();
    return {.settings = locator.get<SettingsManager>(),
            .chosenZone = locator.get<ZoneRepositoryInterface>("keyValue"),
            .chosenGate = locator.get<GateRepositoryInterface>("keyValue"),
            .localGates = locator.get<GateRepositoryInterface>("database"),
            .localTickets = locator.get<TicketRepositoryInterface>("database"),
            .timers = locator.get<TimerSource>(),
            .localEvents = locator.get<EventRepositoryInterface>("database"),
            .localZoneEvents = locator.get<ZoneEventRepositoryInterface>("database"),
            .localShows = locator.get<ShowRepositoryInterface>("database")};
}

} // namespace quorvel
