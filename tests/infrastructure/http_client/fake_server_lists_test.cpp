// The fake server's list rules that the downloads rely on, and the generated venue they run over.

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/zone_rule.h"
#include "tests/support/fake_server/list_query.h"
#include "tests/support/fake_server/venue_generator.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvel::test {
namespace {

using Query = QList<QPair<QString, QString>>;

// Keeps the ids in the order of the answer, so a comparison checks the sorting and paging as well
// as the selection. An answer without hydra:member throws here instead of passing for an empty
// list.
std::vector<std::string> bareIds(const Json& answer) {
    std::vector<std::string> ids;
    for (const Json& item : answer.at("hydra:member")) {
        ids.push_back(bareIdOf(item));
    }
    return ids;
}

// Five items listed out of id order, a zone relation as IRI and an owner in another collection.
class ListRulesTest : public ::testing::Test {
protected:
    ListRulesTest() {
        // Indexed by id, so entry 0 is a filler that no item uses. The same kind of instant is
        // spelled in several ways, which forces a comparison by time rather than by text: item 4's
        // 12:00+02:00 is 10:00 UTC on 4 April.
        const char* const times[] = {"",
                                     "2026-04-01T10:00:00Z",
                                     "2026-04-02T10:00:00.000Z",
                                     "2026-04-03T10:00:00+00:00",
                                     "2026-04-04T12:00:00+02:00",
                                     "2026-04-05T10:00:00Z"};
        // The order is neither ascending nor descending, so listed order and id order cannot be
        // confused. Odd ids get zone 1 and owner 1 (Ann), even ids zone 12 and owner 0; "12"
        // begins with "1", so a prefix match on the zone would show up as wrong ids. Only item 4
        // is inactive and only item 5 has tag b.
        for (int id : {3, 1, 5, 2, 4}) {
            collections["/api/items"].push_back(Json{{"@id", "/api/items/" + std::to_string(id)},
                                                     {"updatedAt", times[id]},
                                                     {"zone", id % 2 ? "/api/zones/1" : "/api/zones/12"},
                                                     {"active", id != 4},
                                                     {"owner", "/api/people/" + std::to_string(id % 2)},
                                                     {"tags", {"a", id == 5 ? "b" : "c"}}});
        }
        collections["/api/people"] = {Json{{"@id", "/api/people/0"}, {"name", "Zoé"}},
                                      Json{{"@id", "/api/people/1"}, {"name", "Ann"}}};
    }

    // The query goes through the parser and the answer through its text form, so the tests see
    // what a client would read.
    Json list(const Query& query) { return Json::parse(lists.answer("/api/items", ListQuery::parse(query))); }

