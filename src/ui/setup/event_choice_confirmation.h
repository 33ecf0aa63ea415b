#pragma once

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace quorvel {

class EventChoiceLists;
class EventRepositoryInterface;
class SettingsManager;
class ShowRepositoryInterface;
class ZoneEventRepositoryInterface;

// Where the agent's choice is kept for the download.
struct EventChoiceStores {
    std::shared_ptr<SettingsManager> settings;
    std::shared_ptr<EventRepositoryInterface> localEvents;
    std::shared_ptr<ShowRepositoryInterface> localShows;
    std::shared_ptr<ZoneEventRepositoryInterface> localZoneEvents;
};

// Stores the agent's choice for the download, in this order: the by-show flag; in show mode the chosen shows,
// with one chosen event per chosen show; the chosen events; the zone's zone events of every event received;
// the all-events flag; the period. Throws when a write fails, after the writes before it.
QCoro::Task<> storeEventChoice(EventChoiceStores stores, const EventChoiceLists& lists,
                               std::int64_t eventsCount, QDateTime start, QDateTime end);

} // namespace quorvel
