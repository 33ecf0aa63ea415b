/*
 * Reads catalogue records from the map shapes a server can send and checks what they hold and
 * write back. One table compares the written text exactly, and a second lists maps that must be
 * refused with JsonReadError. Larger nested records are read, written and read again, and the two
 * records must be equal. Both tables drive different record types through std::function, so one
 * loop serves them all.
 */
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/zone_rule.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Each case: a server map, read by the record's factory and written back.
struct Normalisation {
    // Labels the case in a failure trace.
    const char* what;
    // Hides the record type, so that records with unrelated types can share one table.
    std::function<Json(Json)> readAndWrite;
    const char* map;
    // Compared character by character, so key order, explicit nulls and number format count.
    const char* written;
};

// R needs a static fromJson taking a Json and a toJson giving one. The map is taken by value and
// moved on, so the factory can rework it without touching the caller's.
template <class R> std::function<Json(Json)> roundTrip() {
    return [](Json map) { return R::fromJson(std::move(map)).toJson(); };
}

// Shows the rules for writing back: "@id" comes out as "id", and a missing optional field is
// mostly written as null. A zone event differs, writing an empty rule list, a false
// isExternalCheck, and an event with an empty id when none was given.
TEST(CatalogueRecords, NormaliseServerShapes) {
    // References are brought to one shape per field. An event or price given as an IRI text
    // becomes an object, so "/events/2" turns into an event with that id and nulls elsewhere. The
    // zone of a zone event goes the other way: an embedded {"@id":"/zones/1","name":"Main"}
    // shrinks to "/zones/1". Whole numbers sent as floats lose their fraction, as 1250.0 becomes
    // 1250.
    const Normalisation cases[] = {
        {"zone event without event", roundTrip<ZoneEvent>(), R"({"@id":"/ze/1","zone":"/zones/1"})",
         R"({"id":"/ze/1","zone":"/zones/1","event":{"id":"","name":null,"zoneEvents":null,"stats":null,"type":null},"zoneRules":[],"isExternalCheck":false})"},
        {"zone event with embedded zone and event IRI", roundTrip<ZoneEvent>(),
         R"({"@id":"/ze/1","zone":{"@id":"/zones/1","name":"Main"},"event":"/events/2","isExternalCheck":true})",
         R"({"id":"/ze/1","zone":"/zones/1","event":{"id":"/events/2","name":null,"zoneEvents":null,"stats":null,"type":null},"zoneRules":[],"isExternalCheck":true})"},
        {"show with event IRI", roundTrip<Show>(), R"({"@id":"/shows/1","event":"/events/2"})",
         R"({"id":"/shows/1","event":{"id":"/events/2","name":null,"zoneEvents":null,"stats":null,"type":null},"venue":null,"promoter":null,"startAt":null,"endAt":null,"status":null,"zoneRules":null,"nbTickets":null,"name":null,"activationPeriodDay":null,"validityPeriodDay":null})"},
        {"gate price with price IRI", roundTrip<GatePrice>(),
         R"({"@id":"/gate_prices/1","gate":"/gates/6","price":"/prices/3","type":1})",
         R"({"id":"/gate_prices/1","gate":"/gates/6","price":{"id":"/prices/3","valueCents":null,"name":null,"currencyCode":null,"isProofRequired":null,"proofDescription":null,"survey":null,"surveyMode":null},"type":1})"},
        {"zone price keeps its price text", roundTrip<ZonePrice>(), R"({"price":"/prices/3","type":2.0})",
         R"({"id":null,"price":"/prices/3","type":2})"},
        {"price cents as a float", roundTrip<Price>(),
         R"({"@id":"/prices/3","valueCents":1250.0,"name":"Full"})",
         R"({"id":"/prices/3","valueCents":1250,"name":"Full","currencyCode":null,"isProofRequired":null,"proofDescription":null,"survey":null,"surveyMode":null})"},
        {"promoter as partner", roundTrip<Promoter>(), R"({"@id":"/promoters/2","name":"North"})",
         R"({"id":"/promoters/2","name":"North"})"},
        {"gate with its prices", roundTrip<Gate>(),
         R"({"@id":"/gates/6","name":"North","active":true,"gatePrices":[{"price":{"@id":"/prices/3"},"type":0}]})",
         R"({"id":"/gates/6","name":"North","active":true,"gatePrices":[{"id":null,"gate":null,"price":{"id":"/prices/3","valueCents":null,"name":null,"currencyCode":null,"isProofRequired":null,"proofDescription":null,"survey":null,"surveyMode":null},"type":0}]})"},
        {"event stats without id", roundTrip<Event>(),
         R"({"@id":"/events/2","stats":{"ticketNumber":3,"showNumber":1,"showFirstStartAt":"2026-03-15T20:00:00Z","venueNames":["Hall"]}})",
         R"({"id":"/events/2","name":null,"zoneEvents":null,"stats":{"ticketNumber":3,"showNumber":1,"showFirstStartAt":"2026-03-15T20:00:00.000Z","showLastStartAt":null,"venueNames":["Hall"]},"type":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares texts, because as Json values 2 and 2.0 are equal and a float written back
        // would go unnoticed.
        EXPECT_EQ(c.readAndWrite(Json::parse(c.map)).dump(), c.written);
    }
}

// Similar records differ in what they accept: a gate price takes its price as an IRI or an object,
// a zone price as a text alone.
TEST(CatalogueRecords, RefuseMissingRequiredParts) {
    // In the access right case the fault lies one record down, where the show's id is a number; it
    // must still surface as JsonReadError.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"gate price without price", [] { GatePrice::fromJson(Json::parse(R"({"type":1})")); }},
        {"gate price without type", [] { GatePrice::fromJson(Json::parse(R"({"price":"/p/1"})")); }},
        {"zone price without price", [] { ZonePrice::fromJson(Json::parse(R"({"type":1})")); }},
        {"zone price with price object",
         [] { ZonePrice::fromJson(Json::parse(R"({"price":{"@id":"/p/1"},"type":1})")); }},
        {"zone price without type", [] { ZonePrice::fromJson(Json::parse(R"({"price":"/p/1"})")); }},
        {"zone event zone without @id",
         [] { ZoneEvent::fromJson(Json::parse(R"({"id":"z","zone":{"name":"x"}})")); }},
        {"zone event zone null", [] { ZoneEvent::fromJson(Json::parse(R"({"id":"z","zone":null})")); }},
        {"zone event zone number", [] { ZoneEvent::fromJson(Json::parse(R"({"id":"z","zone":3})")); }},
        {"zone event event list",
         [] { ZoneEvent::fromJson(Json::parse(R"({"id":"z","zone":"/z","event":[]})")); }},
        {"show without id", [] { Show::fromJson(Json::parse(R"({"name":"x"})")); }},
        {"access right with bad show",
         [] { AccessRight::fromJson(Json::parse(R"({"id":"a","show":{"id":1}})")); }},
    };
    // The text after the macro names the failing case, so no trace is needed.
    for (const auto& [what, read] : cases)
        EXPECT_THROW(read(), JsonReadError) << what;
}