    // Must stay declared before lists, which is built from it; members are initialised in
    // declaration order. The constructor body and one test fill the map afterwards, and lists is
    // expected to see those records.
    ListResponder::Collections collections;
    ListResponder lists{collections};
};

TEST_F(ListRulesTest, FiltersWindowsPagesAndCounts) {
    struct Case {
        const char* name;
        Query query;
        std::vector<std::string> ids;
    };
    // The expected ids stand in listed order unless the query sorts. Worked through: after 3 April
    // 10:00 keeps item 3, which is exactly on the bound, and strictly_after drops it. The window
    // from 1 to 3 April leaves out item 1 on its open end and keeps item 3 on its closed end,
    // giving 3, 2. Page 2 with limit 2 of 3, 1, 5, 2, 4 is the third and fourth item, 5 and 2. The
    // id cursor sorts first, then takes two ids above 2: 3 and 4.
    const Case cases[] = {
        {"no filter: the listed order", {}, {"3", "1", "5", "2", "4"}},
        {"after is inclusive, a time without offset is UTC",
         {{"updatedAt[after]", "2026-04-03T10:00:00"}},
         {"3", "5", "4"}},
        {"strictly_after leaves the bound out",
         {{"updatedAt[strictly_after]", "2026-04-03T10:00:00+00:00"}},
         {"5", "4"}},
        {"before is inclusive and offsets count",
         {{"updatedAt[before]", "2026-04-04T10:00:00Z"}},
         {"3", "1", "2", "4"}},
        {"a window",
         {{"updatedAt[strictly_after]", "2026-04-01T10:00:00+00:00"},
          {"updatedAt[before]", "2026-04-03T10:00:00+00:00"}},
         {"3", "2"}},
        {"pages of the listed order", {{"limit", "2"}, {"page", "2"}}, {"5", "2"}},
        {"the id cursor goes along the ids",
         {{"order[id]", "asc"}, {"id[gt]", "2"}, {"limit", "2"}},
         {"3", "4"}},
        {"order alone sorts", {{"order[id]", "asc"}}, {"1", "2", "3", "4", "5"}},
        {"past the last id", {{"id[gt]", "5"}}, {}},
        {"a bare id matches the IRI's last segment", {{"zone", "1"}}, {"3", "1", "5"}},
        {"a full IRI matches only itself", {{"zone", "/api/zones/12"}}, {"2", "4"}},
        {"list membership", {{"zone[]", "12"}, {"zone[]", "99"}}, {"2", "4"}},
        {"booleans", {{"active", "false"}}, {"4"}},
        {"a relation is followed to its resource", {{"owner.name", "Ann"}}, {"3", "1", "5"}},
        {"any element of a list", {{"tags", "b"}}, {"5"}},
        {"view and paging names do not filter",
         {{"groups[]", "item:read"}, {"now", "2026-05-02 14:03:07.123456"}, {"partial", "false"}},
         {"3", "1", "5", "2", "4"}},
        {"an absent property matches nothing", {{"gate", "1"}}, {}},
    };
    for (const Case& c : cases) {
        const Json answer = list(c.query);
        EXPECT_EQ(bareIds(answer), c.ids) << c.name;
    }
}

TEST_F(ListRulesTest, CountsWithLimitZeroAndLeavesThemOutOfPartialPages) {
    // Limit zero asks for the count alone. The total is taken after the filter and before the
    // paging: items 3, 1 and 5 are in zone 1, so it is 3 although no member is returned.
    const Json count = list({{"limit", "0"}, {"zone", "1"}});
    EXPECT_TRUE(count["hydra:member"].empty());
    EXPECT_EQ(count["hydra:totalItems"], 3);

    EXPECT_EQ(list({{"limit", "2"}})["hydra:totalItems"], 5) << "a full page counts every match";
    // A partial page drops the total but not the paging: the members are still the first two of
    // the listed order.
    const Json partial = list({{"limit", "2"}, {"partial", "true"}});
    EXPECT_FALSE(partial.contains("hydra:totalItems"));
    EXPECT_EQ(bareIds(partial), (std::vector<std::string>{"3", "1"}));

    // An unreadable date is refused while the query is parsed, before a collection is looked at,
    // so a mistyped bound cannot pass for a filter that matches nothing.
    EXPECT_THROW(ListQuery::parse({{"updatedAt[after]", "yesterday"}}), std::invalid_argument);
}

TEST_F(ListRulesTest, AGrowingCollectionIsServedWhole) {
    // This request comes before the collection grows on purpose. If the answers relied on
    // something remembered from it, ids 39 and 40 would be missing below.
    EXPECT_EQ(bareIds(list({{"id[gt]", "4"}})), std::vector<std::string>{"5"});
    for (int id = 6; id <= 40; ++id) {
        collections["/api/items"].push_back(Json{{"@id", "/api/items/" + std::to_string(id)}});
    }
    EXPECT_EQ(bareIds(list({{"id[gt]", "38"}})), (std::vector<std::string>{"39", "40"}));
    // Addresses are compared, not contents: resolve must hand out the record inside the collection
    // itself, including one added after an earlier request.
    EXPECT_EQ(lists.resolve("/api/items/40"), &collections["/api/items"].back());
}

// The criteria of the download screen over a generated venue.
class VenueListsTest : public ::testing::Test {
protected:
    static const GeneratedVenue& venue() {
        // Generated on first use and then shared read-only by the fixtures of this process. The
        // fixed seed gives the same 400 tickets on each run.
        static const GeneratedVenue generated = generateVenue({.seed = 7, .tickets = 400});
        return generated;
    }

