#pragma once

#include "core/domain/model/catalogue.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quorvel {

class EventRepositoryInterface;
class GateRepositoryInterface;
class SettingsManager;
class ShowRepositoryInterface;
class TicketRepositoryInterface;
class ZoneEventRepositoryInterface;
class ZoneRepositoryInterface;

// Rows of a previous configuration are still stored after its wipe: its tickets may still be scanned.
class ConfigurationWipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the zone choice reads and clears of the stored setup: the chosen zone (key-value), the chosen events
// and shows (database), and the wipe of a previous zone's setup. Stamps are never touched.
class AccessConfigChoiceSetup {
public:
    struct Services {
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;
        std::shared_ptr<GateRepositoryInterface> chosenGate;
        std::shared_ptr<EventRepositoryInterface> chosenEvents; // as the key-value store keeps them
        std::shared_ptr<EventRepositoryInterface> localEvents;
        std::shared_ptr<ShowRepositoryInterface> localShows;
        std::shared_ptr<ZoneEventRepositoryInterface> localZoneEvents;
        std::shared_ptr<TicketRepositoryInterface> localTickets;
        std::shared_ptr<SettingsManager> settings;
    };

    explicit AccessConfigChoiceSetup(Services services);

    QCoro::Task<std::optional<Zone>> storedZone();
    QCoro::Task<> storeZone(Zone zone);
    QCoro::Task<std::vector<Event>> storedEvents();
    QCoro::Task<std::vector<Show>> storedShows();

    // Deletes the downloaded events, zone events and tickets (issued without waiting), resets the download
    // flags, the period and the all-events flag, forgets the chosen gate and the chosen events of the
    // key-value store, and, when `previous` is given, the stored zone. Throws ConfigurationWipeError at the
    // end when one of the database's deletions failed, else StoreWriteError when the key-value store could
    // not write its deletions.
    QCoro::Task<> wipeConfiguration(std::optional<Zone> previous);

    SettingsManager& settings() const { return *_services.settings; }
    const Services& stores() const { return _services; }

private:
    Services _services;
};

} // namespace quorvel