// Written maps differ from the maps read, in id keys and date texts for example, so records are
// compared instead. A value lost at the first reading would be missing from both sides, which is
// why some fields are also checked directly.
TEST(CatalogueRecords, NestedEventsZonesAndRightsRoundTrip) {
    // The zone event points back to the event that contains it. That IRI becomes a separate event
    // with the id alone, not a link to the outer one, so writing does not run in a circle. The
    // stats times carry an offset: 20:00+01:00 is the instant 19:00Z.
    const Json eventMap = Json::parse(R"({
        "@id": "/events/2", "name": "Spring", "type": 1,
        "zoneEvents": [{"@id": "/ze/1", "zone": "/zones/1", "event": "/events/2", "isExternalCheck": false,
                        "zoneRules": [{"@id": "/zr/9", "type": "WINDOW", "allowedPassages": 1,
                                       "startDate": "2026-03-15T18:00:00Z", "endDate": "2026-03-15T23:59:59Z"}]}],
        "stats": {"ticketNumber": 1200, "showNumber": 2, "showFirstStartAt": "2026-03-15T20:00:00+01:00",
                  "showLastStartAt": "2026-03-16T20:00:00+01:00", "venueNames": ["Grand Hall"]}})");
    const Event event = Event::fromJson(eventMap);
    // Stops the test here if the list has another length, since the next line reads its first
    // element.
    ASSERT_EQ(event.zoneEvents->size(), 1u);
    EXPECT_EQ((*event.zoneEvents)[0]->event->id, "/events/2");
    // Reading again creates new nested objects behind pointers, so equality has to compare what
    // they hold and not their addresses.
    EXPECT_EQ(Event::fromJson(event.toJson()), event);

    const Zone zone = Zone::fromJson(Json::parse(R"({
        "@id": "/zones/1", "name": "Main", "active": true, "image": "main.png",
        "surveyZones": [{"survey": {"@id": "/surveys/2", "name": "Drink"}, "mode": "OPTIONAL", "displayOrder": 2}],
        "zoneEventsIri": ["/ze/1", "/ze/2"]})"));
    // Covers the survey settings and the list of zone event IRIs, which equality must include for
    // this check to mean anything.
    EXPECT_EQ(Zone::fromJson(zone.toJson()), zone);

    AccessRight right = AccessRight::fromJson(Json::parse(R"({
        "@id": "/access_rights/1", "zone": {"@id": "/zones/1"}, "show": {"@id": "/shows/1", "event": "/events/2"},
        "passCount": 1, "passRemaining": 0, "status": 1, "startAt": "2026-03-15T18:00:00Z"})"));
    // The event IRI is two records down, inside the show, and is still turned into an event with
    // that id.
    EXPECT_EQ(right.show->event->id, "/events/2");
    EXPECT_EQ(AccessRight::fromJson(right.toJson()), right);
    // The map sets startAt but no update time, and reading must not make one up.
    EXPECT_FALSE(right.lastUpdate());
}

} // namespace
} // namespace quorvel::test
