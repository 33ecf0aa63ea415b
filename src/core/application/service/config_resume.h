#pragma once

#include "core/domain/model/catalogue.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class EventRepositoryInterface;
class GateRepositoryInterface;
class ShowRepositoryInterface;
class ZoneEventRepositoryInterface;
class ZoneRepositoryInterface;

// The chosen events, or the chosen shows when the download was by show, each with the zone events of the
// chosen zone. Externally checked entries come last.
struct ChosenEvents {
    bool byShow = false;
    std::vector<Event> events;
    std::vector<Show> shows;
};

// The device's configuration as its résumé shows it: the stored zone and gate (none when not stored) and the
// chosen events.
struct ConfigResume {
    std::optional<Zone> zone;
    std::optional<Gate> gate;
    ChosenEvents chosen;
};

// The stores of the chosen events, as the event choice and the download left them.
struct ChosenEventsStores {
    std::shared_ptr<EventRepositoryInterface> events;
    std::shared_ptr<ZoneEventRepositoryInterface> zoneEvents;
    std::shared_ptr<ShowRepositoryInterface> shows;
};

// Both throw what the stores throw.
QCoro::Task<std::vector<Event>> loadChosenEvents(ChosenEventsStores stores);
QCoro::Task<std::vector<Show>> loadChosenShows(ChosenEventsStores stores);

// Reads the configuration once. A part that cannot be read is left out (and logged): the résumé shows what
// was read, the scan screen itself reports a configuration it cannot use.
class ConfigResumeLoader {
public:
    struct Stores {
        std::shared_ptr<ZoneRepositoryInterface> zone;
        std::shared_ptr<GateRepositoryInterface> gate;
        ChosenEventsStores chosen;
    };

    explicit ConfigResumeLoader(Stores stores);

    // Reads the zone, the gate and the chosen events.
    QCoro::Task<ConfigResume> load(bool byShow) const;
    // With the zone and gate someone already read (the scan session's), only the chosen events.
    QCoro::Task<ConfigResume> loadWith(std::optional<Zone> zone, std::optional<Gate> gate, bool byShow) const;

private:
    Stores _stores;
};

} // namespace quorvel