    // Collects full IRIs into a set, so only the selection is compared; order and repeated members
    // of an answer go unnoticed here, unlike with bareIds.
    std::set<std::string> ids(const QString& endpoint, const Query& query) {
        const Json answer = Json::parse(lists.answer(endpoint, ListQuery::parse(query)));
        std::set<std::string> found;
        for (const Json& item : answer.at("hydra:member")) {
            found.insert(item.at("@id").get<std::string>());
        }
        return found;
    }
    // Builds the expected set straight from the generated records with a plain predicate. It
    // bypasses the query rules, so an error in them cannot appear on both sides of a comparison.
    template <class Keep> std::set<std::string> idsWhere(const QString& endpoint, Keep keep) {
        std::set<std::string> found;
        for (const Json& item : venue().records(endpoint)) {
            if (keep(item)) {
                found.insert(item.at("@id").get<std::string>());
            }
        }
        return found;
    }

    ListResponder lists{venue().collections};
    const std::string externalEvent = "/api/events/3";
};

TEST_F(VenueListsTest, TheDownloadCriteriaSelectTheZonesRecords) {
    // bareIdOf takes a record, so the zone's IRI is wrapped in one that has nothing but an @id.
    const QString zone = QString::fromStdString(bareIdOf(Json{{"@id", venue().mainZone}}));
    const auto eventOfTicket = [](const Json& ticket) {
        return ticket["show"]["event"]["id"].get<std::string>();
    };

    // The limit lies above the 400 generated tickets, so one page can hold all matches. The zone
    // is reached through the ticket's show, its event and that event's list of zone events.
    const auto tickets = ids(venue_endpoint::tickets, {{"limit", "1000"},
                                                       {"show.event.zoneEvents.zone", zone},
                                                       {"show.event.zoneEvents.isExternalCheck", "false"}});
    EXPECT_EQ(tickets, idsWhere(venue_endpoint::tickets,
                                [&](const Json& t) { return eventOfTicket(t) != externalEvent; }));
    // Without this the equality above would also hold if no ticket belonged to the externally
    // checked event, and would prove nothing about the isExternalCheck filter.
    EXPECT_LT(tickets.size(), venue().records(venue_endpoint::tickets).size())
        << "externally checked left out";

    // Repeated show[] values are alternatives: a ticket of show 1 or of show 2 matches.
    const auto ofShows = ids(venue_endpoint::tickets, {{"limit", "1000"}, {"show[]", "1"}, {"show[]", "2"}});
    EXPECT_EQ(ofShows, idsWhere(venue_endpoint::tickets, [](const Json& t) {
                  return t["showIri"] == "/api/catalog/shows/1" || t["showIri"] == "/api/catalog/shows/2";
              }));

    const auto stamps = ids(venue_endpoint::stamps, {{"limit", "1000"},
                                                     {"zoneRule.zoneEvent.zone", zone},
                                                     {"zoneRule.zoneEvent.isExternalCheck", "false"},
                                                     {"ticket.show.event[]", "1"}});
    // Guards the comparison below, which two empty sets would satisfy.
    EXPECT_FALSE(stamps.empty());
    // A stamp names its ticket by IRI, and ticket n is looked up at index n - 1, so ticket 7 is
    // record 6. This depends on the generator listing tickets from 1 without gaps. The predicate
    // looks at the event alone, so the equality also needs event 1's stamps to belong to the main
    // zone's own checks.
    EXPECT_EQ(stamps, idsWhere(venue_endpoint::stamps, [&](const Json& stamp) {
                  const Json& ticket = venue()
                                           .records(venue_endpoint::tickets)
                                           .at(std::stoul(bareIdOf(Json{{"@id", stamp["ticket"]}})) - 1);
                  return eventOfTicket(ticket) == "/api/events/1";
              }));

    // The zone rules take the zone's full IRI, and a period over the shows of their event.
    const auto rules =
        ids(venue_endpoint::zoneRules, {{"zoneEvent.zone", QString::fromStdString(venue().mainZone)},
                                        {"zoneEvent.isExternalCheck", "false"},
                                        {"zoneEvent.event.shows.startAt[before]", "2026-06-06T23:59:59"},
                                        {"zoneEvent.event.shows.endAt[after]", "2026-06-05T00:00:00"}});
    // The two bounds together select an overlap: a show must start by the end of 6 June and end no
    // earlier than the start of 5 June.
    EXPECT_EQ(rules, idsWhere(venue_endpoint::zoneRules, [](const Json& rule) {
                  return rule["zoneEvent"] ==
                         "/api/zone_events/1"; // the first event's shows are on 5 and 6 June
              }));

    // Read together with the next line: the main zone selects all gate prices and zone 2 none, so
    // the filter is neither ignored nor too strict.
    EXPECT_EQ(ids(venue_endpoint::gatePrices, {{"zone[]", zone}}).size(),
              venue().records(venue_endpoint::gatePrices).size());
    EXPECT_TRUE(ids(venue_endpoint::gatePrices, {{"zone[]", "2"}}).empty());
    EXPECT_EQ(ids(venue_endpoint::surveys, {{"id[]", "2"}}), std::set<std::string>{"/api/surveys/2"});
    EXPECT_EQ(ids(venue_endpoint::events, {{"zoneEvents.zone", QString::fromStdString(venue().otherZone)},
                                           {"shows.startAt[before]", "2026-06-08T23:59:59"},
                                           {"shows.endAt[after]", "2026-06-07T00:00:00"}}),
              (std::set<std::string>{"/api/events/2"}));
}

TEST(VenueGenerator, IsDeterministicAndReadsAsTheDomainRecords) {
    const GeneratedVenue venue = generateVenue({.seed = 11, .tickets = 300});
    // Equal seeds must give equal collections throughout; for a different seed it is enough that
    // the tickets differ.
    EXPECT_EQ(generateVenue({.seed = 11, .tickets = 300}).collections, venue.collections);
    EXPECT_NE(generateVenue({.seed = 12, .tickets = 300}).records(venue_endpoint::tickets),
              venue.records(venue_endpoint::tickets));

    // Runs a domain reader over each record of one collection and returns how many there were.
    // Callers check that number because an empty collection would pass without a single read. A
    // record that throws is printed and the loop goes on, so one run reports all bad records.
    const auto readsAll = [&](const QString& endpoint, auto read) {
        for (const Json& record : venue.records(endpoint)) {
            EXPECT_NO_THROW(read(record)) << endpoint.toStdString() << " " << record.dump();
        }
        return venue.records(endpoint).size();
    };
    EXPECT_EQ(readsAll(venue_endpoint::tickets, Ticket::fromJson), 300u);
    EXPECT_GT(readsAll(venue_endpoint::stamps, BarcodeAudit::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::zoneRules, ZoneRule::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::zoneEvents, ZoneEvent::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::events, Event::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::shows, Show::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::prices, Price::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::zonePrices, ZonePrice::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::gates, Gate::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::gatePrices, GatePrice::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::surveys, Survey::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::partners, Partner::fromJson), 0u);
    EXPECT_GT(readsAll(venue_endpoint::zones, Zone::fromJson), 0u);

    // Every ticket has one or two barcodes, no value twice; ids ascend for the id cursor.
    std::set<std::string> values;
    std::size_t barcodes = 0;
    // Starting from 0 also requires the first ticket number to be at least 1.
    std::int64_t previous = 0;
    for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
        const auto own = barcodeValues(ticket);
        EXPECT_TRUE(own.size() == 1 || own.size() == 2);
        barcodes += own.size();
        values.insert(own.begin(), own.end());
        EXPECT_GT(bareNumberOf(ticket), previous);
        previous = bareNumberOf(ticket);
    }
    // The set drops repeats, so the sizes agree only if no value occurs twice, be it within a
    // ticket or across tickets: tickets with 2, 1 and 2 values give 5, and one repeat would leave
    // 4 in the set.
    EXPECT_EQ(values.size(), barcodes);
    EXPECT_GT(barcodes, 300u) << "some tickets were reprinted";
}

} // namespace
} // namespace quorvel::test
