/*
 * Checks how zone rules and zone events are selected, linked and stored, against a real database
 * filled anew before each test. The first fixture stores four rules; the second builds on it and
 * adds events and zone events that name those rules, so its tests depend on both sets of rows.
 * Most rows go in through the repositories, while direct SQL makes the states that need exact
 * column values. Result lists are sorted before they are compared, except where the order itself
 * is the point.
 */
#include "database_test_fixture.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/zone_rule.h"

#include <algorithm>

namespace quorvel {
namespace {

// Type, zone event and allowed passages are the same for every row, so a query can tell the rows
// apart only by id, show, event and active.
Json ruleRow(const std::string& id, const std::string& show, const std::string& event, bool active) {
    return {{"id", id},         {"zoneEventIri", "ZE1"}, {"eventIri", event}, {"showIri", show},
            {"type", "WINDOW"}, {"allowedPassages", 1},  {"active", active}};
}

std::vector<std::string> sortedIds(const std::vector<ZoneRule>& rules) {
    std::vector<std::string> ids;
    for (const auto& rule : rules) {
        ids.push_back(rule.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

class ZoneRuleQueriesTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // S1 has an active and an inactive rule, E1 has two active rules from different shows, and
        // E2 has only an inactive one. The expected lists below follow from these four rows.
        put(database.zoneRules(),
            {ruleRow("show1", "S1", "E1", true), ruleRow("show1-off", "S1", "E1", false),
             ruleRow("event1", "S2", "E1", true), ruleRow("event2-off", "S3", "E2", false)});
    }
};

TEST_F(ZoneRuleQueriesTest, CriteriaGiveTheActiveRulesOfTheShowElseOfTheEvent) {
    using Ids = std::vector<std::string>;
    struct Case {
        Json criteria;
        Ids expected;
    };
    // A show with active rules settles the answer: S1 with E1 gives show1 alone, though event1
    // belongs to E1 too. S9 has none, so the event decides and both active rules of E1 come back.
    // The short keys are read before those ending in _id, and a null short key counts as absent.
    // An empty object gives no rule, unlike a call without criteria.
    const std::vector<Case> cases = {
        {{{"show_id", "S1"}, {"event_id", "E1"}}, {"show1"}},
        {{{"show_id", "S9"}, {"event_id", "E1"}}, {"event1", "show1"}},
        {{{"show_id", "S9"}, {"event_id", "E9"}}, {}},
        {{{"show", "S1"}}, {"show1"}},
        {{{"show", "S9"}, {"show_id", "S1"}}, {}}, // "show" wins
        {{{"show", nullptr}, {"show_id", "S1"}}, {"show1"}},
        {{{"event", "E1"}, {"event_id", "E2"}}, {"event1", "show1"}},
        {{{"event", "E9"}, {"event_id", "E1"}}, {}},
        {{{"event_id", "E2"}}, {}}, // its only rule is inactive
        {{{"show_id", "S1' OR '1'='1"}}, {}},
        {Json::object(), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sortedIds(database.findZoneRules(c.criteria)), c.expected) << c.criteria.dump();
    }
    // Without criteria, inactive rules too.
    EXPECT_EQ(sortedIds(database.findZoneRules()), (Ids{"event1", "event2-off", "show1", "show1-off"}));
    // The third argument is the offset: skipping three of the four stored rules leaves one.
    EXPECT_EQ(database.findZoneRules(std::nullopt, std::nullopt, 3).size(), 1U);
}

TEST_F(ZoneRuleQueriesTest, ARuleReadsBackWithItsLinksAndDates) {
    // Written by SQL so that the links are empty texts and active and the start date are not given
    // at all. The rule must still read back as active and without a start date.
    database.connection().exec("INSERT INTO zone_rules (id, zone_event_id, event_id, show_id, type, "
                               "allowed_passages, delta_start_at) "
                               "VALUES ('bare', '', '', '', 'DELTA', 0, 'PT1H')");
    const auto bare = database.findZoneRuleById("bare");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->zoneEvent, "");
    EXPECT_EQ(bare->eventIri, "");
    EXPECT_EQ(bare->show, "");
    EXPECT_FALSE(bare->startDate);
    EXPECT_EQ(bare->deltaStartAt, "PT1H");
    EXPECT_TRUE(bare->active);

    const auto rule = database.findZoneRuleById("show1");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->zoneEvent, "ZE1");
    EXPECT_EQ(rule->eventIri, "E1");
    EXPECT_EQ(rule->show, "S1");
    EXPECT_FALSE(database.findZoneRuleById("none"));

