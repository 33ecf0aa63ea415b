/*
 * Replaces the locally stored choice with what the lists hold at the moment of the call.
 * Everything needed from the lists is copied before the first wait, then each repository is
 * emptied and filled in turn, and coverage and period are written to the settings last. The steps
 * are awaited one by one, so a throw leaves the later ones undone.
 */
#include "ui/setup/event_choice_confirmation.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/event_choice_lists.h"
#include "core/domain/repository/repository_interfaces.h"

namespace quorvel {

QCoro::Task<> storeEventChoice(EventChoiceStores stores, const EventChoiceLists& lists,
                               std::int64_t eventsCount, QDateTime start, QDateTime end) {
    auto settings = stores.settings;
    auto events = stores.localEvents;
    auto zoneEvents = stores.localZoneEvents;
    // Copies: the screen may go before the writes end.
    const bool showMode = lists.showMode();
    std::vector<Event> chosenEvents = lists.selectedEvents();
    const std::vector<Show> chosenShows = lists.selectedShows();
    const std::vector<ZoneEvent> zoneEventsOfZone = lists.zoneEvents();
    const bool allEvents = lists.coversAllEvents(eventsCount);

    settings->setDownloadByShowAsked(showMode);
    if (showMode) {
        auto shows = stores.localShows;
        auto deletingShows = shows->deleteAll();
        co_await deletingShows;
        auto writingShows = shows->insertOrUpdateAll(chosenShows);
        co_await writingShows;
        // In show mode the events come from the shows instead of the event selection: three chosen
        // shows of which one has no event give two entries, and two shows of the same event give
        // that event twice.
        chosenEvents.clear();
        for (const Show& show : chosenShows) {
            if (show.event)
                chosenEvents.push_back(*show.event);
        }
    }
    auto deletingEvents = events->deleteAll();
    co_await deletingEvents;
    auto writingEvents = events->insertOrUpdateAll(std::move(chosenEvents));
    co_await writingEvents;
    auto deletingZoneEvents = zoneEvents->deleteAll();
    co_await deletingZoneEvents;
    auto writingZoneEvents = zoneEvents->insertOrUpdateAll(zoneEventsOfZone);
    co_await writingZoneEvents;
    settings->setAllEventsSelected(allEvents);
    settings->setSelectedPeriodStartDate(DateTime::fromMillis(start.toMSecsSinceEpoch()));
    settings->setSelectedPeriodEndDate(DateTime::fromMillis(end.toMSecsSinceEpoch()));
}

} // namespace quorvel
