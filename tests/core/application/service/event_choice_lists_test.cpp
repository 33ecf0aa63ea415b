/*
 * Exercises the lists from which events and shows are chosen for one zone: pages of records are
 * added, a search narrows what is shown, and items are toggled singly or together. The helpers
 * build events and shows from JSON records shaped like API resources, so parsing is part of what
 * runs. The tests then read back the selection, the external checks and whether the choice covers
 * a given number of events.
 */
#include "core/application/service/event_choice_lists.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

const std::string listsZone = "/api/zones/1";

// Each pair in zoneEvents is a zone id and its external-check flag. For event 1 with two pairs,
// the zone events get the ids "/api/events/1-ze1" and "/api/events/1-ze2".
Event listedEvent(int number, const std::string& name,
                  std::vector<std::pair<std::string, bool>> zoneEvents = {}) {
    const std::string id = "/api/events/" + std::to_string(number);
    Json record{{"@id", id}, {"name", name}, {"zoneEvents", Json::array()}};
    int n = 0;
    for (const auto& [zone, external] : zoneEvents) {
        // The nested event carries its name on purpose, so that a test can see the name dropped
        // when the list reduces the event to its id.
        record["zoneEvents"].push_back(Json{{"@id", id + "-ze" + std::to_string(++n)},
                                            {"zone", zone},
                                            {"event", Json{{"@id", id}, {"name", name}}},
                                            {"isExternalCheck", external}});
    }
    return Event::fromJson(record);
}

// The show names its event by id alone; that id is what ties it to the zone events and to the
// count of covered events.
Show listedShow(int number, int event) {
    return Show::fromJson(Json{{"@id", "/api/catalog/shows/" + std::to_string(number)},
                               {"name", "Show " + std::to_string(number)},
                               {"event", Json{{"@id", "/api/events/" + std::to_string(event)}}}});
}

std::vector<std::string> idsOf(const std::vector<Event>& events) {
    std::vector<std::string> ids;
    for (const Event& event : events)
        ids.push_back(event.id);
    return ids;
}

TEST(EventChoiceListsTest, SelectAllUnderASearchTakesAndLeavesOnlyTheShownItems) {
    EventChoiceLists lists(listsZone);
    lists.addEventsPage(
        {listedEvent(1, "Jazz night"), listedEvent(2, "Rock night"), listedEvent(3, "Jazz brunch")});
    lists.updateEventsList("");
    lists.onSelectEvent(lists.events()[1]); // Rock, hidden by the search below
    // The search is stored without its trailing line break and matches whatever the case: "JAZZ"
    // shows "Jazz night" and "Jazz brunch".
    lists.updateEventsList("JAZZ\n");
    EXPECT_EQ(lists.searchText(), "JAZZ");
    ASSERT_EQ(lists.shownEvents().size(), 2u);
    lists.onSelectAllEvent(true);
    EXPECT_TRUE(lists.selectAll());
    // The two shown Jazz events plus Rock, which was chosen before the search hid it.
    EXPECT_EQ(lists.selectedCount(), 3u);
    lists.onSelectAllEvent(false);
    EXPECT_EQ(idsOf(lists.selectedEvents()), std::vector<std::string>{"/api/events/2"})
        << "hidden items keep their state";

    // Unchoosing one item clears select all, even with every other one chosen.
    lists.onSelectAllEvent(true);
    lists.onSelectEvent(lists.shownEvents()[0]);
    EXPECT_FALSE(lists.selectAll());
    EXPECT_EQ(lists.selectedCount(), 2u);
}

TEST(EventChoiceListsTest, ZoneEventsOfTheZoneAreKeptWithBareEventsAndMarkExternalChecks) {
    EventChoiceLists lists(listsZone);
    lists.addEventsPage({listedEvent(1, "Fair", {{listsZone, false}, {"/api/zones/2", true}}),
                         listedEvent(2, "Gala", {{"/api/zones/2", false}, {listsZone, true}}),
                         listedEvent(3, "Expo")});
    ASSERT_EQ(lists.zoneEvents().size(), 2u);
    EXPECT_EQ(lists.zoneEvents()[0].event->id, "/api/events/1");
    EXPECT_FALSE(lists.zoneEvents()[0].event->name.has_value()) << "the event is reduced to its id";
    // Event 1 is flagged external, but for zone 2; its flag for the zone of these lists is false.
    EXPECT_FALSE(lists.hasEventExternalCheck(lists.events()[0])) << "checked in another zone only";
    EXPECT_TRUE(lists.hasEventExternalCheck(lists.events()[1]));
    EXPECT_FALSE(lists.hasEventExternalCheck(lists.events()[2]));

    lists.setShowMode(true);
    lists.addShowsPage({listedShow(1, 2), listedShow(2, 3)});
    // Show 1 belongs to event 2, which is externally checked in this zone. Show 2 belongs to event
    // 3, which has no zone event.
    EXPECT_TRUE(lists.isShowExternallyChecked(lists.shows()[0]));
    EXPECT_FALSE(lists.isShowExternallyChecked(lists.shows()[1]));
}

TEST(EventChoiceListsTest, AllEventsAreCoveredByDistinctEventsOfTheChosenShows) {
    EventChoiceLists lists(listsZone);
    lists.addEventsPage({listedEvent(1, "A"), listedEvent(2, "B"), listedEvent(3, "C")});
    lists.setShowMode(true);
    lists.addShowsPage(
        {listedShow(1, 1), listedShow(2, 1), listedShow(3, 1), listedShow(4, 2), listedShow(5, 3)});
    lists.updateEventsList("");
    for (int i = 0; i < 3; ++i)
        lists.onSelectShow(lists.shows()[i]);
    EXPECT_FALSE(lists.coversAllEvents(3)) << "three shows of one event of three";
    // Shows 4 and 5 add events 2 and 3, so five chosen shows now stand for three distinct events.
    lists.onSelectShow(lists.shows()[3]);
    lists.onSelectShow(lists.shows()[4]);
    EXPECT_TRUE(lists.coversAllEvents(3));

    lists.setShowMode(false);
    lists.updateEventsList("");
    for (const Event& event : lists.events())
        lists.onSelectEvent(event);
    EXPECT_TRUE(lists.coversAllEvents(3));
    // The total is the caller's: three chosen events cover 3 but not 4.
    EXPECT_FALSE(lists.coversAllEvents(4));
}

} // namespace
} // namespace quorvel::test