    // A start date written as text comes back as the same instant, to the second.
    auto dated = *rule;
    // 18:00:00.750 at +02:00 is 16:00:00.750 in UTC; the expected 16:00:00 shows that the fraction
    // is dropped on the way through the database.
    dated.startDate = DateTime::parse("2026-07-01T18:00:00.750+02:00");
    database.insertOrUpdateAllZoneRules({dated});
    EXPECT_TRUE(database.findZoneRuleById("show1")->startDate->isAtSameMomentAs(
        DateTime::parse("2026-07-01T16:00:00Z")));
}

TEST_F(ZoneRuleQueriesTest, TheRulesOfAShowAreFoundThroughAnIndex) {
    for (const char* sql : {"SELECT * FROM zone_rules WHERE show_id = ? AND active = 1",
                            "SELECT * FROM zone_rules WHERE event_id = ? AND active = 1"}) {
        // EXPLAIN QUERY PLAN only describes the query, so its parameter can stay unbound.
        SQLite::Statement plan(database.connection(), std::string("EXPLAIN QUERY PLAN ") + sql);
        ASSERT_TRUE(plan.executeStep());
        // Column 3 holds the plan's description. rfind with position 0 gives 0 only when the text
        // starts with the words sought, so any other result means that the table is not read from
        // end to end.
        EXPECT_NE(plan.getColumn(3).getString().rfind("SCAN zone_rules", 0), 0U) << sql;
    }
}

// Derives from the rule fixture because the zone events below name its rules event1 and show1.
class ZoneEventQueriesTest : public ZoneRuleQueriesTest {
protected:
    void SetUp() override {
        ZoneRuleQueriesTest::SetUp();
        // Only E1 and E2 are stored, which leaves the event of ZE-lost without a row.
        put(database.events(), {{{"id", "E1"}, {"name", "Fair"}}, {{"id", "E2"}, {"name", "Show"}}});
        auto zoneEvent = [](const std::string& id, const std::string& zone, const std::string& event,
                            std::vector<std::string> rules) {
            return Json{{"id", id}, {"zone", zone}, {"eventIri", event}, {"zoneRulesIri", rules}};
        };
        // ZE1 names a rule that does not exist between two that do, to show that the gap is
        // skipped and the order of the others kept.
        put(database.zoneEvents(),
            {zoneEvent("ZE1", "Z1", "E1", {"event1", "missing", "show1"}), zoneEvent("ZE2", "Z1", "E2", {}),
             zoneEvent("ZE3", "Z2", "E1", {}), zoneEvent("ZE-lost", "Z1", "E-not-stored", {"show1"})});
        // SQL sets the flag to NULL and to 1 after the rows are in; ZE1 keeps what the repository
        // wrote.
        database.connection().exec("UPDATE zone_events SET is_external_check = NULL WHERE id = 'ZE2'");
        database.connection().exec("UPDATE zone_events SET is_external_check = 1 WHERE id = 'ZE3'");
    }

    static std::vector<std::string> idsOf(const std::vector<ZoneEvent>& list) {
        std::vector<std::string> ids;
        for (const auto& zoneEvent : list) {
            ids.push_back(zoneEvent.id);
        }
        return ids;
    }
};

TEST_F(ZoneEventQueriesTest, AZoneEventComesWithItsEventAndTheStoredRulesItNames) {
    const auto zoneEvent = database.findZoneEventById("ZE1");
    ASSERT_TRUE(zoneEvent);
    EXPECT_EQ(zoneEvent->zone, "Z1");
    EXPECT_EQ(zoneEvent->event->name, "Fair");
    ASSERT_EQ(zoneEvent->zoneRules.size(), 2U);
    EXPECT_EQ(zoneEvent->zoneRules[0]->id, "event1"); // in the order named
    EXPECT_EQ(zoneEvent->zoneRules[1]->id, "show1");
    EXPECT_FALSE(zoneEvent->isExternalCheck);

    EXPECT_FALSE(database.findZoneEventById("ZE2")->isExternalCheck); // NULL
    EXPECT_TRUE(database.findZoneEventById("ZE3")->isExternalCheck);
    // A zone event without its stored event is treated as not found, just as an unknown id is.
    EXPECT_FALSE(database.findZoneEventById("ZE-lost"));
    EXPECT_FALSE(database.findZoneEventById("none"));
}

TEST_F(ZoneEventQueriesTest, ZoneEventsAreFilteredByZoneElseByEvent) {
    using Ids = std::vector<std::string>;
    struct Case {
        std::optional<Json> criteria;
        Ids expected;
    };
    // The zone decides when it is given: Z1 with E1 still gives ZE2, whose event is E2. A null
    // zone hands over to the event. Unlike the rules' criteria, an empty object here filters
    // nothing.
    const std::vector<Case> cases = {
        {Json{{"zone", "Z1"}}, {"ZE1", "ZE2"}}, // the one whose event is not stored is left out
        {Json{{"zone", "Z1"}, {"event", "E1"}}, {"ZE1", "ZE2"}},
        {Json{{"zone", nullptr}, {"event", "E1"}}, {"ZE1", "ZE3"}},
        {Json{{"event", "E2"}}, {"ZE2"}},
        {Json{{"zone", "Z1' OR '1'='1"}}, {}},
        {Json::object(), {"ZE1", "ZE2", "ZE3"}},
        {std::nullopt, {"ZE1", "ZE2", "ZE3"}},
    };
    for (const auto& c : cases) {
        auto ids = idsOf(database.findZoneEvents(c.criteria));
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.expected) << (c.criteria ? c.criteria->dump() : "no criteria");
    }
    // A criterion of the wrong type is an error for the caller, not a filter that matches nothing.
    EXPECT_THROW(database.findZoneEvents(Json{{"event", 12}}), std::invalid_argument);
}

TEST_F(ZoneEventQueriesTest, AZoneEventIsWrittenWithTheIdsOfItsEventAndRules) {
    // The copy holds only event1 and show1, since "missing" was dropped when ZE1 was read. Writing
    // it back therefore stores the shorter list.
    auto zoneEvent = *database.findZoneEventById("ZE1");
    zoneEvent.id = "ZE9";
    zoneEvent.zoneRules.push_back(std::make_shared<ZoneRule>(ZoneRule::fromJson(Json{{"id", "not-stored"}})));
    database.insertOrUpdateAllZoneEvents({zoneEvent});
    EXPECT_EQ(database.connection()
                  .execAndGet("SELECT zone_rules_iri || ' ' || event_iri FROM zone_events WHERE id = 'ZE9'")
                  .getString(),
              R"(["event1","show1","not-stored"] E1)");
    // Three rule ids were written, but not-stored has no row, so two rules come back.
    EXPECT_EQ(database.findZoneEventById("ZE9")->zoneRules.size(), 2U);
}

} // namespace
} // namespace quorvel
