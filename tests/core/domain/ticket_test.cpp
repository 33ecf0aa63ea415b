/*
 * Checks the ticket record and the barcode audit record against the shapes a server sends and the
 * shape toJson writes. Full documents come from a corpus directory, small ones are built in place,
 * and both go through fromJson, toJson and fromJson again. The tests keep apart three states of a
 * field: absent in the JSON, explicitly null, and defaulted in a record built in code. A malformed
 * part at any tested depth must make the whole read throw JsonReadError.
 */
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/model/zone_rule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace quorvel::test {
namespace {

// Builds the path from the source directory macro, so the test does not depend on the working
// directory. A file that cannot be opened leaves the text empty, and the failure then shows at the
// parse and not at the opening.
Json corpusDocument(const char* name) {
    std::ifstream file(std::string(QUORVEL_SOURCE_DIR "/tests/fuzz/corpus/") + name);
    std::stringstream text;
    text << file.rdbuf();
    return Json::parse(text.str());
}

// Returns the keys in the order the object yields them, so comparing the result with a list checks
// the order as well as the set of keys.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items())
        keys.push_back(key);
    return keys;
}

TEST(TicketRecord, EmptyTicketWritesAll41KeysInOrder) {
    // An empty ticket still writes all its keys, with null, an empty list or a default as the
    // value. Adding, removing or moving a field in toJson breaks both this list and the dumped
    // text below.
    const Json written = Ticket::empty().toJson();
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"id",
                                                         "event",
                                                         "show",
                                                         "showIri",
                                                         "partner",
                                                         "partnerIri",
                                                         "owner",
                                                         "holder",
                                                         "seats",
                                                         "barcodes",
                                                         "barcodeRead",
                                                         "changeEvents",
                                                         "status",
                                                         "purchasedAt",
                                                         "createdAt",
                                                         "updatedAt",
                                                         "maxValidityStartAt",
                                                         "validityStartAt",
                                                         "validityEndAt",
                                                         "barcodeAudits",
                                                         "zoneRules",
                                                         "idxZoneRulesWithRemainingPass",
                                                         "passCount",
                                                         "passRemaining",
                                                         "isPriceExcluded",
                                                         "isInsuranceRefund",
                                                         "insuranceRefundAt",
                                                         "gatesIdExcluded",
                                                         "sellTicketObject",
                                                         "newTicketObject",
                                                         "sellTicket",
                                                         "newTicket",
                                                         "isPriceProofRequired",
                                                         "priceProofDescriptions",
                                                         "isExternal",
                                                         "isScanExternal",
                                                         "surveyZones",
                                                         "subImage",
                                                         "subNumber",
                                                         "warningPassages",
                                                         "scanBarcodeAuditSource"}));
    // The adjacent literals join into one JSON text. It fixes defaults that are easy to miss:
    // status is 2, barcodeRead is a full object and not null, and surveyZones is null where seats
    // and barcodes are empty lists.
    EXPECT_EQ(
        written.dump(),
        R"({"id":"","event":null,"show":null,"showIri":null,"partner":null,"partnerIri":null,"owner":null,"holder":null,"seats":[],"barcodes":[],)"
        R"("barcodeRead":{"id":"","ticket":null,"value":"","type":1,"status":0,"createdAt":null,"updatedAt":null},"changeEvents":[],"status":2,)"
        R"("purchasedAt":null,"createdAt":null,"updatedAt":null,"maxValidityStartAt":null,"validityStartAt":null,"validityEndAt":null,)"
        R"("barcodeAudits":[],"zoneRules":[],"idxZoneRulesWithRemainingPass":[],"passCount":0,"passRemaining":0,"isPriceExcluded":false,)"
        R"("isInsuranceRefund":false,"insuranceRefundAt":null,"gatesIdExcluded":null,"sellTicketObject":null,"newTicketObject":null,)"
        R"("sellTicket":null,"newTicket":null,"isPriceProofRequired":false,"priceProofDescriptions":"","isExternal":false,)"
        R"("isScanExternal":false,"surveyZones":null,"subImage":null,"subNumber":null,"warningPassages":0,"scanBarcodeAuditSource":null})");
}

