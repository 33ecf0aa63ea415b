/*
 * Gathers the stored zone and gate with the chosen events or shows, and gives each event the
 * stored zone events that refer to it. load reads the zone and gate itself while loadWith receives
 * them; both then go through withChosenEvents, where `byShow` selects the list to fill.
 * loadChosenEvents and loadChosenShows let a failure through to their caller, whereas the loader
 * logs it and returns what it has.
 */
#include "core/application/service/config_resume.h"

#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace quorvel {

namespace {

// The zone events of one event, in database order.
ZoneEventList zoneEventsOfChosenEvent(const std::vector<ZoneEvent>& zoneEvents, const std::string& eventId) {
    ZoneEventList matching;
    for (const ZoneEvent& zoneEvent : zoneEvents) {
        // A zone event without an event belongs to no entry and is skipped.
        if (zoneEvent.event && zoneEvent.event->id == eventId) {
            matching.push_back(std::make_shared<ZoneEvent>(zoneEvent));
        }
    }
    return matching;
}

// The grouping follows the last zone event of an event; the tile dims on any of them.
bool lastZoneEventCheckedByServer(const Event& event) {
    // The emptiness test has to precede back(), which is undefined on an empty list. An event with
    // no zone events counts as scanned by the agent.
    return event.zoneEvents && !event.zoneEvents->empty() && event.zoneEvents->back() &&
           event.zoneEvents->back()->isExternalCheck;
}

// Those the agent scans for come first, those the server checks externally after them; each group keeps
// its order.
template <class T, class IsExternal>
std::vector<T> externallyCheckedLast(std::vector<T> entries, IsExternal external) {
    // With A and C checked externally, A, B, C, D becomes B, D, A, C.
    std::vector<T> ordered;
    std::vector<T> checkedByServer;
    for (T& entry : entries) {
        (external(entry) ? checkedByServer : ordered).push_back(std::move(entry));
    }
    for (T& entry : checkedByServer) {
        ordered.push_back(std::move(entry));
    }
    return ordered;
}

} // namespace

QCoro::Task<std::vector<Event>> loadChosenEvents(ChosenEventsStores stores) {
    // The zone events are read once and matched in memory, rather than read again for each event.
    auto readZoneEvents = stores.zoneEvents->find();
    const std::vector<ZoneEvent> zoneEvents = co_await readZoneEvents;
    auto readEvents = stores.events->find();
    std::vector<Event> events = co_await readEvents;
    for (Event& event : events) {
        // Replaces any list the event was stored with; without a match it becomes an empty list,
        // not a missing one.
        event.zoneEvents = zoneEventsOfChosenEvent(zoneEvents, event.id);
    }
    co_return externallyCheckedLast(std::move(events), &lastZoneEventCheckedByServer);
}

QCoro::Task<std::vector<Show>> loadChosenShows(ChosenEventsStores stores) {
    auto readZoneEvents = stores.zoneEvents->find();
    const std::vector<ZoneEvent> zoneEvents = co_await readZoneEvents;
    auto readShows = stores.shows->find();
    std::vector<Show> shows = co_await readShows;
    for (Show& show : shows) {
        // One show without an event fails the whole load. The ordering at the end dereferences
        // each show's event and relies on this test.
        if (!show.event) {
            throw std::runtime_error("the show " + show.id + " has no event");
        }
        // A copy: the event may be shared with other records.
        auto event = std::make_shared<Event>(*show.event);
        event->zoneEvents = zoneEventsOfChosenEvent(zoneEvents, event->id);
        show.event = std::move(event);
    }
    co_return externallyCheckedLast(
        std::move(shows), [](const Show& show) { return lastZoneEventCheckedByServer(*show.event); });
}

namespace {

// The résumé with its chosen events; the stores are copied, the loader may be gone meanwhile.
QCoro::Task<ConfigResume> withChosenEvents(ChosenEventsStores stores, ConfigResume resume, bool byShow) {
    // Set before reading, so the result tells which list was asked for even when the read fails.
    resume.chosen.byShow = byShow;
    try {
        if (byShow) {
            auto reading = loadChosenShows(stores);
            resume.chosen.shows = co_await reading;
        } else {
            auto reading = loadChosenEvents(stores);
            resume.chosen.events = co_await reading;
        }
    } catch (...) {
        // The list is assigned only after a complete read, so on failure it stays empty and the
        // zone and gate are still returned.
        log::w("ConfigResumeLoader - the chosen events could not be read",
               errorText(std::current_exception()));
    }
    co_return resume;
}

} // namespace

ConfigResumeLoader::ConfigResumeLoader(Stores stores) : _stores(std::move(stores)) {}

QCoro::Task<ConfigResume> ConfigResumeLoader::load(bool byShow) const {
    // Copied before the first co_await, after which `this` is not used again, so the loader may be
    // destroyed while a read is pending.
    Stores stores = _stores;
    std::optional<Zone> zone;
    std::optional<Gate> gate;
    // The zone comes first: if its read throws, the gate is not tried and both stay empty; if only
    // the gate's throws, the zone is kept. The chosen events are read in either case.
    try {
        auto readZone = stores.zone->findOne(std::string());
        zone = co_await readZone;
        auto readGate = stores.gate->findOne(std::string());
        gate = co_await readGate;
    } catch (...) {
        log::w("ConfigResumeLoader - the stored configuration could not be read",
               errorText(std::current_exception()));
    }
    auto rest = withChosenEvents(stores.chosen, ConfigResume{std::move(zone), std::move(gate), {}}, byShow);
    co_return co_await rest;
}

QCoro::Task<ConfigResume> ConfigResumeLoader::loadWith(std::optional<Zone> zone, std::optional<Gate> gate,
                                                       bool byShow) const {
    // Not a coroutine itself: it hands over the task, which owns copies of all it needs.
    return withChosenEvents(_stores.chosen, ConfigResume{std::move(zone), std::move(gate), {}}, byShow);
}

} // namespace quorvel
