/*
 * Checks what the catalogue queries rebuild from table rows: shows, events, surveys, prices and
 * gates with their nested records. Most tests put raw rows into the tables and read them back
 * through the find and count methods, which also covers rows with missing or undecodable columns.
 * Two tests go the other way and write model objects in batches, to see what a second write keeps
 * and that one bad record stops its whole batch. Lookups by id give an empty result for an unknown
 * id.
 */
#include "database_test_fixture.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"

namespace quorvel {
namespace {

// Start and end in milliseconds since the epoch, 10,000 seconds apart. They are shared so that a
// show row need name just the columns its test is about.
const Json showTimes = {{"startAt", 1'780'000'000'000}, {"endAt", 1'780'010'000'000}, {"status", 1}};

// The extra columns are merged last, so they win over the shared defaults.
Json showRow(const std::string& id, Json extra = Json::object()) {
    Json row = showTimes;
    row["id"] = id;
    row.update(extra);
    return row;
}

// Works for any list whose records have a text id, and keeps the list's order, so the comparisons
// check the sorting as well.
std::vector<std::string> idsOf(const auto& list) {
    std::vector<std::string> ids;
    for (const auto& record : list) {
        ids.push_back(record.id);
    }
    return ids;
}

class CatalogueQueriesTest : public test::DatabaseTest {};

TEST_F(CatalogueQueriesTest, AShowIsRebuiltFromTheNamesItsRowKeeps) {
    put(database.shows(), {showRow("S1", {{"eventId", "E1"},
                                          {"eventName", "Fair"},
                                          {"showName", "Opening"},
                                          {"venueName", "Arena"},
                                          {"venueTown", "Lyon"},
                                          {"promoterName", "Live"}}),
                           showRow("S2")});

    const auto listed = database.findShows();
    ASSERT_EQ(idsOf(listed), (std::vector<std::string>{"S1", "S2"}));
    const auto byId = database.findShowById("S1");
    ASSERT_TRUE(byId);
    // The list and the lookup by id must agree on these fields, so both results go through the
    // same checks.
    for (const Show* show : {&listed[0], &*byId}) {
        EXPECT_EQ(show->event->id, "E1");
        EXPECT_EQ(show->event->name, "Fair");
        EXPECT_EQ(show->name, "Opening");
        // The row keeps the venue's and the promoter's name but no id for them, so their ids read
        // back as empty text.
        EXPECT_EQ(show->venue->id, "");
        EXPECT_EQ(show->venue->name, "Arena");
        EXPECT_EQ(show->promoter->toJson(), (Json{{"id", ""}, {"name", "Live"}}));
        // Compares instants, so the zone in which the value is held does not matter.
        EXPECT_TRUE(show->startAt->isAtSameMomentAs(DateTime::fromMillis(1'780'000'000'000)));
    }
    // Only the list gives the venue's town.
    EXPECT_EQ(listed[0].venue->town, "Lyon");
    EXPECT_EQ(byId->venue->town, std::nullopt);

    // A show stored without event reads back from both with the empty text as its event id.
    const auto withoutEvent = database.findShowById("S2");
    ASSERT_TRUE(withoutEvent);
    for (const Show* show : {&listed[1], &*withoutEvent}) {
        EXPECT_EQ(show->event->id, "");
        EXPECT_EQ(show->event->name, std::nullopt);
    }
    EXPECT_FALSE(database.findShowById("S3"));
}

TEST_F(CatalogueQueriesTest, EventStatisticsThatCannotBeDecodedAreLeftOut) {
    // Four kinds of statistics: empty text, broken JSON, a valid object and no value at all. The
    // event itself must be returned in all four cases.
    put(database.events(), {{{"id", "E1"}, {"stats", ""}},
                            {{"id", "E2"}, {"stats", "{not json"}},
                            {{"id", "E3"}, {"stats", R"({"ticketNumber": 5})"}},
                            {{"id", "E4"}, {"name", "No stats"}}});
    const auto events = database.findEvents();
    ASSERT_EQ(idsOf(events), (std::vector<std::string>{"E1", "E2", "E3", "E4"}));
    EXPECT_FALSE(events[0].stats);
    EXPECT_FALSE(events[1].stats);
    ASSERT_TRUE(events[2].stats);
    EXPECT_EQ(events[2].stats->ticketNumber, 5);
    EXPECT_FALSE(events[3].stats);
    // The lookup by id has to put up with broken statistics as the list does.
    EXPECT_EQ(database.findEventById("E2")->id, "E2");
    EXPECT_FALSE(database.findEventById("E9"));
}

TEST_F(CatalogueQueriesTest, ASurveyComesWithItsOptionsAndTheirConfig) {
    put(database.surveys(), {{{"id", "SV"}, {"title", "Origin"}, {"multiSelect", true}},
                             {{"id", "EMPTY"}, {"multiSelect", false}}});
    // O3 belongs to a survey that has no row, which shows that options are matched by survey id
    // and do not create a survey.
    put(database.surveyOptions(), {{{"id", "O1"},
                                    {"surveyId", "SV"},
                                    {"value", "Radio"},
                                    {"textColor", "#fff"},
                                    {"backgroundColor", "#000"},
                                    {"borderColor", "#111"},
                                    {"fontSize", 12},
                                    {"fontWeight", "bold"}},
                                   {{"id", "O2"}, {"surveyId", "SV"}, {"value", "Press"}},
                                   {{"id", "O3"}, {"surveyId", "GONE"}, {"value", "Orphan"}}});

    const auto survey = database.findSurveyById("SV");
    ASSERT_TRUE(survey);
    EXPECT_TRUE(survey->multiSelect);
    ASSERT_EQ(survey->surveyOptions.size(), 2U);
    // Check the order too, because the config checks below go by position.
    EXPECT_EQ(survey->surveyOptions[0]->id, "O1");
    EXPECT_EQ(survey->surveyOptions[1]->id, "O2");
    EXPECT_EQ(survey->surveyOptions[0]->config->toJson(), (Json{{"textColor", "#fff"},
                                                                {"backgroundColor", "#000"},
                                                                {"borderColor", "#111"},
                                                                {"fontSize", 12},
                                                                {"fontWeight", "bold"}}));
    // An option without config has one whose five values are null.
    EXPECT_EQ(survey->surveyOptions[1]->config->toJson(), (Json{{"textColor", nullptr},
                                                                {"backgroundColor", nullptr},
                                                                {"borderColor", nullptr},
                                                                {"fontSize", nullptr},
                                                                {"fontWeight", nullptr}}));
    // A survey without options is still found, with an empty list.
    EXPECT_TRUE(database.findSurveyById("EMPTY")->surveyOptions.empty());
    // Options alone make no survey.
    EXPECT_FALSE(database.findSurveyById("GONE"));
}

TEST_F(CatalogueQueriesTest, ASurveyWrittenWithFewerOptionsKeepsTheDroppedOnes) {
    // The options carry no survey id of their own here; the write has to fill it in from the
    // survey around them.
    auto survey = Survey::fromJson(Json{
        {"id", "SV"},
        {"multiSelect", false},
        {"surveyOptions", {Json{{"id", "O1"}, {"value", "Radio"}}, Json{{"id", "O2"}, {"value", "Press"}}}}});
    database.insertOrUpdateAllSurveys({survey});
    // The helper takes the text after FROM, so a condition can follow the table name. Both options
    // lack a config, hence two rows without a background colour.
    EXPECT_EQ(rowCount("survey_options WHERE background_color IS NULL AND survey_id = 'SV'"), 2);

    // O2 leaves the object while O1 changes its value. The second write updates O1 and deletes
    // nothing, so O2 comes back with its old value "Press".
    survey.surveyOptions.pop_back();
    survey.surveyOptions[0]->value = "Radio 2";
    database.insertOrUpdateAllSurveys({survey});
    const auto back = database.findSurveyById("SV");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->surveyOptions.size(), 2U);
    EXPECT_EQ(back->surveyOptions[0]->value, "Radio 2");
    EXPECT_EQ(back->surveyOptions[1]->value, "Press");
}

TEST_F(CatalogueQueriesTest, ARecordThatCannotBecomeARowFailsItsWholeBatch) {
    const Show good = Show::fromJson(Json{
        {"id", "S1"}, {"startAt", "2026-07-01T18:00:00Z"}, {"endAt", "2026-07-01T20:00:00Z"}, {"status", 1}});
    // A valid show comes first in the batch. If rows were written one by one, S1 would remain in
    // the table after S2 failed.
    Show withoutStatus = good;
    withoutStatus.id = "S2";
    withoutStatus.status.reset();
    EXPECT_THROW(database.insertOrUpdateAllShows({good, withoutStatus}), std::exception);
    EXPECT_EQ(rowCount("shows"), 0);

    const auto price = [](const std::string& id, const std::string& currency) {
        return Price::fromJson(Json{{"id", id}, {"currencyCode", currency}});
    };
    try {
        // "EURO" has four letters where three are allowed. P1 is valid, yet it must not be stored
        // either.
        database.insertOrUpdateAllPrices({price("P1", "EUR"), price("P2", "EURO")});
        ADD_FAILURE() << "a currency code of four letters was written";
    } catch (const db::DataVerificationError& error) {
        // Just the end of the message is compared, which names the column and the broken limit.
        EXPECT_TRUE(
            std::string(error.what()).ends_with("\u2022 currencyCode: Must at most be 3 characters long.\n"));
    }
    EXPECT_EQ(rowCount("prices"), 0);

    // The gate is set and the price is not, so the price alone is what prevents the row.
    GatePrice withoutPrice;
    withoutPrice.gate = "G1";
    EXPECT_THROW(database.insertOrUpdateAllGatePrices({withoutPrice}), std::exception);
    ZoneEvent withoutEvent;
    withoutEvent.id = "ZE1";
    EXPECT_THROW(database.insertOrUpdateAllZoneEvents({withoutEvent}), std::invalid_argument);
    // Counts cannot be negative, so a sum of zero means that both tables are empty.
    EXPECT_EQ(rowCount("scan_gate_price") + rowCount("zone_events"), 0);

    EXPECT_THROW(database.findAccessRights(), std::logic_error);
}

class PriceAndGateQueriesTest : public test::DatabaseTest {
protected:
    // The links are uneven on purpose of the cases below: G1 has two prices, G2 has one and G3
    // none, and P2 alone is a zone price.
    void SetUp() override {
        DatabaseTest::SetUp();
        put(database.prices(), {{{"id", "P1"}, {"name", "Adult"}, {"surveyId", "SV"}}, {{"id", "P2"}}});
        put(database.zonePrices(), {{{"price", "P2"}, {"type", 1}}});
        put(database.gates(), {{{"id", "G1"}, {"name", "North"}}, {{"id", "G2"}}, {{"id", "G3"}}});
        put(database.gatePrices(), {{{"gate", "G1"}, {"price", "P1"}, {"type", 1}},
                                    {{"gate", "G1"}, {"price", "P2"}, {"type", 2}},
                                    {{"gate", "G2"}, {"price", "P2"}, {"type", 1}}});
    }
};

// No survey row is stored in this test. The stub is made from the survey id in the price row, so
// its multiSelect is false and its options are empty whatever the real survey holds. P2 has no
// survey id and gets no stub.
TEST_F(PriceAndGateQueriesTest, PricesComeWithAStubOfTheirSurvey) {
    const auto prices = database.findPrices();
    ASSERT_EQ(idsOf(prices), (std::vector<std::string>{"P1", "P2"}));
    ASSERT_TRUE(prices[0].survey);
    EXPECT_EQ(prices[0].survey->id, "SV");
    EXPECT_FALSE(prices[0].survey->multiSelect);
    EXPECT_TRUE(prices[0].survey->surveyOptions.empty());
    EXPECT_FALSE(prices[1].survey);
}

TEST_F(PriceAndGateQueriesTest, ZoneAndGatePricesAreFilteredByTheirCriteria) {
    struct Case {
        std::optional<Json> criteria;
        std::vector<std::string> zonePrices; // their price ids
        std::vector<std::string> gatePrices; // "gate/price"
    };
    // Zone prices look at price_id and ignore gate_id, so a gate alone still gives P2. Gate prices
    // combine both keys: G2 with P1 matches nothing. A null key counts as absent, and an empty
    // object gives the same as no criteria. A text containing quotes and OR is compared as one
    // whole value and matches no price.
    const std::vector<Case> cases = {
        {Json{{"price_id", "P2"}}, {"P2"}, {"G1/P2", "G2/P2"}},
        {Json{{"price_id", "P1"}}, {}, {"G1/P1"}},
        {Json{{"gate_id", "G1"}}, {"P2"}, {"G1/P1", "G1/P2"}},
        {Json{{"gate_id", "G2"}, {"price_id", "P2"}}, {"P2"}, {"G2/P2"}},
        {Json{{"gate_id", "G2"}, {"price_id", "P1"}}, {}, {}},
        {Json{{"gate_id", nullptr}, {"price_id", "P1"}}, {}, {"G1/P1"}},
        {Json{{"price_id", "P2' OR '1'='1"}}, {}, {}},
        {Json::object(), {"P2"}, {"G1/P1", "G1/P2", "G2/P2"}},
        {std::nullopt, {"P2"}, {"G1/P1", "G1/P2", "G2/P2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criteria ? c.criteria->dump() : "no criteria");
        std::vector<std::string> zonePrices, gatePrices;
        for (const auto& zonePrice : database.findZonePrices(c.criteria)) {
            zonePrices.push_back(zonePrice.price);
            EXPECT_FALSE(zonePrice.id);
        }
        for (const auto& gatePrice : database.findGatePrices(c.criteria)) {
            gatePrices.push_back(*gatePrice.gate + "/" + gatePrice.price->id);
            // These lists fill in the keys of a link and no more: no id of its own, and a price
            // without its name although P1 has one in the table.
            EXPECT_FALSE(gatePrice.id);
            EXPECT_FALSE(gatePrice.price->name);
        }
        // Order is not checked for gate prices. Zone prices need no sorting, as there is at most
        // one.
        std::sort(gatePrices.begin(), gatePrices.end());
        EXPECT_EQ(zonePrices, c.zonePrices);
        EXPECT_EQ(gatePrices, c.gatePrices);
    }
}

TEST_F(PriceAndGateQueriesTest, GatesComeWithTheirGatePrices) {
    const auto gates = database.findGates();
    ASSERT_EQ(idsOf(gates), (std::vector<std::string>{"G1", "G2", "G3"}));
    EXPECT_EQ(gates[0].name, "North");
    // The rows do not set this column, so the gate is active by default.
    EXPECT_EQ(gates[0].active, true);
    ASSERT_EQ(gates[0].gatePrices->size(), 2U);
    EXPECT_EQ((*gates[0].gatePrices)[1]->type, 2);
    EXPECT_EQ(gates[1].gatePrices->size(), 1U);
    // A gate without prices has an empty list, not a missing one; the ASSERT guards the access
    // below.
    ASSERT_TRUE(gates[2].gatePrices);
    EXPECT_TRUE(gates[2].gatePrices->empty());
    // With 1 for both arguments the result is the second gate alone, so one gate is skipped and
    // one returned.
    EXPECT_EQ(idsOf(database.findGates(1, 1)), (std::vector<std::string>{"G2"}));
}

TEST_F(PriceAndGateQueriesTest, GatesAndGatePricesAreCountedByType) {
    EXPECT_EQ(database.totalItemsGates(), 3);
    struct Case {
        Json criteria;
        std::int64_t expected;
    };
    // The type chooses the count and the key it reads. "byPrice" ignores a gate_id next to it, so
    // P2 with G2 still gives 2 and not 1. A missing or unknown type gives 0 and no error, even
    // when a gate is named.
    const std::vector<Case> cases = {
        {{{"type", "total"}}, 3},
        {{{"type", "byGate"}, {"gate_id", "G1"}}, 2},
        {{{"type", "byGate"}, {"gate_id", "G3"}}, 0},
        {{{"type", "byPrice"}, {"price_id", "P2"}}, 2},
        {{{"type", "byPrice"}, {"price_id", "P2"}, {"gate_id", "G2"}}, 2},
        {{{"gate_id", "G1"}}, 0},
        {{{"type", "other"}}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(database.totalItemsGatePrices(c.criteria), c.expected) << c.criteria.dump();
    }
    EXPECT_EQ(database.totalItemsGatePrices(std::nullopt), 0);
    // Once the type is known, its own key must be present and a text: a missing gate_id, the
    // number 1 as gate_id, and a gate_id where price_id is needed are refused instead of counted
    // as 0.
    for (const Json& missing : {Json{{"type", "byGate"}}, Json{{"type", "byGate"}, {"gate_id", 1}},
                                Json{{"type", "byPrice"}, {"gate_id", "G1"}}}) {
        EXPECT_THROW(database.totalItemsGatePrices(missing), std::invalid_argument) << missing.dump();
    }

    database.deleteAllGates();
    EXPECT_EQ(database.totalItemsGates(), 0);
}

} // namespace
} // namespace quorvel
