#pragma once

#include "core/application/service/sort_event_by.h"
#include "core/domain/model/catalogue.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// The event choice's lists without widgets: the events and shows received for the zone, those the search
// shows in the chosen order, the agent's selections, and the zone's zone events found in the events.
class EventChoiceLists {
public:
    explicit EventChoiceLists(std::string zoneId = {}) : _zoneId(std::move(zoneId)) {}

    void setZoneId(std::string zoneId) { _zoneId = std::move(zoneId); }
    const std::string& zoneId() const { return _zoneId; }
    void setShowMode(bool showMode) { _showMode = showMode; }
    bool showMode() const { return _showMode; }

    // Empties every list, the selections included, and clears select all.
    void clear();
    // A page of events: each zone event's event becomes the bare event (its id), and those of the zone are
    // kept as the zone events.
    void addEventsPage(std::vector<Event> events);
    // A page of shows: each show's event takes the zone events found for it.
    void addShowsPage(std::vector<Show> shows);

    // Applies a search text (line breaks removed) to the list of the current mode, then sorts it.
    void updateEventsList(const QString& text);
    void setSort(SortEventBy sort);
    SortEventBy sort() const { return _sort; }
    const QString& searchText() const { return _searchText; }

    // One of the zone's zone events of the event sends its tickets to the server's external check.
    bool hasEventExternalCheck(const Event& event) const;
    bool isShowExternallyChecked(const Show& show) const;

    void onSelectEvent(const Event& event);
    void onSelectShow(const Show& show);
    // Unchooses every shown item of the current mode, then chooses them all when `selectAll`; items the
    // search hides keep their state.
    void onSelectAllEvent(bool selectAll);
    bool selectAll() const { return _selectAll; }
    bool isSelected(const Event& event) const;
    bool isSelected(const Show& show) const;
    // Chosen items of the current mode.
    std::size_t selectedCount() const { return _showMode ? _selectedShows.size() : _selectedEvents.size(); }

    // Whether the choice covers every event counted: in show mode, the distinct events of the chosen shows.
    bool coversAllEvents(std::int64_t eventsCount) const;

    const std::vector<Event>& events() const { return _events; }
    const std::vector<Event>& shownEvents() const { return _shownEvents; }
    const std::vector<Event>& selectedEvents() const { return _selectedEvents; }
    const std::vector<ZoneEvent>& zoneEvents() const { return _zoneEvents; }
    const std::vector<Show>& shows() const { return _shows; }
    const std::vector<Show>& shownShows() const { return _shownShows; }
    const std::vector<Show>& selectedShows() const { return _selectedShows; }

private:
    void _sortEventFilteredList();
    void _sortShowFilteredList();

    std::string _zoneId;
    bool _showMode = false;
    bool _selectAll = false;
    QString _searchText;
    SortEventBy _sort = SortEventBy::increaseDate;
    std::vector<Event> _events;
    std::vector<Event> _shownEvents;
    std::vector<Event> _selectedEvents;
    std::vector<ZoneEvent> _zoneEvents;
    std::vector<Show> _shows;
    std::vector<Show> _shownShows;
    std::vector<Show> _selectedShows;
};

} // namespace quorvel
