/*
 * Checks that catalogue records survive a trip through MyDatabase: JSON becomes a record, is
 * stored by an insert-or-update call, read back and turned into JSON again for comparison. A table
 * of record kinds supplies the write and read steps, small builders supply sparse or full JSON,
 * and a list of cases joins them to the expected members. The cases run on one database, so what
 * earlier writes leave behind matters to later ones. Two further tests call the database directly,
 * one for instants in a repeated local hour, the other for row limits.
 */
#include "database_test_fixture.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/zone_rule.h"
#include "core/domain/repository/repository_interface.h"
#include "tests/support/time_zone.h"

#include <algorithm>
#include <functional>

namespace quorvel {
namespace {

// Each record kind written through its insert-or-update and read back through its reader, as record JSON.
struct Kind {
    std::function<void(MyDatabase&, const Json&)> write;
    // The key is the record's own id, except for zonePrice and gatePrice, where it is the id of
    // the price they belong to.
    std::function<Json(MyDatabase&, const std::string& key)> read;
};

// A missing record becomes JSON null rather than an exception, and the is_object check in the
// round trip test turns that into a failure of the case.
template <class R> Json found(const std::optional<R>& record) {
    return record ? record->toJson() : Json();
}

template <class R> Json withId(const std::vector<R>& list, const std::string& id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const R& r) { return r.id == id; });
    return it == list.end() ? Json() : it->toJson();
}

// Takes whatever row comes first, so the query handed in must already narrow the list to the
// wanted record. An empty list gives JSON null.
template <class R> Json first(const std::vector<R>& list) {
    return list.empty() ? Json() : list.front().toJson();
}

// The table is built on the first call and shared from then on, so the returned reference stays
// valid between cases. Its keys must match the kind strings in the cases, because at() throws on
// an unknown one.
const std::map<std::string, Kind>& kinds() {
    static const std::map<std::string, Kind> table = {
        {"show",
         {[](MyDatabase& db, const Json& r) { db.insertOrUpdateAllShows({Show::fromJson(r)}); },
          [](MyDatabase& db, const std::string& id) { return found(db.findShowById(id)); }}},
        {"event",
         {[](MyDatabase& db, const Json& r) { db.insertOrUpdateAllEvents({Event::fromJson(r)}); },
          [](MyDatabase& db, const std::string& id) { return found(db.findEventById(id)); }}},
        {"survey",
         {[](MyDatabase& db, const Json& r) { db.insertOrUpdateAllSurveys({Survey::fromJson(r)}); },
          [](MyDatabase& db, const std::string& id) { return found(db.findSurveyById(id)); }}},
        {"price",
         {[](MyDatabase& db, const Json& r) { db.insertOrUpdateAllPrices({Price::fromJson(r)}); },
          [](MyDatabase& db, const std::string& id) { return withId(db.findPrices(), id); }}},
        {"zonePrice",
         {[](MyDatabase& db, const Json& r) { db.insertOrUpdateAllZonePrices({ZonePrice::fromJson(r)}); },
          [](MyDatabase& db, const std::string& price) {
              return first(db.findZonePrices(Json{{"price_id", price}}));
          }}},
        {"gate",
         {[](MyDatabase& db, const Json& r) { db.insertOrUpdateAllGates({Gate::fromJson(r)}); },
          [](MyDatabase& db, const std::string& id) { return withId(db.findGates(), id); }}},
        {"gatePrice",
         {[](MyDatabase& db, const Json& r) { db.insertOrUpdateAllGatePrices({GatePrice::fromJson(r)}); },
          [](MyDatabase& db, const std::string& price) {
              return first(db.findGatePrices(Json{{"gate_id", "G9"}, {"price_id", price}}));
          }}},
        {"zoneRule",
         {[](MyDatabase& db, const Json& r) { db.insertOrUpdateAllZoneRules({ZoneRule::fromJson(r)}); },
          [](MyDatabase& db, const std::string& id) { return found(db.findZoneRuleById(id)); }}},
        {"zoneEvent",
         {[](MyDatabase& db, const Json& r) { db.insertOrUpdateAllZoneEvents({ZoneEvent::fromJson(r)}); },
          [](MyDatabase& db, const std::string& id) { return found(db.findZoneEventById(id)); }}},
    };
    return table;
}

