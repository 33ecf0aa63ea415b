/*
 * Checks the bulk delete operations of the database: which tables they empty, which rows they
 * spare and how they report a failure. The fixture fills the tables with rows that refer to one
 * another, and the tests compare row counts before and after an operation. A savepoint restores
 * the fixture between operations, and SQL triggers that abort a delete stand in for a failing
 * table.
 */
#include "database_test_fixture.h"

namespace quorvel {
namespace {

class BulkDeletesTest : public test::DatabaseTest {
protected:
    // A table without a row here would count zero before and after, and a wrong delete of it would
    // pass unnoticed. A new table therefore needs a row as well.
    void SetUp() override {
        DatabaseTest::SetUp();
        put(database.tickets(), {{{"id", "T1"}, {"show", "S"}, {"status", 0}, {"purchasedAt", 0}}});
        put(database.barcodes(),
            {{{"id", "b1"}, {"ticket", "T1"}, {"type", 1}, {"createdAt", 0}, {"status", 1}}});
        put(database.seats(), {{{"id", "s1"}, {"ticket", "T1"}, {"price", "P"}}});
        put(database.changeEvents(), {{{"id", "c1"}, {"ticket", "T1"}, {"type", 1}, {"createdAt", 0}}});
        put(database.users(), {{{"id", "u1"}, {"type", 0}, {"ticket", "T1"}}});
        put(database.shows(), {{{"id", "S"}, {"startAt", 0}, {"endAt", 0}, {"status", 1}}});
        put(database.events(), {{{"id", "E"}}});
        put(database.prices(), {{{"id", "P"}}});
        put(database.partners(), {{{"id", "PA"}}});
        put(database.devices(), {{{"id", "d1"}}});
        put(database.surveys(), {{{"id", "SV"}, {"multiSelect", false}}});
        put(database.surveyOptions(), {{{"id", "SO"}, {"surveyId", "SV"}}});
        put(database.gates(), {{{"id", "G"}}});
        put(database.gatePrices(), {{{"gate", "G"}, {"price", "P"}, {"type", 1}}});
        put(database.zonePrices(), {{{"price", "P"}, {"type", 1}}});
        put(database.zoneRules(), {test::zoneRuleRow("R")});
        put(database.zoneEvents(),
            {{{"id", "ZE"}, {"zone", "Z"}, {"eventIri", "E"}, {"zoneRulesIri", {"R"}}}});
        std::vector<Json> stamps;
        // One stamp for each status from 0 to 4, with the status in its id, so the ids left after
        // a delete tell which statuses were spared.
        for (int status = 0; status <= 4; ++status) {
            stamps.push_back(test::stampRow("a" + std::to_string(status), "T1", 1, status));
        }
        put(database.barcodeAudits(), stamps);
    }

    // Walks the database's own table list, so a table added there is compared without a change to
    // this test.
    std::map<std::string, std::int64_t> counts() {
        std::map<std::string, std::int64_t> all;
        for (const auto& table : database.allTables()) {
            all[table.sqlName()] = rowCount(table.sqlName());
        }
        return all;
    }
};

TEST_F(BulkDeletesTest, EachOperationEmptiesItsTablesAndNoOther) {
    struct Case {
        std::string name;
        void (MyDatabase::*operation)();
        std::vector<std::string> emptied;
    };
    // Deleting tickets takes four dependent tables along but not the stamps, as barcode_audits is
    // absent from its list. Deleting gates also takes their prices, while deleting gate prices
    // leaves the gates.
    const std::vector<Case> cases = {
        {"tickets",
         &MyDatabase::deleteAllTickets,
         {"barcodes", "seats", "ticket_change_events", "tickets", "users"}},
        {"events", &MyDatabase::deleteAllEvents, {"events"}},
        {"prices", &MyDatabase::deleteAllPrices, {"prices"}},
        {"shows", &MyDatabase::deleteAllShows, {"shows"}},
        {"surveys", &MyDatabase::deleteAllSurveys, {"survey_options", "surveys"}},
        {"gate prices", &MyDatabase::deleteAllGatePrices, {"scan_gate_price"}},
        {"gates", &MyDatabase::deleteAllGates, {"scan_gate_price", "scan_gate"}},
        {"zone prices", &MyDatabase::deleteAllZonePrices, {"scan_zone_price"}},
        {"zone events", &MyDatabase::deleteAllZoneEvents, {"zone_events"}},
        {"zone rules", &MyDatabase::deleteAllZoneRules, {"zone_rules"}},
    };
    database.connection().exec("SAVEPOINT fixture");
    const auto before = counts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (database.*c.operation)();
        auto expected = before;
        for (const auto& table : c.emptied) {
            // A misspelt table name would add a key that counts() lacks, so the comparison would
            // fail.
            expected[table] = 0;
        }
        EXPECT_EQ(counts(), expected);
        // ROLLBACK TO undoes the deletes but keeps the savepoint open, so the next case can return
        // to it; RELEASE ends it after the loop.
        database.connection().exec("ROLLBACK TO fixture");
    }
    database.connection().exec("RELEASE fixture");
}

TEST_F(BulkDeletesTest, StampsWaitingForUploadOutliveTheDeleteOfStamps) {
    EXPECT_EQ(database.countBarcodeAuditsWaitingForUpload(), 2);
    database.deleteAllBarcodeAudits();
    std::vector<std::string> left;
    for (const auto& row : database.selectAll(database.barcodeAudits())) {
        left.push_back(*row.text("id"));
    }
    std::sort(left.begin(), left.end());
    // The stamps with status 0 and 3 are those waiting for upload; 1, 2 and 4 go.
    EXPECT_EQ(left, (std::vector<std::string>{"a0", "a3"}));
    EXPECT_EQ(database.countBarcodeAuditsWaitingForUpload(), 2);
    EXPECT_EQ(rowCount("devices"), 1);
}

TEST_F(BulkDeletesTest, AFailingTableIsLoggedTheNextOnesStillGoAndTheCallerIsTold) {
    // ABORT fails the delete on seats and undoes that statement alone, so what was deleted from
    // other tables stays deleted.
    database.connection().exec("CREATE TRIGGER keep_seats BEFORE DELETE ON seats "
                               "BEGIN SELECT RAISE(ABORT, 'seats are kept'); END");
    try {
        database.deleteAllTickets();
        ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("seats"), std::string::npos) << error.what();
    }
    // Seats keep their row, yet the other tables checked here are empty: the exception reaches the
    // caller after the remaining tables were handled.
    EXPECT_EQ(rowCount("barcodes"), 0);
    EXPECT_EQ(rowCount("seats"), 1);
    EXPECT_EQ(rowCount("tickets"), 0);
    EXPECT_EQ(rowCount("users"), 0);
    ASSERT_EQ(errors->lines.size(), 1U);
    EXPECT_NE(errors->lines[0].find("seats"), std::string::npos) << errors->lines[0];

    // The trigger runs for a row about to be deleted. The fixture has three such stamps, so the
    // delete does fail.
    database.connection().exec("CREATE TRIGGER keep_sent_stamps BEFORE DELETE ON barcode_audits "
                               "BEGIN SELECT RAISE(ABORT, 'stamps are kept'); END");
    EXPECT_THROW(database.deleteAllBarcodeAudits(), std::runtime_error);
}

} // namespace
} // namespace quorvel
