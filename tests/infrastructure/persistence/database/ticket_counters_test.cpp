/*
 * Checks the ticket counts of the database against ten small tickets, chosen so that each counting
 * rule changes some total. The fixture writes prices, exclusions, tickets, seats and stamps before
 * each test, and the tests then only read. Both go through totalItemsTickets, whose criteria
 * choose the count by "type" and narrow it by "countWithRefunded" and "gate". An unknown type
 * counts zero, while a known one without the arguments it needs throws.
 */
#include "database_test_fixture.h"

namespace quorvel {
namespace {

class TicketCountersTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        put(database.prices(), {{{"id", "P"}}, {{"id", "PZ"}}, {{"id", "PG1"}}});
        put(database.zonePrices(), {{{"price", "PZ"}, {"type", 1}}});
        put(database.gatePrices(), {{{"gate", "G1"}, {"price", "PG1"}, {"type", 1}}});
        struct T {
            std::string id;
            int status;
            bool refunded;
            // One seat row is written for each entry, so T1 gets three rows. A count that joined
            // the seats without reducing them to tickets would count T1 three times.
            std::vector<std::string> seatPrices;
        };
        const std::vector<T> tickets = {
            {"T1", 0, false, {"P", "P", "P"}}, // three seats of one price: counts once
            {"T2", 1, false, {"P"}},           // not valid by status
            {"T3", 0, false, {""}},            // seat without price
            {"T3b", 0, false, {"missing"}},    // price not stored
            {"T4", 0, false, {"PZ", "P"}},     // one seat still counts
            {"T5", 0, false, {"PZ", "PZ"}},    // every seat excluded by the zone
            {"T6", 0, true, {"P"}},            // refunded by insurance
            {"T7", 0, false, {"PG1"}},         // price excluded at gate G1
            {"T8", 0, false, {"P"}},
            {"T9", 0, false, {"P"}},
        };
        // Runs on across all the tickets so that no seat id comes twice: T1 takes seat1 to seat3,
        // T2 takes seat4.
        int seat = 0;
        for (const auto& t : tickets) {
            put(database.tickets(), {{{"id", t.id},
                                      {"show", "S"},
                                      {"status", t.status},
                                      {"purchasedAt", 0},
                                      {"isInsuranceRefund", t.refunded}}});
            for (const auto& price : t.seatPrices) {
                put(database.seats(),
                    {{{"id", "seat" + std::to_string(++seat)}, {"ticket", t.id}, {"price", price}}});
            }
        }
        // T1, T6, T7 and T9 make the scanned count of 4, and 3 without the refunded T6. T2 is
        // stamped but not valid, and the stamp of T8 is cancelled. At G1 only T1 is left, because
        // the price of T7 is excluded there; G2 has T6 and T9.
        put(database.barcodeAudits(), {
                                          test::stampRow("a1", "T1", 1, 0, "G1"),
                                          test::stampRow("a2", "T2", 1, 0, "G1"),
                                          test::stampRow("a4", "T4", 4, 0, "G1"),  // marked down
                                          test::stampRow("a4b", "T4", 9, 0, "G1"), // already passed
                                          test::stampRow("a6", "T6", 6, 0, "G2"),
                                          test::stampRow("a7", "T7", 2, 0, "G1"),
                                          test::stampRow("a8", "T8", 3, 0, "G1", "a-cancelled"),
                                          test::stampRow("a9", "T9", 6, 1, "G2"),
                                      });
    }
};

TEST_F(TicketCountersTest, EachCountFollowsItsRules) {
    struct Case {
        Json criteria;
        std::int64_t expected;
    };
    // The six valid tickets are T1, T4, T6, T7, T8 and T9; leaving out the refunded T6 gives 5. G1
    // also loses T7, hence 5 and 4, while no price is excluded at G2, which keeps 6 and 5.
    const std::vector<Case> cases = {
        {{{"type", "total"}}, 10},
        {{{"type", "valid"}, {"countWithRefunded", true}}, 6},
        {{{"type", "valid"}, {"countWithRefunded", false}}, 5},
        {{{"type", "validOnGate"}, {"countWithRefunded", true}, {"gate", "G1"}}, 5},
        {{{"type", "validOnGate"}, {"countWithRefunded", false}, {"gate", "G1"}}, 4},
        {{{"type", "validOnGate"}, {"countWithRefunded", true}, {"gate", "G2"}}, 6},
        {{{"type", "validOnGate"}, {"countWithRefunded", false}, {"gate", "G2"}}, 5},
        {{{"type", "scanned"}, {"countWithRefunded", true}}, 4},
        {{{"type", "scanned"}, {"countWithRefunded", false}}, 3},
        {{{"type", "scannedOnGate"}, {"countWithRefunded", true}, {"gate", "G1"}}, 1},
        {{{"type", "scannedOnGate"}, {"countWithRefunded", false}, {"gate", "G1"}}, 1},
        {{{"type", "scannedOnGate"}, {"countWithRefunded", true}, {"gate", "G2"}}, 2},
        {{{"type", "scannedOnGate"}, {"countWithRefunded", false}, {"gate", "G2"}}, 1},
        {{{"type", "other"}, {"countWithRefunded", true}}, 0},
        {Json::object(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(database.totalItemsTickets(c.criteria), c.expected) << c.criteria.dump();
    }
    // Criteria that are absent count zero, as an empty object does; they don't fall back to the
    // total.
    EXPECT_EQ(database.totalItemsTickets(std::nullopt), 0);
}

TEST_F(TicketCountersTest, ACountWithoutItsArgumentsFails) {
    EXPECT_THROW(database.totalItemsTickets(Json{{"type", "valid"}}), std::invalid_argument);
    // The flag must be a real boolean: the number 1 is refused, not read as true.
    EXPECT_THROW(database.totalItemsTickets(Json{{"type", "valid"}, {"countWithRefunded", 1}}),
                 std::invalid_argument);
    EXPECT_THROW(database.totalItemsTickets(Json{{"type", "validOnGate"}, {"countWithRefunded", true}}),
                 std::invalid_argument);
    // The gate must be a string, so a number fails just as a gate left out does above.
    EXPECT_THROW(
        database.totalItemsTickets(Json{{"type", "scannedOnGate"}, {"countWithRefunded", true}, {"gate", 7}}),
        std::invalid_argument);
}

} // namespace
} // namespace quorvel