// Record JSON of every kind, with every optional field (`full`) or with none of them.
Json show(const std::string& id, bool full) {
    Json r{{"id", id},
           {"startAt", "2026-07-01T18:00:00.000Z"},
           {"endAt", "2026-07-01T23:00:00.000Z"},
           {"status", 1}};
    if (full) {
        // The nested ids and the town are written although not all of them come back: V1 and Lyon
        // return as an empty id and a null town, while E1 keeps its id.
        r["event"] = Json{{"id", "E1"}, {"name", "Fair"}};
        r["venue"] = Json{{"id", "V1"}, {"name", "Arena"}, {"town", "Lyon"}};
        r["promoter"] = Json{{"id", "PR1"}, {"name", "Live"}};
        r["name"] = "Opening";
        r["activationPeriodDay"] = 2;
        r["validityPeriodDay"] = 3;
    }
    return r;
}

Json event(const std::string& id, bool full) {
    Json r{{"id", id}};
    if (full) {
        r["name"] = "Fair";
        r["type"] = 4;
        r["stats"] = Json{{"ticketNumber", 120},
                          {"showNumber", 2},
                          {"showFirstStartAt", "2026-07-01T18:00:00.000Z"},
                          {"showLastStartAt", nullptr},
                          {"venueNames", {"Arena"}}};
    }
    return r;
}

Json survey(const std::string& id, bool full) {
    // multiSelect is present in both forms, false in the sparse one. Written over a full survey it
    // therefore changes true to false, while the absent title and options stay.
    Json r{{"id", id}, {"multiSelect", full}};
    if (full) {
        r["name"] = "origin";
        r["title"] = "How did you hear of us?";
        // The option id is derived from the survey id, SV2 giving SV2-o1, so that SV2 and SV3 have
        // different option ids in the one database.
        r["surveyOptions"] = Json::array({Json{{"id", id + "-o1"},
                                               {"type", "radio"},
                                               {"value", "Radio"},
                                               {"displayOrder", 1},
                                               {"config",
                                                {{"textColor", "#fff"},
                                                 {"backgroundColor", "#000"},
                                                 {"borderColor", "#111"},
                                                 {"fontSize", 14},
                                                 {"fontWeight", "bold"}}}}});
    }
    return r;
}

Json price(const std::string& id, bool full) {
    Json r{{"id", id}};
    if (full) {
        r["valueCents"] = 2500;
        r["name"] = "Adult";
        r["currencyCode"] = "EUR";
        r["isProofRequired"] = true;
        r["proofDescription"] = "ID card";
        r["survey"] = Json{{"id", "SV1"}};
        r["surveyMode"] = "blocking";
    }
    return r;
}

Json gate(const std::string& id, bool full) {
    Json r{{"id", id}};
    if (full) {
        r["name"] = "North";
        // False differs from the default of true, so the case that writes a sparse gate over this
        // one would show it if the default replaced the stored value.
        r["active"] = false;
    }
    return r;
}

Json zoneRule(const std::string& id, bool full) {
    Json r{{"id", id}, {"zone_event", "ZE1"}, {"eventIri", "E1"}, {"show", "S1"}, {"type", "WINDOW"}};
    if (full) {
        r["allowedPassages"] = 2;
        r["startDate"] = "2026-07-01T16:00:00.000Z";
        r["endDate"] = "2026-07-02T02:00:00.000Z";
        r["deltaStartAt"] = "PT1H";
        r["deltaEndAt"] = "PT2H";
        r["minInterval"] = "PT10M";
        r["warningPassages"] = 1;
        r["warningDelayInterval"] = "PT5M";
        r["active"] = false;
    }
    return r;
}

