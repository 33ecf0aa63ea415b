/*
 * Checks how a zone rule is read from the differing shapes a server may send and written in one
 * fixed shape. Reading fills in defaults and reduces related records to their IRIs, so a written
 * rule holds strings where the input may have had objects. The tests cover the round trip, the
 * choice between alternative keys, the shapes that are refused, and the key taken from the end of
 * an id.
 */
#include "core/domain/model/zone_rule.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Keeps the order in which the object yields its keys, so the comparison below also fails when a
// key moves.
std::vector<std::string> zoneRuleRecordKeysOf(const Json& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items())
        keys.push_back(key);
    return keys;
}

// Gives each field a value other than its default, so a field lost in writing or reading makes the
// round trip unequal. The start is UTC with a single odd microsecond and the end is local, which
// tests both the precision and the UTC flag. A new field should get a value here too.
ZoneRule filledRule() {
    ZoneRule rule;
    rule.id = "/api/zone_rules/7";
    rule.zoneEvent = "/api/zone_events/3";
    rule.eventIri = "/api/events/2";
    rule.show = "/api/shows/9";
    rule.type = "DELTA";
    rule.allowedPassages = 2;
    rule.passRemaining = 1;
    rule.startDate = DateTime::fromMicros(1'773'569'730'000'001, true);
    rule.endDate = DateTime::fromMicros(1'773'569'790'000'000, false);
    rule.deltaStartAt = "PT30M";
    rule.deltaEndAt = "PT1H";
    rule.minInterval = "PT10M";
    rule.warningPassages = 2;
    rule.warningDelayInterval = "PT1H";
    rule.active = false;
    return rule;
}

TEST(ZoneRuleRecord, WritesEveryKeyInOrderAndReadsBackTheSame) {
    const ZoneRule rule = filledRule();
    // The zone event is written as "zone_event", not "zoneEvent", so reading back depends on the
    // fallback key tested below.
    const Json written = rule.toJson();
    EXPECT_EQ(zoneRuleRecordKeysOf(written),
              (std::vector<std::string>{"id", "zone_event", "eventIri", "show", "type", "allowedPassages",
                                        "passRemaining", "startDate", "endDate", "deltaStartAt", "deltaEndAt",
                                        "minInterval", "warningPassages", "warningDelayInterval", "active"}));
    EXPECT_EQ(ZoneRule::fromJson(written), rule);
    EXPECT_EQ(ZoneRule::read(written), rule);
}

TEST(ZoneRuleRecord, NormalisesTheServerShapes) {
    struct Case {
        const char* map;
        const char* expected; // the rule written back
    };
    // An explicit null for the type, the active flag or the allowed passages gives the same result
    // as leaving the key out. The default rule is active and has no passage limit.
    const Case cases[] = {
        // Absent type, active and allowedPassages take their defaults.
        {R"({"@id":"/r/1"})",
         R"({"id":"/r/1","zone_event":"","eventIri":"","show":"","type":"","allowedPassages":0,"passRemaining":0,"startDate":null,"endDate":null,"deltaStartAt":null,"deltaEndAt":null,"minInterval":null,"warningPassages":null,"warningDelayInterval":null,"active":true})"},
        {R"({"id":"/r/1","allowedPassages":null,"active":null,"type":null})",
         R"({"id":"/r/1","zone_event":"","eventIri":"","show":"","type":"","allowedPassages":0,"passRemaining":0,"startDate":null,"endDate":null,"deltaStartAt":null,"deltaEndAt":null,"minInterval":null,"warningPassages":null,"warningDelayInterval":null,"active":true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        EXPECT_EQ(ZoneRule::fromJson(Json::parse(c.map)).toJson().dump(), c.expected);
    }

    // Pairs an input with the two IRIs expected from it; an empty string stands for a relation
    // that was not given.
    struct Relation {
        const char* map;
        std::string zoneEvent;
        std::string show;
    };
    // "zoneEvent" is looked at first and wins over "zone_event". When it is null or an object
    // without an id, the value of "zone_event" is used. With both keys given, "/ze/4" is therefore
    // taken and "/ze/3" ignored.
    const Relation relations[] = {
        {R"({"id":"r","zoneEvent":{"@id":"/ze/1","name":"x"}})", "/ze/1", ""},
        {R"({"id":"r","zoneEvent":"/ze/2"})", "/ze/2", ""},
        {R"({"id":"r","zone_event":"/ze/3"})", "/ze/3", ""},
        {R"({"id":"r","zone_event":"/ze/3","zoneEvent":"/ze/4"})", "/ze/4", ""},
        {R"({"id":"r","zone_event":"/ze/3","zoneEvent":null})", "/ze/3", ""},
        {R"({"id":"r","zone_event":"/ze/3","zoneEvent":{"name":"no id"}})", "/ze/3", ""},
        {R"({"id":"r","show":{"@id":"/shows/5","name":"x"}})", "", "/shows/5"},
        {R"({"id":"r","show":"/shows/6"})", "", "/shows/6"},
    };
    for (const auto& r : relations) {
        SCOPED_TRACE(r.map);
        const ZoneRule rule = ZoneRule::fromJson(Json::parse(r.map));
        EXPECT_EQ(rule.zoneEvent, r.zoneEvent);
        EXPECT_EQ(rule.show, r.show);
    }
}

TEST(ZoneRuleRecord, RefusesWrongShapes) {
    // The two relations differ in strictness. A show object without an id is refused, whereas a
    // zone event without one may fall back to the other key. A zone event whose id is a number is
    // refused as well, since the id is there but has the wrong type. Numbers and flags given as
    // text are not converted.
    for (const char* map : {R"({"id":"r","show":{"name":"no id"}})", R"({"allowedPassages":1})",
                            R"({"id":"r","allowedPassages":"2"})", R"({"id":"r","startDate":"soon"})",
                            R"({"id":"r","zoneEvent":{"@id":5}})", R"({"id":"r","active":"true"})"}) {
        SCOPED_TRACE(map);
        EXPECT_THROW(ZoneRule::fromJson(Json::parse(map)), JsonReadError);
    }
}

TEST(ZoneRuleRecord, ResourceKeyIsTheLastSegment) {
    // An id without a slash is its own key, and one that ends in a slash has an empty key.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"abc", "abc"}, {"/api/zone_rules/12", "12"}, {"/api/zone_rules/", ""}};
    for (const auto& [id, key] : cases)
        EXPECT_EQ(ZoneRule::resourceKey(id), key) << id;
}

} // namespace
} // namespace quorvel::test
