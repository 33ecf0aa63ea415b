/*
 * Looks up, in the shared service locator, the objects that three choice screens work with and
 * packs them into each widget's Services struct. One interface can be registered several times, so
 * the instance name picks the layer: the server, the key-value store or the local database. A
 * lookup without a name asks for the unnamed registration of its type. The functions keep no state
 * and need the start-up registrations to be done before they are called.
 */
#include "app/choice_services.h"

#include "core/application/downloader/downloaders.h"
#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/service_locator.h"

namespace quorvel {

// The layer names are plain text here, so a name changed where the services are registered has to
// change here too; the compiler sees no link between them.
AccessConfigListWidget::Services zoneChoiceServices() {
    const ServiceLocator& locator = ServiceLocator::instance();
    return {.serverZones = locator.get<ZoneRepositoryInterface>("accessControlApi"),
            .storedSetup = {.chosenZone = locator.get<ZoneRepositoryInterface>("keyValue"),
                            .chosenGate = locator.get<GateRepositoryInterface>("keyValue"),
                            .chosenEvents = locator.get<EventRepositoryInterface>("keyValue"),
                            .localEvents = locator.get<EventRepositoryInterface>("database"),
                            .localShows = locator.get<ShowRepositoryInterface>("database"),
                            .localZoneEvents = locator.get<ZoneEventRepositoryInterface>("database"),
                            .localTickets = locator.get<TicketRepositoryInterface>("database"),
                            .settings = locator.get<SettingsManager>()}};
}

EventListWidget::Services eventChoiceServices() {
    const ServiceLocator& locator = ServiceLocator::instance();
    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new service goes in at its declared place.
    return {.settings = locator.get<SettingsManager>(),
            .clock = locator.get<Clock>(),
            .chosenZone = locator.get<ZoneRepositoryInterface>("keyValue"),
            .serverEvents = locator.get<EventRepositoryInterface>("accessControlApi"),
            .serverShows = locator.get<ShowRepositoryInterface>("accessControlApi"),
            .gateDownloader = locator.get<GateDownloader>(),
            .gateCursor = locator.get<SynchronizationGateInterface>(),
            .localGates = locator.get<GateRepositoryInterface>("database"),
            .localEvents = locator.get<EventRepositoryInterface>("database"),
            .localShows = locator.get<ShowRepositoryInterface>("database"),
            .localZoneEvents = locator.get<ZoneEventRepositoryInterface>("database")};
}

// gateCursor and the cursor store inside gateDownloader are separate objects over the same
// key-value store.
GateListWidget::Services gateChoiceServices() {
    const ServiceLocator& locator = ServiceLocator::instance();
    return {.chosenZone = locator.get<ZoneRepositoryInterface>("keyValue"),
            .chosenGate = locator.get<GateRepositoryInterface>("keyValue"),
            .gateCursor = locator.get<SynchronizationGateInterface>(),
            .localGates = locator.get<GateRepositoryInterface>("database"),
            .localGatePrices = locator.get<GatePriceRepositoryInterface>("database"),
            .gateDownloader = locator.get<GateDownloader>(),
            .gatePriceDownloader = locator.get<GatePriceDownloader>(),
            .settings = locator.get<SettingsManager>()};
}

} // namespace quorvel