// Works on its own copy, so fullRule stays as it is when the expectation for R3 is made from it.
// The key is added if absent and replaced if present.
Json with(Json record, const std::string& key, Json value) {
    record[key] = std::move(value);
    return record;
}

// Instants read back as local time.
std::string local(const char* utc) {
    // The expected text is worked out in the time zone in force when the test runs, so the
    // comparison does not depend on the machine's zone.
    return DateTime::parse(utc).toLocal().toIso8601String();
}

struct Case {
    const char* name;
    std::string kind;
    std::string key;
    // Each entry is stored by a call of its own, so a second entry with the same id meets an
    // existing row and exercises the update half.
    std::vector<Json> writes;
    Json expected; // the members of the record read back after the writes that the case checks
};

class CatalogueRoundTripTest : public test::DatabaseTest {};

TEST_F(CatalogueRoundTripTest, EveryRecordKindComesBackAsWritten) {
    // Zone events read their event and rules back.
    database.insertOrUpdateAllEvents({Event::fromJson(event("E1", true))});
    // R1 is stored with show S1, the value that the zone event case later expects in its nested
    // rule.
    database.insertOrUpdateAllZoneRules({ZoneRule::fromJson(zoneRule("R1", false))});

    // The event inside a show comes back with its id and name but a null type and null stats,
    // although E1 is stored above with both. The stored event is not merged into the show.
    const Json fullShow = {
        {"event",
         {{"id", "E1"}, {"name", "Fair"}, {"zoneEvents", nullptr}, {"stats", nullptr}, {"type", nullptr}}},
        {"venue", {{"id", ""}, {"name", "Arena"}, {"town", nullptr}}},
        {"promoter", {{"id", ""}, {"name", "Live"}}},
        {"startAt", local("2026-07-01T18:00:00Z")},
        {"endAt", local("2026-07-01T23:00:00Z")},
        {"status", 1},
        {"name", "Opening"},
        {"activationPeriodDay", 2},
        {"validityPeriodDay", 3}};
    const Json fullEvent = {
        {"name", "Fair"},
        {"type", 4},
        {"stats",
         Json::parse(R"({"ticketNumber": 120, "showNumber": 2, "showFirstStartAt": "2026-07-01T18:00:00.000Z",
                                  "showLastStartAt": null, "venueNames": ["Arena"]})")}};
    const Json fullPrice = {
        {"valueCents", 2500},
        {"name", "Adult"},
        {"currencyCode", "EUR"},
        {"isProofRequired", true},
        {"proofDescription", "ID card"},
        {"survey", {{"id", "SV1"}, {"multiSelect", false}, {"surveyOptions", Json::array()}}},
        {"surveyMode", "blocking"}};
    const Json fullRule = {{"zone_event", "ZE1"},
                           {"eventIri", "E1"},
                           {"show", "S1"},
                           {"type", "WINDOW"},
                           {"allowedPassages", 2},
                           {"passRemaining", 0},
                           {"startDate", local("2026-07-01T16:00:00Z")},
                           {"endDate", local("2026-07-02T02:00:00Z")},
                           {"deltaStartAt", "PT1H"},
                           {"deltaEndAt", "PT2H"},
                           {"minInterval", "PT10M"},
                           {"warningPassages", 1},
                           {"warningDelayInterval", "PT5M"},
                           {"active", false}};
    // A show written without event or venue still reads back objects for them, with an empty id
    // and null names, not a null in their place.
    const Json noShowExtras = {
        {"event",
         {{"id", ""}, {"name", nullptr}, {"zoneEvents", nullptr}, {"stats", nullptr}, {"type", nullptr}}},
        {"venue", {{"id", ""}, {"name", nullptr}, {"town", nullptr}}},
        {"name", nullptr},
        {"activationPeriodDay", nullptr}};

    // The cases leave their rows behind, so within a kind each case has an id of its own. Price
    // P1, for example, is stored as Adult at 2500 before the gate price case runs, yet that case
    // expects the nested price with a null name and value. For R3 the second write leaves out the
    // dates and intervals, which stay, and allowedPassages, which falls from 2 to 0; active is
    // passed as false explicitly.
    const std::vector<Case> cases = {
        {"full show", "show", "S1", {show("S1", true)}, fullShow},
        {"sparse show over a full one keeps it",
         "show",
         "S2",
         {show("S2", true), show("S2", false)},
         fullShow},
        {"sparse show", "show", "S3", {show("S3", false)}, noShowExtras},
        {"full event", "event", "E2", {event("E2", true)}, fullEvent},
        {"sparse event over a full one keeps it",
         "event",
         "E3",
         {event("E3", true), event("E3", false)},
         fullEvent},
        {"sparse event",
         "event",
         "E4",
         {event("E4", false)},
         {{"name", nullptr}, {"stats", nullptr}, {"type", nullptr}}},
        {"full survey",
         "survey",
         "SV2",
         {survey("SV2", true)},
         {{"name", "origin"},
          {"multiSelect", true},
          {"surveyOptions", survey("SV2", true)["surveyOptions"]}}},
        {"sparse survey over a full one keeps its texts and options",
         "survey",
         "SV3",
         {survey("SV3", true), survey("SV3", false)},
         {{"title", "How did you hear of us?"},
          {"multiSelect", false},
          {"surveyOptions", survey("SV3", true)["surveyOptions"]}}},
        {"full price", "price", "P1", {price("P1", true)}, fullPrice},
        {"sparse price over a full one keeps it",
         "price",
         "P2",
         {price("P2", true), price("P2", false)},
         fullPrice},
        {"sparse price takes the defaults",
         "price",
         "P3",
         {price("P3", false)},
         {{"valueCents", nullptr},
          {"currencyCode", nullptr},
          {"isProofRequired", false},
          {"survey", nullptr}}},
        {"zone price",
         "zonePrice",
         "P1",
         {Json{{"id", "ZP1"}, {"price", "P1"}, {"type", 2}}},
         {{"id", nullptr}, {"price", "P1"}, {"type", 2}}},
        {"zone price of the same price replaces it",
         "zonePrice",
         "P2",
         {Json{{"price", "P2"}, {"type", 2}}, Json{{"price", "P2"}, {"type", 3}}},
         {{"type", 3}}},
        {"full gate",
         "gate",
         "G1",
         {gate("G1", true)},
         {{"name", "North"}, {"active", false}, {"gatePrices", Json::array()}}},
        {"sparse gate over a full one keeps it",
         "gate",
         "G2",
         {gate("G2", true), gate("G2", false)},
         {{"name", "North"}, {"active", false}}},
        {"sparse gate takes the defaults",
         "gate",
         "G3",
         {gate("G3", false)},
         {{"name", nullptr}, {"active", true}}},
        {"gate price",
         "gatePrice",
         "P1",
         {Json{{"id", "GP1"}, {"gate", "G9"}, {"price", "P1"}, {"type", 1}}},
         {{"id", nullptr},
          {"gate", "G9"},
          {"price", {{"id", "P1"}, {"name", nullptr}, {"valueCents", nullptr}}},
          {"type", 1}}},
        {"full zone rule", "zoneRule", "R2", {zoneRule("R2", true)}, fullRule},
        {"sparse zone rule over a full one keeps it",
         "zoneRule",
         "R3",
         {zoneRule("R3", true), with(zoneRule("R3", false), "active", false)},
         with(fullRule, "allowedPassages", 0)},
        {"sparse zone rule",
         "zoneRule",
         "R4",
         {zoneRule("R4", false)},
         {{"allowedPassages", 0},
          {"startDate", nullptr},
          {"minInterval", nullptr},
          {"warningPassages", nullptr},
          {"active", true}}},
        {"zone event",
         "zoneEvent",
         "ZE1",
         {Json{{"id", "ZE1"},
               {"zone", "Z1"},
               {"event", "E1"},
               {"zoneRules", Json::array({zoneRule("R1", false)})},
               {"isExternalCheck", true}}},
         {{"zone", "Z1"},
          {"event", {{"id", "E1"}, {"name", "Fair"}}},
          {"zoneRules", Json::array({{{"id", "R1"}, {"show", "S1"}}})},
          {"isExternalCheck", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Kind& kind = kinds().at(c.kind);
        for (const auto& record : c.writes) {
            kind.write(database, record);
        }
        const Json back = kind.read(database, c.key);
        // A null means the reader found nothing. The assertion ends the whole test here, so later
        // cases do not run, but the member lookups below have an object to work on.
        ASSERT_TRUE(back.is_object());
        for (const auto& [key, value] : c.expected.items()) {
            // Splits on the shape of the expected value, not of the one read. An object, or a list
            // that starts with one, is matched by the members named. An empty list such as
            // gatePrices has no first element to inspect, hence the test for empty before
            // value[0], and is compared whole.
            if (value.is_object() || (value.is_array() && !value.empty() && value[0].is_object())) {
                // A nested record: only the members the case names.
                const Json& nested = back[key];
                if (value.is_object()) {
                    for (const auto& [inner, expected] : value.items()) {
                        EXPECT_EQ(nested[inner], expected) << key << "." << inner;
                    }
                } else {
                    // The sizes must agree before the elements are paired by index; otherwise an
                    // extra element would go unnoticed and a missing one would be read past the
                    // end.
                    ASSERT_EQ(nested.size(), value.size()) << key;
                    for (std::size_t i = 0; i < value.size(); ++i) {
                        for (const auto& [inner, expected] : value[i].items()) {
                            // An inner object such as config in a survey option is compared whole,
                            // so an extra member in it fails, whereas extra members of the option
                            // itself go unnoticed.
                            EXPECT_EQ(nested[i][inner], expected) << key << "[" << i << "]." << inner;
                        }
                    }
                }
            } else {
                EXPECT_EQ(back[key], value) << key;
            }
        }
    }
}

TEST_F(CatalogueRoundTripTest, InstantsOfTheHourWhenTheClocksGoBackComeBackExact) {
    // 02:30 local time happens twice in Paris on 25 October 2026.
    test::ScopedTimeZone paris("Europe/Paris");
    // 00:30 UTC is 02:30 in summer time, two hours ahead of UTC, before the clocks go back at
    // 01:00 UTC.
    const auto early = DateTime::parse("2026-10-25T00:30:00Z");
    // 01:30 UTC is 02:30 again, now one hour ahead of UTC: an hour later, yet the same local clock
    // time.
    const auto late = DateTime::parse("2026-10-25T01:30:00Z");
    database.insertOrUpdateAllShows(
        {Show::fromJson(with(show("early", false), "startAt", early.toIso8601String())),
         Show::fromJson(with(show("late", false), "startAt", late.toIso8601String()))});
    database.insertOrUpdateAllZoneRules(
        {ZoneRule::fromJson(with(zoneRule("early", false), "startDate", early.toIso8601String())),
         ZoneRule::fromJson(with(zoneRule("late", false), "endDate", late.toIso8601String()))});

    // The first pass checks what was written from UTC and then stores the records it read; the
    // second checks those. Storing 02:30 without telling the two hours apart would put one of the
    // instants an hour off.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "written from UTC" : "written again as read, in local time");
        const auto earlyShow = database.findShowById("early");
        const auto lateShow = database.findShowById("late");
        const auto earlyRule = database.findZoneRuleById("early");
        const auto lateRule = database.findZoneRuleById("late");
        ASSERT_TRUE(earlyShow && lateShow && earlyRule && lateRule);
        EXPECT_TRUE(earlyShow->startAt->isAtSameMomentAs(early));
        EXPECT_TRUE(lateShow->startAt->isAtSameMomentAs(late));
        // Confirms the value is in local time, which is what makes the write at the end of the
        // pass a test of local input.
        EXPECT_FALSE(lateShow->startAt->isUtc());
        EXPECT_TRUE(earlyRule->startDate->isAtSameMomentAs(early));
        EXPECT_TRUE(lateRule->endDate->isAtSameMomentAs(late));
        database.insertOrUpdateAllShows({*earlyShow, *lateShow});
        database.insertOrUpdateAllZoneRules({*earlyRule, *lateRule});
    }
}

TEST_F(CatalogueRoundTripTest, ReadersGiveEveryRowWhenAskedAndTheirDefaultLimitOtherwise) {
    std::vector<Show> shows;
    std::vector<Event> events;
    std::vector<Gate> gates;
    std::vector<ZoneRule> rules;
    std::vector<ZoneEvent> zoneEvents;
    std::vector<ZonePrice> zonePrices;
    std::vector<GatePrice> gatePrices;
    for (int i = 0; i < 250; ++i) {
        const auto n = std::to_string(i);
        shows.push_back(Show::fromJson(show("S" + n, false)));
        events.push_back(Event::fromJson(event("E" + n, false)));
        gates.push_back(Gate::fromJson(gate("G" + n, false)));
        rules.push_back(ZoneRule::fromJson(zoneRule("R" + n, false)));
        zoneEvents.push_back(ZoneEvent::fromJson(Json{{"id", "ZE" + n}, {"zone", "Z1"}, {"event", "E" + n}}));
        zonePrices.push_back(ZonePrice::fromJson(Json{{"price", "P" + n}, {"type", 1}}));
        // All gate prices hang on gate G0, and the check of the nested list after the loop relies
        // on this.
        gatePrices.push_back(GatePrice::fromJson(Json{{"gate", "G0"}, {"price", "P" + n}, {"type", 1}}));
    }
    database.insertOrUpdateAllShows(shows);
    database.insertOrUpdateAllEvents(events);
    database.insertOrUpdateAllGates(gates);
    database.insertOrUpdateAllZoneRules(rules);
    database.insertOrUpdateAllZoneEvents(zoneEvents);
    database.insertOrUpdateAllZonePrices(zonePrices);
    database.insertOrUpdateAllGatePrices(gatePrices);

    using Limit = std::optional<std::int64_t>;
    struct Reader {
        const char* name;
        std::function<std::size_t(Limit)> count;
        std::size_t withLimitOf7;
    };
    const std::vector<Reader> readers = {
        {"shows", [&](Limit l) { return database.findShows(l).size(); }, 7},
        {"events", [&](Limit l) { return database.findEvents(l).size(); }, 7},
        {"gates", [&](Limit l) { return database.findGates(l).size(); }, 7},
        {"zone events", [&](Limit l) { return database.findZoneEvents(std::nullopt, l).size(); }, 7},
        {"zone prices", [&](Limit l) { return database.findZonePrices(Json::object(), l).size(); }, 7},
        {"gate prices", [&](Limit l) { return database.findGatePrices(Json::object(), l).size(); }, 7},
        // The rules without criteria take no limit of their own.
        {"zone rules", [&](Limit l) { return database.findZoneRules(std::nullopt, l).size(); }, 100},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        EXPECT_EQ(reader.count(std::nullopt), 100U);
        // everyRow takes the place of a limit and lifts the default cap, for the zone rules as
        // well, although they disregard a limit of 7.
        EXPECT_EQ(reader.count(FindArgs::everyRow), 250U);
        EXPECT_EQ(reader.count(7), reader.withLimitOf7);
    }
    // G0 must come first among the gates for this to hold, since it owns all the gate prices. Its
    // nested list is complete, past the 100 that a plain read of gate prices returns.
    EXPECT_EQ(database.findGates(FindArgs::everyRow).front().gatePrices->size(), 250U);
    // Zone prices and gate prices name P0 to P249, but storing them creates no price rows.
    EXPECT_EQ(database.findPrices().size(), 0U);
}

} // namespace
} // namespace quorvel
