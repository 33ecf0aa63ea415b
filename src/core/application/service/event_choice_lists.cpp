/*
 * Holds the loaded events and shows, the part of them on screen and the chosen ones. Pages add to
 * the loaded lists only; updateEventsList then rebuilds the shown list from them by the search
 * text and sorts it. The choice is kept apart and compared by id, so it outlives a new search.
 * `_showMode` decides whether searching, sorting and select all act on shows or on events. Event
 * pages must be added before the show pages, because shows take their zone events from what the
 * event pages left in `_zoneEvents`.
 */
#include "core/application/service/event_choice_lists.h"

#include <algorithm>
#include <memory>
#include <set>

namespace quorvel {

namespace {

// Expects a text already in lower case. An empty text matches everything; a record without a name
// matches nothing else.
bool nameMatchesSearch(const std::optional<std::string>& name, const QString& lowerText) {
    return lowerText.isEmpty() || QString::fromStdString(name.value_or("")).toLower().contains(lowerText);
}

template <class T> bool holdsRecord(const std::vector<T>& records, const std::string& id) {
    return std::any_of(records.begin(), records.end(), [&](const T& record) { return record.id == id; });
}

template <class T> void dropRecord(std::vector<T>& records, const std::string& id) {
    records.erase(
        std::remove_if(records.begin(), records.end(), [&](const T& record) { return record.id == id; }),
        records.end());
}

// Chooses an item, or unchooses it and clears select all when it was chosen.
template <class T> void toggleRecord(std::vector<T>& selected, const T& record, bool& selectAll) {
    if (holdsRecord(selected, record.id)) {
        dropRecord(selected, record.id);
        selectAll = false;
    } else {
        // Choosing the last missing item does not turn select all on.
        selected.push_back(record);
    }
}

// Shown records are dropped first so that none is chosen twice, while chosen ones hidden by the
// search stay. With A and X chosen and A and B shown, selecting all gives X, A, B; clearing then
// leaves X.
template <class T> void chooseShown(std::vector<T>& selected, const std::vector<T>& shown, bool selectAll) {
    for (const T& record : shown)
        dropRecord(selected, record.id);
    if (selectAll)
        selected.insert(selected.end(), shown.begin(), shown.end());
}

} // namespace

// The zone, the mode, the sort and the search text are kept for the next load.
void EventChoiceLists::clear() {
    _events.clear();
    _shownEvents.clear();
    _selectedEvents.clear();
    _zoneEvents.clear();
    _shows.clear();
    _shownShows.clear();
    _selectedShows.clear();
    _selectAll = false;
}

void EventChoiceLists::addEventsPage(std::vector<Event> events) {
    for (Event& event : events) {
        if (event.zoneEvents) {
            ZoneEventList own;
            for (const auto& received : *event.zoneEvents) {
                if (!received)
                    continue;
                // Copied, so the received record, which may be shared, is not changed.
                auto zoneEvent = std::make_shared<ZoneEvent>(*received);
                // The reference back to the event carries only its id, which is all addShowsPage
                // compares.
                auto bare = std::make_shared<Event>();
                bare->id = event.id;
                zoneEvent->event = std::move(bare);
                // `_zoneEvents` collects those of the current zone only, while the event keeps
                // those of all zones. `_zoneId` must therefore be set before the first page
                // arrives.
                if (zoneEvent->zone == _zoneId)
                    _zoneEvents.push_back(*zoneEvent);
                own.push_back(std::move(zoneEvent));
            }
            event.zoneEvents = std::move(own);
        }
        _events.push_back(std::move(event));
    }
}

void EventChoiceLists::addShowsPage(std::vector<Show> shows) {
    for (Show& show : shows) {
        if (show.event) {
            // The show gets its own copy of the event, whose zone events are replaced by the
            // collected ones. The list is empty when none match, and event pages added later do
            // not reach shows already here.
            auto event = std::make_shared<Event>(*show.event);
            ZoneEventList own;
            for (const ZoneEvent& zoneEvent : _zoneEvents) {
                if (zoneEvent.event && zoneEvent.event->id == event->id)
                    own.push_back(std::make_shared<ZoneEvent>(zoneEvent));
            }
            event->zoneEvents = std::move(own);
            show.event = std::move(event);
        }
        _shows.push_back(std::move(show));
    }
}

void EventChoiceLists::updateEventsList(const QString& text) {
    _searchText = text;
    // Line breaks are removed from the kept text as well, not just from the one compared.
    _searchText.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QString lower = _searchText.toLower();
    if (_showMode) {
        _shownShows.clear();
        std::copy_if(_shows.begin(), _shows.end(), std::back_inserter(_shownShows),
                     [&](const Show& show) { return nameMatchesSearch(show.name, lower); });
        _sortShowFilteredList();
    } else {
        _shownEvents.clear();
        std::copy_if(_events.begin(), _events.end(), std::back_inserter(_shownEvents),
                     [&](const Event& event) { return nameMatchesSearch(event.name, lower); });
        _sortEventFilteredList();
    }
}

// Reorders what is shown without searching again. The other mode's list takes the new sort when it
// is next rebuilt or sorted.
void EventChoiceLists::setSort(SortEventBy sort) {
    _sort = sort;
    if (_showMode)
        _sortShowFilteredList();
    else
        _sortEventFilteredList();
}

void EventChoiceLists::_sortEventFilteredList() {
    // Stable: events the sort ranks equal keep the order they had, which right after a search is
    // the order of loading.
    std::stable_sort(_shownEvents.begin(), _shownEvents.end(), [this](const Event& a, const Event& b) {
        return sort_event_by::eventComesBefore(_sort, a, b);
    });
}

void EventChoiceLists::_sortShowFilteredList() {
    std::stable_sort(_shownShows.begin(), _shownShows.end(), [this](const Show& a, const Show& b) {
        return sort_event_by::showComesBefore(_sort, a, b);
    });
}

bool EventChoiceLists::hasEventExternalCheck(const Event& event) const {
    if (!event.zoneEvents)
        return false;
    return std::any_of(event.zoneEvents->begin(), event.zoneEvents->end(),
                       [this](const ZoneEventPtr& zoneEvent) {
                           // The zone is tested because an event also holds the zone events of
                           // other zones.
                           return zoneEvent && zoneEvent->zone == _zoneId && zoneEvent->isExternalCheck;
                       });
}

bool EventChoiceLists::isShowExternallyChecked(const Show& show) const {
    return show.event && hasEventExternalCheck(*show.event);
}

void EventChoiceLists::onSelectEvent(const Event& event) {
    toggleRecord(_selectedEvents, event, _selectAll);
}

void EventChoiceLists::onSelectShow(const Show& show) {
    toggleRecord(_selectedShows, show, _selectAll);
}

void EventChoiceLists::onSelectAllEvent(bool selectAll) {
    _selectAll = selectAll;
    if (_showMode)
        chooseShown(_selectedShows, _shownShows, selectAll);
    else
        chooseShown(_selectedEvents, _shownEvents, selectAll);
}

bool EventChoiceLists::isSelected(const Event& event) const {
    return holdsRecord(_selectedEvents, event.id);
}

bool EventChoiceLists::isSelected(const Show& show) const {
    return holdsRecord(_selectedShows, show.id);
}

// Compares by number, not by id. In show mode distinct events are counted: three chosen shows of
// two events cover a count of 2 but not of 3. Shows without an event add nothing, and a count of 0
// is covered by an empty choice.
bool EventChoiceLists::coversAllEvents(std::int64_t eventsCount) const {
    if (!_showMode)
        return static_cast<std::int64_t>(_selectedEvents.size()) >= eventsCount;
    std::set<std::string> events;
    for (const Show& show : _selectedShows) {
        if (show.event)
            events.insert(show.event->id);
    }
    return static_cast<std::int64_t>(events.size()) >= eventsCount;
}

} // namespace quorvel