TEST(TicketRecord, FullServerTicketReadsWithItsPartsAndRoundTrips) {
    const Ticket ticket = Ticket::fromJson(corpusDocument("ticket_full.json"));
    EXPECT_EQ(ticket.id, "/api/tickets/100245");
    // The three pointers are tested in order from the outside in, and the test stops here if one
    // is null, since the next lines dereference them.
    ASSERT_TRUE(ticket.show && ticket.show->event && ticket.show->venue);
    EXPECT_EQ(ticket.show->event->id, "/api/events/12");
    EXPECT_EQ(*ticket.show->venue->town, "Lyon");
    EXPECT_EQ(*ticket.owner->firstname, "Marie");
    EXPECT_EQ(*(*ticket.seats)[0]->price->survey->surveyOptions[0]->config->fontSize, 16);
    // A barcode carries its own ticket record, which here has the id of the ticket that holds the
    // barcode.
    EXPECT_EQ((*ticket.barcodes)[1]->ticket->id, "/api/tickets/100245");
    EXPECT_EQ((*ticket.barcodeAudits)[0]->zoneRule->id, "/api/zone_rules/9");
    // In a zone rule the zone event and the show are held as plain IRI strings, unlike the show of
    // the ticket, which is a full record.
    EXPECT_EQ((*ticket.zoneRules)[0]->zoneEvent, "/api/zone_events/5");
    EXPECT_EQ((*ticket.zoneRules)[0]->show, "/api/shows/31");
    EXPECT_EQ(ticket.sellTicketObject->status, 5);
    EXPECT_EQ(ticket.updatedAt->toIso8601String(), "2026-02-05T11:00:00.000Z");
    // A time remembers whether it is UTC or local, and this one is local. The flag matters for
    // writing, because a local time is written without an offset.
    EXPECT_FALSE(ticket.validityStartAt->isUtc());
    // The remainder after dividing by 1'000'000 is the fraction of a second, so 123'456 shows that
    // all six digits survive the reading.
    EXPECT_EQ((*ticket.barcodes)[0]->createdAt->microsecondsSinceEpoch() % 1'000'000, 123'456);
    EXPECT_EQ(ticket.isScanExternal, std::nullopt);
    EXPECT_EQ(ticket.warningPassages, std::nullopt);

    const Json written = ticket.toJson();
    EXPECT_EQ(written.size(), 41u);
    EXPECT_EQ(Ticket::fromJson(written), ticket);
    // Ticket::read adds no default purchase time, but the written form always holds the
    // purchasedAt key, so both ways of reading give the same ticket here.
    EXPECT_EQ(Ticket::read(written), ticket);
    EXPECT_EQ(written["sellTicketObject"].size(), 41u); // nested tickets are written whole
}

TEST(TicketRecord, DefaultsOfTheServerForm) {
    // A missing purchasedAt becomes the epoch in UTC, while an explicit null, tested a few lines
    // below, stays without a value. Code that needs a real purchase time has to tell these two
    // apart.
    const Ticket bare = Ticket::fromJson(Json{{"@id", "/api/tickets/1"}});
    EXPECT_EQ(bare.purchasedAt, DateTime::fromMicros(0, true));
    EXPECT_EQ(bare.toJson()["purchasedAt"], "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(bare.isScanExternal, std::nullopt);
    EXPECT_EQ(bare.warningPassages, std::nullopt);
    EXPECT_EQ(Ticket::fromJson(Json{{"id", "t"}, {"purchasedAt", nullptr}}).purchasedAt, std::nullopt);
    // The reading step alone adds no purchase time.
    EXPECT_EQ(Ticket::read(Json{{"id", "t"}}).purchasedAt, std::nullopt);

    // A ticket built in code starts with false and 0 in these two fields, whereas a ticket read
    // from JSON without the keys leaves them unset. The two are therefore not equal even if
    // everything else matches.
    const Ticket built;
    EXPECT_EQ(built.isScanExternal, false);
    EXPECT_EQ(built.warningPassages, 0);

    // With createdAt alone, lastUpdate gives that time. With an updatedAt one day later it gives
    // updatedAt, and with neither it gives no value.
    EXPECT_EQ(Ticket::fromJson(Json{{"id", "t"}, {"createdAt", "2026-01-01T00:00:00Z"}}).lastUpdate(),
              DateTime::parse("2026-01-01T00:00:00Z"));
    EXPECT_EQ(
        Ticket::fromJson(
            Json{{"id", "t"}, {"createdAt", "2026-01-01T00:00:00Z"}, {"updatedAt", "2026-01-02T00:00:00Z"}})
            .lastUpdate(),
        DateTime::parse("2026-01-02T00:00:00Z"));
    EXPECT_EQ(Ticket::fromJson(Json{{"id", "t"}}).lastUpdate(), std::nullopt);
}

TEST(TicketRecord, AnyFaultAnywhereLosesTheWholeTicket) {
    // Each entry pairs a label with a change that spoils one place in a good document. The places
    // range from top-level fields to entries inside lists and nested records. The time cases cover
    // distinct faults: 30 February, hour 25, a doubled Z, slashes between the date parts, a
    // one-digit offset and an empty string, which is not treated as null.
    const std::pair<const char*, std::function<void(Json&)>> faults[] = {
        {"no id", [](Json& d) { d.erase("@id"); }},
        {"id null after copy", [](Json& d) { d["@id"] = nullptr; }},
        {"status as text", [](Json& d) { d["status"] = "0"; }},
        {"barcode value as number", [](Json& d) { d["barcodes"][0]["value"] = 4006381333931; }},
        {"holder without id", [](Json& d) { d["holder"].erase("id"); }},
        {"change event with @id only",
         [](Json& d) {
             // Replaces the whole entry, so nothing but "@id" is left in it. That is enough to
             // read a ticket, but not a change event.
             d["changeEvents"][0] = Json{{"@id", "/api/change_events/5"}};
         }},
        {"seat price as number", [](Json& d) { d["seats"][0]["price"] = 3; }},
        {"stamp with bad time", [](Json& d) { d["barcodeAudits"][0]["compostedAt"] = "yesterday"; }},
        {"rule show without @id",
         [](Json& d) {
             // The rule keeps just the IRI of its show, so an object without an id leaves nothing
             // to store and is refused.
             d["zoneRules"][0]["show"] = Json{{"name", "x"}};
         }},
        {"survey zone without mode", [](Json& d) { d["surveyZones"][0].erase("mode"); }},
        {"gates as text", [](Json& d) { d["gatesIdExcluded"] = "/api/gates/8"; }},
        {"index as text", [](Json& d) { d["idxZoneRulesWithRemainingPass"] = Json::array({"0"}); }},
        {"old ticket as list", [](Json& d) { d["sellTicketObject"] = Json::array(); }},
        {"bad purchasedAt", [](Json& d) { d["purchasedAt"] = "2026-02-30T00:00:00Z"; }},
        {"bad createdAt", [](Json& d) { d["createdAt"] = "2026-02-01T10:00:00ZZ"; }},
        {"bad updatedAt", [](Json& d) { d["updatedAt"] = "2026-02-05T25:00:00Z"; }},
        {"bad maxValidityStartAt", [](Json& d) { d["maxValidityStartAt"] = "tomorrow"; }},
        {"bad validityStartAt", [](Json& d) { d["validityStartAt"] = "2026/03/15"; }},
        {"bad validityEndAt", [](Json& d) { d["validityEndAt"] = "2026-03-16T04:00:00+1"; }},
        {"bad insuranceRefundAt", [](Json& d) { d["insuranceRefundAt"] = ""; }},
    };
    for (const auto& [what, change] : faults) {
        SCOPED_TRACE(what);
        // The document is loaded afresh for each case. Changes made to a shared copy would pile
        // up, and later cases would throw because of earlier faults.
        Json document = corpusDocument("ticket_full.json");
        change(document);
        EXPECT_THROW(Ticket::fromJson(document), JsonReadError);
    }
}

TEST(BarcodeAuditRecord, RelationsGivenByIriReadAsIdOnlyRecords) {
    // Here the ticket, rule, device, gate and option are bare IRI strings, while the zone is an
    // object, so both forms of a relation are read in one audit.
    const BarcodeAudit audit = BarcodeAudit::fromJson(Json::parse(R"({
        "@id": "/api/barcode_audits/1", "ticket": "/api/tickets/5", "zoneRule": "/api/zone_rules/9",
        "device": "/api/devices/3", "gate": "/api/gates/6", "surveyOption": "/api/survey_options/8",
        "zone": {"@id": "/api/zones/1", "name": "Main"}, "type": 1, "status": 0,
        "createdAt": "2026-03-15T19:40:01Z"})"));
    EXPECT_EQ(audit.zoneRule->id, "/api/zone_rules/9");
    // A record made from an IRI has its id and otherwise the defaults of its type. For a rule
    // these are an empty type, 0 allowed passages, which means no limit, and active set to true.
    // Such a rule matches no time, because its type is empty.
    EXPECT_EQ(audit.zoneRule->type, "");
    EXPECT_EQ(audit.zoneRule->allowedPassages, 0);
    EXPECT_TRUE(audit.zoneRule->active);
    // The ticket made from an IRI has the epoch as its purchase time, the same default that
    // Ticket::fromJson gives for a document with just an id.
    EXPECT_EQ(audit.ticket->purchasedAt, DateTime::fromMicros(0, true));
    EXPECT_EQ(audit.device->id, "/api/devices/3");
    EXPECT_EQ(audit.gate->id, "/api/gates/6");
    EXPECT_EQ(audit.surveyOption->id, "/api/survey_options/8");
    EXPECT_EQ(audit.zone->id, "/api/zones/1");
    EXPECT_EQ(*audit.zone->name, "Main");
    // An absent nbPostHttp stays unset, while an audit built in code starts at 0.
    EXPECT_EQ(audit.nbPostHttp, std::nullopt);
    EXPECT_EQ(BarcodeAudit{}.nbPostHttp, 0);
    EXPECT_EQ(audit.lastUpdate(), DateTime::parse("2026-03-15T19:40:01Z"));

    const Json written = audit.toJson();
    EXPECT_EQ(
        keysOf(written),
        (std::vector<std::string>{
            "id",     "ticket",     "zoneRule",     "device",        "barcode",        "type",
            "status", "agent",      "compostedAt",  "createdAt",     "updatedAt",      "cancelBarcodeAudit",
            "gate",   "nbPostHttp", "lastCodeHttp", "lastErrorHttp", "additionalInfo", "surveyOption",
            "zone",   "source"}));
    // The relation came in as a string but goes out as an object. Reading the result must still
    // give an equal audit, so fromJson has to take both forms.
    EXPECT_TRUE(written["zoneRule"].is_object());
    EXPECT_EQ(BarcodeAudit::fromJson(written), audit);

    // The cases are an audit without an id, a rule without an id, a count given as text, a device
    // without an id, and a zone that is neither an IRI nor an object.
    for (const char* bad : {R"({"ticket":"/t/1"})", R"({"id":"1","zoneRule":{"type":"WINDOW"}})",
                            R"({"id":"1","nbPostHttp":"2"})", R"({"id":"1","device":{"type":"RS50"}})",
                            R"({"id":"1","zone":5})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BarcodeAudit::fromJson(Json::parse(bad)), JsonReadError);
    }
}

} // namespace
} // namespace quorvel::test
