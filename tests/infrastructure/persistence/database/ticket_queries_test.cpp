/*
 * Exercises how tickets are written in pages and read back, as JSON and as records, against a real
 * database file. The fixture stores one full ticket, T1, with its prices, survey and exclusions,
 * and the tests add tickets of their own around it. A page is split over the tickets, barcodes,
 * seats, users, shows and change event tables, and a read joins those rows again and derives
 * proof, survey and exclusion values from the seats' prices. Other tests check that a failed page
 * leaves nothing behind, that writes reach the disk when asked, that scan queries use indexes, and
 * that both readers agree to the exact instant.
 */
#include "database_test_fixture.h"
#include "tests/support/run_task.h"

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/zone_rule.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace quorvel {
namespace {

// The same shape serves for owner and holder: the role comes from the key it is put under in the
// ticket, not from a field of the person.
Json person(const std::string& id, const std::string& first, const std::string& last,
            const std::string& email) {
    return Json{{"id", id}, {"firstname", first}, {"lastname", last}, {"email", email}};
}

// Two of the four seats can't be resolved, one by an unknown price and one by no price, so reads
// must give two. Barcode b1 has no update time and b2 has one, and only "sellTicket" of the two
// linked tickets is set, so both the present and the absent form of these fields are covered.
Json fullTicket() {
    return Json{
        {"id", "T1"},
        {"show", Json{{"id", "S1"},
                      {"event", Json{{"id", "E1"}, {"name", "Fair"}}},
                      {"venue", Json{{"id", "V1"}, {"name", "Arena"}, {"town", "Lyon"}}},
                      {"startAt", "2026-07-01T18:00:00.000Z"},
                      {"endAt", "2026-07-01T23:00:00.000Z"},
                      {"status", 1},
                      {"name", "Opening"}}},
        {"showIri", "S1"},
        {"partnerIri", "PA"},
        {"owner", person("U1", "Ann", "Roe", "ann@example.org")},
        {"holder", person("U2", "Bob", "Smith_x", "bob@example.org")},
        {"seats",
         {Json{{"id", "seat1"}, {"priceIri", "P1"}, {"row", "C"}}, Json{{"id", "seat2"}, {"priceIri", "P2"}},
          Json{{"id", "seat3"}, {"priceIri", "missing"}}, Json{{"id", "seat4"}}}},
        {"barcodes",
         {Json{{"id", "b1"},
               {"value", "QV-100"},
               {"type", 1},
               {"status", 0},
               {"createdAt", "2026-05-01T09:00:00.000Z"}},
          Json{{"id", "b2"},
               {"value", "QV-200"},
               {"type", 1},
               {"status", 1},
               {"createdAt", "2026-05-02T09:00:00.000Z"},
               {"updatedAt", "2026-05-03T09:00:00.000Z"}}}},
        {"changeEvents",
         {Json{{"id", "c1"}, {"type", 1}, {"oldValue", "x"}, {"createdAt", "2026-05-01T09:00:00.000Z"}},
          Json{{"id", "c2"}, {"type", 2}, {"createdAt", "2026-05-04T09:00:00.000Z"}}}},
        {"status", 0},
        {"purchasedAt", "2026-04-01T12:00:00.000Z"},
        {"subNumber", "A12"},
        {"sellTicket", "T0"}};
}

// The smallest ticket the tests write. It names show S1 by id only, which T1 has already stored,
// so reads still find a show for it. The owner key is left out when null, so that no user row is
// asked for.
Json plainTicket(const std::string& id, const std::string& subNumber, const Json& owner = Json()) {
    Json ticket{{"id", id},
                {"showIri", "S1"},
                {"status", 0},
                {"purchasedAt", "2026-04-01T12:00:00.000Z"},
                {"subNumber", subNumber}};
    if (!owner.is_null()) {
        ticket["owner"] = owner;
    }
    return ticket;
}

// Each test gets a fresh fixture, so tickets and triggers added by one test don't reach the next.
class TicketQueriesTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        put(database.partners(), {{{"id", "PA"}, {"name", "Box office"}}});
        // Both prices ask for a proof and point to survey SV, but P2 has no proof description and
        // no survey mode. T1 has a seat of each, which shows how gaps in one price are merged with
        // the values of the other.
        put(database.prices(),
            {{{"id", "P1"},
              {"name", "Adult"},
              {"isProofRequired", true},
              {"proofDescription", "ID card"},
              {"surveyId", "SV"},
              {"surveyMode", "blocking"}},
             {{"id", "P2"}, {"name", "Child"}, {"isProofRequired", true}, {"surveyId", "SV"}}});
        put(database.surveys(),
            {{{"id", "SV"}, {"title", "How did you hear of us?"}, {"multiSelect", false}}});
        put(database.surveyOptions(),
            {{{"id", "O1"}, {"surveyId", "SV"}, {"value", "Radio"}, {"textColor", "#fff"}}});
        // P2 is excluded by the zone and at both gates, P1 nowhere, so T1 mixes an admitted seat
        // with an excluded one.
        put(database.zonePrices(), {{{"price", "P2"}, {"type", 1}}});
        put(database.gatePrices(),
            {{{"gate", "G1"}, {"price", "P2"}, {"type", 1}}, {{"gate", "G2"}, {"price", "P2"}, {"type", 1}}});
        database.insertOrUpdateAllTicketsJson({fullTicket()});
    }
};

TEST_F(TicketQueriesTest, AFullTicketComesBackWithEveryPart) {
    const auto ticket = database.findTicketJsonById("T1");
    ASSERT_TRUE(ticket);
    const Json& t = *ticket;
    EXPECT_EQ(t["partner"], (Json{{"id", "PA"}, {"name", "Box office"}}));
    EXPECT_EQ(t["show"]["event"], (Json{{"id", "E1"}, {"name", "Fair"}}));
    // The comparison is exact: of the venue only the name survives the round trip, and the town
    // that was written is gone.
    EXPECT_EQ(t["show"]["venue"], (Json{{"id", ""}, {"name", "Arena"}}));
    EXPECT_EQ(t["show"]["name"], "Opening");
    // Times are written in UTC and come back as local time, so the expected text is built through
    // toLocal and holds in whatever zone the test runs.
    EXPECT_EQ(t["purchasedAt"], DateTime::parse("2026-04-01T12:00:00Z").toLocal().toIso8601String());
    // A linked ticket comes back as a stub with its id, whether or not that ticket is stored; T0
    // never is. Without a link the key is absent, not null.
    EXPECT_EQ(t["sellTicketObject"], (Json{{"id", "T0"}}));
    EXPECT_FALSE(t.contains("newTicketObject"));

    ASSERT_EQ(t["barcodes"].size(), 2U);
    EXPECT_EQ(t["barcodes"][0]["id"], "b2"); // newest id first
    EXPECT_EQ(t["barcodes"][0]["ticket"], (Json{{"id", "T1"}}));
    // Unlike the linked ticket, a missing update time keeps its key, with null as the value.
    EXPECT_EQ(t["barcodes"][1]["updatedAt"], nullptr);
    ASSERT_EQ(t["changeEvents"].size(), 2U);
    EXPECT_EQ(t["changeEvents"][0]["id"], "c2"); // newest first

    // The seat of an unknown price and the seat without price are left out.
    ASSERT_EQ(t["seats"].size(), 2U);
    EXPECT_EQ(t["seats"][0]["row"], "C");
    EXPECT_EQ(t["seats"][1]["row"], "");
    EXPECT_EQ(t["seats"][0]["price"]["survey"]["surveyOptions"][0]["config"]["textColor"], "#fff");
    // There is one survey zone per seat read back, even though both prices share survey SV. The
    // display order is the seat's position, and the mode is taken from each price, so the second
    // is empty.
    ASSERT_EQ(t["surveyZones"].size(), 2U);
    EXPECT_EQ(t["surveyZones"][1]["displayOrder"], 1);
    EXPECT_EQ(t["surveyZones"][0]["mode"], "blocking");
    EXPECT_EQ(t["surveyZones"][1]["mode"], "");
    EXPECT_EQ(t["isPriceProofRequired"], true);
    // Each price that asks for a proof adds its description, joined by a line break. P2 asks for
    // one but describes none, so "ID card" is followed by the break and an empty part.
    EXPECT_EQ(t["priceProofDescriptions"], "ID card\n");

    EXPECT_EQ(t["owner"]["lastname"], "Roe");
    EXPECT_FALSE(t["owner"].contains("type"));
    EXPECT_EQ(t["holder"]["firstname"], "Bob");
    // One excluded seat is enough to set this flag, although the seat of P1 is admitted.
    EXPECT_EQ(t["isPriceExcluded"], true);
    EXPECT_EQ(t["gatesIdExcluded"], (Json{"G1", "G2"}));
    // A ticket of this device's database says so, which the details sheet reads it again by.
    EXPECT_EQ(t["isExternal"], false);
    EXPECT_EQ(t["isScanExternal"], false);

    EXPECT_FALSE(database.findTicketJsonById("nope"));
}

TEST_F(TicketQueriesTest, TicketsAreFoundByBarcodeSubscriptionNumberOrAtAll) {
    std::vector<Json> more;
    // X0 to X11 share the subscription number of T1, which makes 13 tickets with "A12". With T1
    // the table holds 121, more than the default limit of 100, so a limit that is ignored shows up
    // in the counts.
    for (int i = 0; i < 120; ++i) {
        more.push_back(plainTicket("X" + std::to_string(i), i < 12 ? "A12" : "B" + std::to_string(i)));
    }
    database.insertOrUpdateAllTicketsJson(more);
    struct Case {
        std::optional<Json> criteria;
        std::optional<std::int64_t> limit;
        std::size_t expected;
    };
    // A barcode must match in full, so "QV-2" finds nothing. Given with a subscription number it
    // still gives 1, where matching either would give 13. A null subscription number counts as not
    // given, and without a limit at most 100 tickets come back.
    const std::vector<Case> cases = {
        {Json{{"barcode", "QV-200"}}, std::nullopt, 1},
        {Json{{"barcode", "QV-2"}}, std::nullopt, 0},
        {Json{{"barcode", "QV-200"}, {"subNumber", "A12"}}, std::nullopt, 1},
        {Json{{"subNumber", "A12"}}, 10, 10},
        {Json{{"subNumber", "A12"}}, std::nullopt, 13},
        {Json{{"subNumber", nullptr}}, std::nullopt, 100},
        {Json::object(), std::nullopt, 100},
        {Json::object(), 500, 121},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criteria->dump());
        const auto found = database.findTicketsJson(c.criteria, c.limit);
        EXPECT_EQ(found.size(), c.expected);
        // Lists carry the show but leave out the barcodes, which come only with a ticket read by
        // its id.
        for (const auto& ticket : found) {
            EXPECT_TRUE(ticket["show"].is_object());
            EXPECT_FALSE(ticket.contains("barcodes"));
        }
    }
    // Absent criteria are an error here, while an empty object means all tickets up to the limit.
    EXPECT_THROW(database.findTicketsJson(std::nullopt), std::invalid_argument);

    // The partial search ignores case and matches inside the value: "v-1" is found in QV-100 but
    // not in QV-200.
    const auto barcodes = database.findBarcodesJson(Json{{"barcodeLike", "v-1"}}, 100);
    ASSERT_EQ(barcodes.size(), 1U);
    EXPECT_EQ(barcodes[0]["ticket"], (Json{{"id", "T1"}}));
    // QV-100 holds no "2", so applying both conditions together would find nothing; one of the two
    // has to give way for the expected single row.
    EXPECT_EQ(database.findBarcodesJson(Json{{"barcode", "QV-100"}, {"barcodeLike", "2"}}).size(), 1U);
    // The underscore stands for the dash and the percent sign for the middle digits, so QV-100 and
    // QV-200 both match.
    EXPECT_EQ(database.findBarcodesJson(Json{{"barcodeLike", "QV_%0"}}).size(), 2U); // wildcards kept
}

TEST_F(TicketQueriesTest, SearchLooksAtTheFieldsAsked) {
    // T2 shares the last name Roe with the owner of T1 but has another mail domain, so name and
    // mail searches give different sets. T3 has no people at all and must never turn up through a
    // join.
    database.insertOrUpdateAllTicketsJson(
        {plainTicket("T2", "SUB-77", person("U3", "Chloé", "Roe", "c@shop.fr")), plainTicket("T3", "X")});
    struct Case {
        // A braced list of strings makes a JSON array even with a single name, which is the form
        // the search requires.
        Json fields;
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"subNumber"}, "ub-7", {"T2"}},
        {{"firstname", "lastname"}, "roe", {"T1", "T2"}}, // owner names, one row per ticket
        {{"firstname", "lastname"}, "bob", {"T1"}},       // holder names too
        {{"firstname", "lastname"}, "example.org", {}},
        {{"email"}, "example.org", {"T1"}},
        {{"email"}, "Roe", {}},
        {{"firstname", "lastname", "email"}, "shop", {"T2"}},
        {{"lastname", "firstname"}, "h_x", {"T1"}}, // "_" matches any one character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.dump() + " " + c.text);
        std::vector<std::string> ids;
        for (const auto& ticket : database.searchTicketsJson(Json{{"fields", c.fields}}, c.text)) {
            ids.push_back(ticket["id"]);
        }
        // Sorted because the order of the results is not under test; a ticket found twice would
        // still show as a repeated id.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.expected);
    }
    // With no fields named there is nothing to look in, so the result is empty, not an error.
    // Fields given as a plain string do throw.
    EXPECT_TRUE(database.searchTicketsJson(Json::object(), "roe").empty());
    EXPECT_THROW(database.searchTicketsJson(Json{{"fields", "email"}}, "roe"), std::invalid_argument);
}

// A page is all or nothing. It is broken in two ways here, by a value that is missing in the data
// and by an error raised inside SQLite, and neither may leave a row in any of the tables.
TEST_F(TicketQueriesTest, APageWithABadPartLeavesNothingOfThePage) {
    auto broken = plainTicket("T9", "Z");
    broken["seats"] = {Json{{"id", "s9"}, {"priceIri", "P1"}}};
    broken["owner"] = person("U9", "Zoe", "Zed", "z@z");
    broken["barcodes"] = {
        Json{{"id", "b9"}, {"value", "QV-900"}, {"type", 1}, {"status", 0}}}; // no creation time
    // The valid T8 comes first in the page, so a writer that committed ticket by ticket would
    // leave it behind.
    EXPECT_THROW(database.insertOrUpdateAllTicketsJson({plainTicket("T8", "Y"), broken}), std::exception);

    // The third part refused by SQLite itself, after the tickets and barcodes of the page went in.
    database.connection().exec(
        "CREATE TRIGGER refuse_seat BEFORE INSERT ON seats BEGIN SELECT RAISE(ABORT, 'no'); END");
    auto third = plainTicket("T7", "Y");
    third["barcodes"] = {Json{{"id", "b7"},
                              {"value", "QV-700"},
                              {"type", 1},
                              {"status", 0},
                              {"createdAt", "2026-05-01T09:00:00Z"}}};
    // The trigger fires only on a seat insert; without this seat the page would be written and
    // nothing would throw.
    third["seats"] = {Json{{"id", "s7"}, {"priceIri", "P1"}}};
    EXPECT_THROW(database.insertOrUpdateAllTicketsJson({third}), std::exception);

    // Only the tickets table is searched by its own id. The other three are searched by ticket_id,
    // so rows left without their ticket would be found too.
    for (const auto* table : {"tickets", "barcodes", "seats", "users"}) {
        EXPECT_EQ(database.connection()
                      .execAndGet(std::string("SELECT COUNT(*) FROM ") + table + " WHERE " +
                                  (std::string(table) == "tickets" ? "id" : "ticket_id") +
                                  " IN ('T7', 'T8', 'T9')")
                      .getInt(),
                  0)
            << table;
    }
}

// What a copy of the database file alone (no log beside it) holds of a ticket: what a power cut keeps at
// most.
std::int64_t ticketsInTheFileAlone(const QString& folder, const QString& copyFolder, const char* id = "T1") {
    const QString copy = QDir(copyFolder).filePath("alone.sqlite");
    // QFile::copy refuses to overwrite, and the helper runs several times with one folder, so the
    // earlier copy has to go first.
    QFile::remove(copy);
    // EXPECT is used because the ASSERT macros return without a value, which a function with a
    // result can't do.
    EXPECT_TRUE(QFile::copy(QDir(folder).filePath(MyDatabase::fileName), copy));
    SQLite::Database alone(copy.toStdString(), SQLite::OPEN_READONLY);
    // The table has to exist in the copied file, or preparing this throws. A result of 0 therefore
    // means that the schema reached the file and the ticket did not.
    SQLite::Statement count(alone, "SELECT COUNT(*) FROM tickets WHERE id = ?");
    count.bind(1, id);
    return count.executeStep() ? count.getColumn(0).getInt64() : -1;
}

// In write-ahead mode a commit goes to the log first and enters the main file at a checkpoint. The
// test copies the main file before and after asking for durability, on this connection and then in
// the background, and checks that the sync setting is the usual one after a page that succeeds and
// one that fails.
TEST_F(TicketQueriesTest, PagesReachTheFileWhenMadeDurableWhileEveryOtherCommitStillWaitsForTheDisk) {
    QTemporaryDir copies;
    database.insertOrUpdateAllTicketsJson({fullTicket()});
    EXPECT_EQ(ticketsInTheFileAlone(tempPath(), copies.path()), 0); // still only in the log

    // Counts read just before: none of them may keep the checkpoint from completing.
    for (const Json& criteria :
         {Json{{"type", "total"}}, Json{{"type", "valid"}, {"countWithRefunded", true}},
          Json{{"type", "scannedOnGate"}, {"countWithRefunded", false}, {"gate", "G"}}}) {
        database.totalItemsTickets(criteria);
    }
    // A read statement left unfinished holds its snapshot of the log, and a checkpoint can't move
    // past the snapshot of a reader. The counts above and this one must therefore be finished or
    // reset when they return.
    database.countBarcodeAuditsWaitingForUpload();
    database.makeWritesDurable();
    EXPECT_EQ(ticketsInTheFileAlone(tempPath(), copies.path()), 1);

    // The same through the worker's own connection, while this one stays open for writes.
    database.insertOrUpdateAllTicketsJson({plainTicket("T2", "Z")});
    test::runTask(database.makeWritesDurableInBackground());
    EXPECT_EQ(ticketsInTheFileAlone(tempPath(), copies.path(), "T2"), 1);

    // A page, written or refused by SQLite, leaves the full sync on for the writes that follow it, the
    // stamps'.
    auto expectUsualSettings = [this] {
        // The value 2 is SQLite's FULL level, at which each commit in write-ahead mode waits for
        // the log to be synced.
        EXPECT_EQ(database.connection().execAndGet("PRAGMA synchronous").getInt(), 2);
    };
    expectUsualSettings();
    database.connection().exec(
        "CREATE TRIGGER refuse_seat BEFORE INSERT ON seats BEGIN SELECT RAISE(ABORT, 'no'); END");
    auto refused = plainTicket("T9", "Z");
    refused["seats"] = {Json{{"id", "s9"}, {"priceIri", "P1"}}};
    // The failure leaves the write by an exception, so a setting lowered for the page must also be
    // put back on that path, which the next check confirms.
    EXPECT_THROW(database.insertOrUpdateAllTicketsJson({refused}), std::exception);
    expectUsualSettings();
}

// Records every statement run on the connection.
int traceStatement(unsigned, void* context, void* statement, void*) {
    // For this event SQLite passes the context given at registration and the prepared statement.
    // sqlite3_sql returns the text with its placeholders unfilled, and that text is copied because
    // it lives only as long as the statement.
    static_cast<std::vector<std::string>*>(context)->push_back(
        sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
}

// Records the SQL behind each step of a scan, then asks SQLite for the plan of each statement. A
// plan line starting with "SCAN" and a growing table means reading it from end to end, which would
// slow each scan as tickets are added. Add new queries of the scan path between the two trace
// calls.
TEST_F(TicketQueriesTest, NoStatementOfTheScanPathScansATableThatGrowsWithTheTickets) {
    std::vector<std::string> statements;
    sqlite3_trace_v2(database.connection().getHandle(), SQLITE_TRACE_STMT, traceStatement, &statements);
    const auto found = database.findTicketsJson(Json{{"barcode", "QV-100"}});
    // The at call throws when the search finds nothing, so the test can't go on to pass with
    // lookups that never ran.
    database.findTicketJsonById(found.at(0)["id"]);
    database.findTicketsJson(Json{{"subNumber", "A12"}}, 10);
    database.findBarcodesJson(Json{{"barcode", "QV-100"}});
    const auto records = database.findTickets(Json{{"barcode", "QV-100"}});
    database.findTicketById(records.at(0).id);
    database.findBarcodes(Json{{"barcode", "QV-100"}});
    database.countBarcodeAuditsWaitingForUpload();
    // The rest of a scan decision: the subscription, the show, its rules and the ticket's stamps.
    database.findTickets(Json{{"subNumber", "A12"}}, 10);
    database.findShowById("S1");
    database.findZoneRules(Json{{"show_id", "S-none"}, {"event_id", "E1"}});
    database.findBarcodeAudits(Json{{"ticket_id", records.at(0).id}});
    // Tracing must stop before the plans are read: the callback would add each EXPLAIN statement
    // to the vector while the loop below walks it, and growing the vector would invalidate the
    // loop's iterators.
    sqlite3_trace_v2(database.connection().getHandle(), 0, nullptr, nullptr);
    // Guards against an empty pass: if the trace caught little or nothing, the loop below would
    // find no scan and succeed.
    ASSERT_GE(statements.size(), 19U);

    const std::vector<std::string> growing = {
        "tickets", "barcodes", "seats", "users", "ticket_change_events", "barcode_audits", "zone_rules"};
    for (const auto& sql : statements) {
        // The placeholders stay unbound, since the statement is only planned and its tables aren't
        // read.
        SQLite::Statement plan(database.connection(), "EXPLAIN QUERY PLAN " + sql);
        while (plan.executeStep()) {
            const std::string detail = plan.getColumn(3).getString();
            for (const auto& table : growing) {
                // Searching backwards from position 0 can match only at the start, so 0 means that
                // the line begins with the scan. Lines that begin with "SEARCH", which use an
                // index or a key, pass, and so do scans of tables not listed.
                EXPECT_NE(detail.rfind("SCAN " + table, 0), 0U) << sql << "\n  " << detail;
            }
        }
    }
}

} // namespace
} // namespace quorvel

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/zone_rule.h"

namespace quorvel {
namespace {

// The record functions must follow the rules checked above for JSON: two of the four seats are
// dropped and the exclusion by P2 is set.
TEST_F(TicketQueriesTest, RecordsGoThroughTheSameQueries) {
    const auto tickets = database.findTickets(Json{{"barcode", "QV-100"}});
    ASSERT_EQ(tickets.size(), 1U);
    const auto ticket = database.findTicketById(tickets[0].id);
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(ticket->seats);
    EXPECT_EQ(ticket->seats->size(), 2U);
    EXPECT_EQ(ticket->isPriceExcluded, true);
    // Compared as seconds since the epoch because the record holds local time and the expected
    // value is in UTC.
    EXPECT_EQ(ticket->purchasedAt->secondsSinceEpoch(),
              DateTime::parse("2026-04-01T12:00:00Z").secondsSinceEpoch());

    auto copy = *ticket;
    // Only the ticket's id changes; the barcodes in the copy are still b1 and b2. Writing it must
    // replace those rows, so QV-200 is still found once and not twice.
    copy.id = "T-copy";
    database.insertOrUpdateAllTickets({copy});
    EXPECT_TRUE(database.findTicketById("T-copy"));
    EXPECT_EQ(database.findBarcodes(Json{{"barcode", "QV-200"}}).size(), 1U);
}

// A record can be changed in memory after it was parsed, so the required values are checked again
// on writing. The error has to name the row and the column, and the valid ticket ahead of it in
// the page must not be stored.
TEST_F(TicketQueriesTest, ARecordWhosePartLacksARequiredValueFailsWithThatRowAndWritesNothing) {
    auto good = Ticket::fromJson(plainTicket("T5", "Q"));
    auto bad = Ticket::fromJson(fullTicket());
    // T1 is already stored by the fixture, so the record needs an unused id for its absence to
    // prove anything. The error text must also show T6, the id at the time of writing.
    bad.id = "T6";
    (*bad.barcodes)[1]->createdAt.reset(); // a record built in code, never read from JSON
    try {
        database.insertOrUpdateAllTickets({good, bad});
        // Reached only if nothing was thrown. An exception of another type isn't caught below and
        // fails the test as well.
        FAIL() << "the page was written";
    } catch (const db::DataVerificationError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("Barcode(id: b2, ticket: T6, value: QV-200"), std::string::npos) << text;
        EXPECT_NE(text.find("createdAt: This value can't be null"), std::string::npos) << text;
    }
    EXPECT_FALSE(database.findTicketById("T5"));
    EXPECT_FALSE(database.findTicketById("T6"));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// With no prices the "seats" key is left out altogether, which is not the same as an empty list:
// such a ticket reads back with no seat list and no gate list. The seat ids start with the
// ticket's id so that tickets don't overwrite each other's seats.
Json ticketWithSeats(const std::string& id, const std::vector<std::string>& prices) {
    Json ticket = plainTicket(id, "");
    if (!prices.empty()) {
        ticket["seats"] = Json::array();
        for (std::size_t i = 0; i < prices.size(); ++i) {
            ticket["seats"].push_back(
                Json{{"id", id + "-seat" + std::to_string(i)}, {"priceIri", prices[i]}});
        }
    }
    return ticket;
}

// These values aren't stored with the ticket but worked out from the prices of its seats at each
// read, so the cases vary the prices and their order. The prices differ in one trait each: two
// with a described proof, one plain and one excluded at gate G3 only.
TEST_F(TicketQueriesTest, ProofAndExclusionsComeFromTheSeatsPrices) {
    put(database.prices(), {{{"id", "PA"}, {"isProofRequired", true}, {"proofDescription", "A"}},
                            {{"id", "PB"}, {"isProofRequired", true}, {"proofDescription", "B"}},
                            {{"id", "PN"}},
                            {{"id", "PG3"}}});
    put(database.gatePrices(), {{{"gate", "G3"}, {"price", "PG3"}, {"type", 1}}});
    // P2 (from the fixture): proof without description, excluded by the zone, gate prices at G1 and G2.
    struct Case {
        std::vector<std::string> seatPrices;
        bool proofRequired;
        std::string descriptions;
        // Set to true when a seat is excluded by the zone and otherwise left empty; it is never
        // false here.
        std::optional<bool> priceExcluded;
        // Empty when the ticket has no seats, but a list without entries when it has seats and the
        // last one is excluded at no gate.
        std::optional<std::vector<std::string>> gatesExcluded;
    };
    using Gates = std::vector<std::string>;
    // The gates follow the last seat even when it has none: PG3 then PN gives an empty list, not
    // G3. Proof works the other way and adds up, so PA and PB give "A\nB". A seat of an unknown
    // price is dropped, which leaves only "B" for the sixth case.
    const std::vector<Case> cases = {
        {{"PA", "PB"}, true, "A\nB", std::nullopt, Gates{}},
        {{"PN"}, false, "", std::nullopt, Gates{}},
        {{"P2"}, true, "", true, Gates{"G1", "G2"}},
        {{"P2", "PG3"}, true, "", true, Gates{"G3"}}, // a later seat's gates replace the earlier ones
        {{"PG3", "PN"}, false, "", std::nullopt, Gates{}},
        {{"missing", "PB"}, true, "B", std::nullopt, Gates{}},
        {{}, false, "", std::nullopt, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "TP" + std::to_string(n++);
        SCOPED_TRACE(id);
        database.insertOrUpdateAllTicketsJson({ticketWithSeats(id, c.seatPrices)});
        const auto ticket = database.findTicketById(id);
        ASSERT_TRUE(ticket);
        EXPECT_EQ(ticket->isPriceProofRequired, c.proofRequired);
        EXPECT_EQ(ticket->priceProofDescriptions, c.descriptions);
        EXPECT_EQ(ticket->isPriceExcluded, c.priceExcluded);
        EXPECT_EQ(ticket->gatesIdExcluded, c.gatesExcluded);
        // Tells a ticket written without seats from one with a list, which the other checks don't.
        EXPECT_EQ(ticket->seats.has_value(), !c.seatPrices.empty());
    }
}

// Covers what one page does to the tables when its tickets overlap: a show repeated under
// different names, a person in two roles, and a part list that is filled, empty or absent. Writing
// a ticket again adds or replaces parts but doesn't delete those it no longer lists.
TEST_F(TicketQueriesTest, APageSpreadsItsTicketsOverTheirTablesAndOnlyAddsParts) {
    auto show = [](const std::string& name) {
        return Json{{"id", "S9"},
                    {"event", Json{{"id", "E9"}, {"name", "Gala"}}},
                    {"startAt", "2026-07-01T18:00:00.000Z"},
                    {"endAt", "2026-07-01T23:00:00.000Z"},
                    {"status", 1},
                    {"name", name}};
    };
    const auto barcode = [](const std::string& id) {
        return Json{{"id", id},
                    {"value", "V-" + id},
                    {"type", 1},
                    {"status", 0},
                    {"createdAt", "2026-05-01T09:00:00Z"}};
    };
    std::vector<Json> page;
    for (const auto* name : {"First", "Second", "Third"}) {
        auto ticket = plainTicket(std::string("W") + name, "");
        ticket["show"] = show(name);
        ticket["showIri"] = "S9";
        page.push_back(ticket);
    }
    page[0]["barcodes"] = Json::array({barcode("w1"), barcode("w2")});
    page[1]["barcodes"] = Json::array();
    // The nested show stays in place, so this ticket still carries S9 but no longer refers to it
    // by "showIri".
    page[1].erase("showIri");
    const auto same = person("U7", "Eve", "Doe", "eve@example.org");
    page[2]["owner"] = same;
    page[2]["holder"] = same;
    database.insertOrUpdateAllTicketsJson(page);

    auto count = [&](const std::string& sql) { return database.connection().execAndGet(sql).getInt(); };
    // All three tickets carry S9 with a name of their own, and the first one in the page is kept.
    EXPECT_EQ(count("SELECT COUNT(*) FROM shows WHERE id = 'S9' AND show_name = 'First'"), 1);
    // The link to the show is taken from "showIri" alone and is not filled in from the nested
    // show. A ticket sent without it is stored with no show.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tickets WHERE id = 'WSecond' AND show_id = ''"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM barcodes WHERE ticket_id IN ('WSecond', 'WThird')"), 0);
    // One person as owner and holder makes two rows, so the user id and ticket id together don't
    // identify a row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE ticket_id = 'WThird' AND id = 'U7'"), 2);

    page[0]["barcodes"] = Json::array({barcode("w2")});
    database.insertOrUpdateAllTicketsJson({page[0]});
    const auto ticket = database.findTicketById("WFirst");
    ASSERT_TRUE(ticket && ticket->barcodes);
    ASSERT_EQ(ticket->barcodes->size(), 2U); // the barcode no longer listed stays
    // Both barcodes have the same creation time, so it is the id that puts w2 ahead of w1.
    EXPECT_EQ(ticket->barcodes->at(0)->id, "w2");
    EXPECT_EQ(ticket->show->name, "First");
}

} // namespace
} // namespace quorvel

#include "tests/support/time_zone.h"

namespace quorvel {
namespace {

// There are two ways to a record: read straight from the rows, or built from the JSON of the same
// query. Each kind of query is run both ways and the results are compared as JSON, so a field
// added to one reader and forgotten in the other fails here.
TEST_F(TicketQueriesTest, RecordsReadAsTheirRecordJsonDoes) {
    // Fixes a zone that differs from UTC, so a reader that skips the change to local time can't
    // pass by chance on a machine set to UTC. The zone holds while this object lives, so it must
    // stay a named variable.
    test::ScopedTimeZone paris("Europe/Paris");
    const Json byBarcode{{"barcode", "QV-100"}};
    const Json bySubNumber{{"fields", {"subNumber"}}};
    const auto ticket = database.findTicketById("T1");
    ASSERT_TRUE(ticket && ticket->show && ticket->barcodes && ticket->changeEvents);
    EXPECT_EQ(ticket->toJson(), Ticket::fromJson(*database.findTicketJsonById("T1")).toJson());
    EXPECT_EQ(database.findTickets(byBarcode).at(0).toJson(),
              Ticket::fromJson(database.findTicketsJson(byBarcode).at(0)).toJson());
    EXPECT_EQ(database.searchTickets(bySubNumber, "A1").at(0).toJson(),
              Ticket::fromJson(database.searchTicketsJson(bySubNumber, "A1").at(0)).toJson());
    const Json bothBarcodes{{"barcodeLike", "QV-"}};
    const auto barcodes = database.findBarcodes(bothBarcodes);
    const auto barcodeMaps = database.findBarcodesJson(bothBarcodes);
    // Checked before the loop because two empty lists would compare equal and prove nothing.
    ASSERT_EQ(barcodes.size(), 2U);
    for (std::size_t i = 0; i < barcodes.size(); ++i) {
        EXPECT_EQ(barcodes[i].toJson(), Barcode::read(barcodeMaps[i]).toJson());
    }
}

// Every shape that a stored ticket and its parts can take, read back whole by both readers.
TEST_F(TicketQueriesTest, RecordsOfEveryShapeReadAsTheirRecordJsonDoes) {
    test::ScopedTimeZone paris("Europe/Paris");
    put(database.prices(), {{{"id", "PN"}, {"name", "Plain"}}});
    // The id doubles as the subscription number, so the search further down finds exactly this
    // ticket. The fields given replace those of the plain ticket, which is how R1 and R2 change
    // their show.
    const auto with = [](const std::string& id, const Json& fields) {
        Json ticket = plainTicket(id, id);
        ticket.update(fields);
        return ticket;
    };
    const Json at = "2026-05-01T09:00:00.000Z";
    const std::vector<Json> tickets = {
        with("R1", {{"showIri", "S404"}, {"partnerIri", "P404"}}), // neither is stored
        with("R2", {{"show", Json{{"id", "S5"}, {"startAt", at}, {"endAt", at}, {"status", 1}}},
                    {"showIri", "S5"}}), // a show without event, venue or names
        with("R3", {{"maxValidityStartAt", at},
                    {"validityStartAt", at},
                    {"validityEndAt", at},
                    {"isInsuranceRefund", true},
                    {"insuranceRefundAt", at},
                    {"sellTicket", "T0"},
                    {"newTicket", "T1"},
                    {"subImage", "card.png"}}),
        with("R4", {{"seats", {Json{{"id", "R4-1"}, {"priceIri", "missing"}}}}}), // a list of no seats
        with("R5", {{"seats",
                     {Json{{"id", "R5-1"}, {"priceIri", "PN"}, {"row", "A"}, {"number", "1"}, {"door", "3"}},
                      Json{{"id", "R5-2"}, {"priceIri", "P2"}, {"block", "B"}},
                      Json{{"id", "R5-3"}, {"priceIri", "P1"}}}}}),
        with("R6", {{"owner", person("U6", "Ann", "First", "a@example.org")},
                    {"changeEvents",
                     {Json{{"id", "c61"}, {"type", 1}, {"createdAt", at}},
                      Json{{"id", "c62"}, {"type", 2}, {"oldValue", "x"}, {"createdAt", at}}}}}),
    };
    // All the shapes go in as one page, so each is also read with the others stored beside it and
    // a join that mixes up tickets would show.
    database.insertOrUpdateAllTicketsJson(tickets);
    // A later owner row replaces the earlier one; a row of another type is no owner or holder.
    put(database.users(), {{{"id", "U7"}, {"type", 0}, {"ticket", "R6"}, {"firstname", "Later"}},
                           {{"id", "U8"}, {"type", 2}, {"ticket", "R6"}, {"firstname", "Other"}}});

    for (const auto& ticket : tickets) {
        const std::string id = ticket["id"];
        SCOPED_TRACE(id);
        const auto record = database.findTicketById(id);
        const auto map = database.findTicketJsonById(id);
        ASSERT_TRUE(record && map);
        // Compares the single-ticket readers, which load all the parts; the list readers are
        // compared separately below because they return fewer.
        EXPECT_EQ(record->toJson(), Ticket::fromJson(*map).toJson());
        const Json bySubNumber{{"subNumber", id}};
        ASSERT_EQ(database.findTickets(bySubNumber).size(), 1U);
        EXPECT_EQ(database.findTickets(bySubNumber).at(0).toJson(),
                  Ticket::fromJson(database.findTicketsJson(bySubNumber).at(0)).toJson());
    }
}

// One instant of a ticket read back, named for the failure message.
using NamedInstant = std::pair<std::string, std::optional<DateTime>>;

// Gathers instants so that their number can be checked too. The five of the ticket itself are
// always listed, even when empty, so a lost value is seen as an empty entry.
std::vector<NamedInstant> instantsOf(const Ticket& ticket) {
    std::vector<NamedInstant> list{{"purchasedAt", ticket.purchasedAt},
                                   {"maxValidityStartAt", ticket.maxValidityStartAt},
                                   {"validityStartAt", ticket.validityStartAt},
                                   {"validityEndAt", ticket.validityEndAt},
                                   {"insuranceRefundAt", ticket.insuranceRefundAt}};
    if (ticket.show && ticket.show->startAt) { // not a stub
        list.insert(list.end(), {{"show startAt", ticket.show->startAt}, {"show endAt", ticket.show->endAt}});
    }
    // An absent list counts as empty, because tickets from the list queries carry no barcodes or
    // change events.
    for (const auto& barcode : ticket.barcodes.value_or(BarcodeList{})) {
        list.insert(list.end(),
                    {{"barcode createdAt", barcode->createdAt}, {"barcode updatedAt", barcode->updatedAt}});
    }
    for (const auto& changeEvent : ticket.changeEvents.value_or(ChangeEventList{})) {
        list.push_back({"change event createdAt", changeEvent->createdAt});
    }
    return list;
}

// A ticket with its show, one barcode and one change event, every instant of them at `at`.
Ticket ticketAt(const std::string& id, const DateTime& at) {
    // One text is used for all the fields, so after reading, each instant can be compared with the
    // same value. The ids of the parts are built from the ticket's id, which keeps the tickets of
    // different instants apart.
    const auto text = at.toIso8601String();
    return Ticket::read(Json{{"id", id},
                             {"show", Json{{"id", "S-" + id},
                                           {"event", Json{{"id", "E1"}}},
                                           {"startAt", text},
                                           {"endAt", text},
                                           {"status", 1}}},
                             {"showIri", "S-" + id},
                             {"barcodes",
                              {Json{{"id", "b-" + id},
                                    {"value", "QV-" + id},
                                    {"type", 1},
                                    {"status", 0},
                                    {"createdAt", text},
                                    {"updatedAt", text}}}},
                             {"changeEvents", {Json{{"id", "c-" + id}, {"type", 1}, {"createdAt", text}}}},
                             {"purchasedAt", text},
                             {"maxValidityStartAt", text},
                             {"validityStartAt", text},
                             {"validityEndAt", text},
                             {"insuranceRefundAt", text},
                             {"status", 0},
                             {"subNumber", "DST-" + id}});
}

// On the night the clocks go back, half past two comes twice in Paris, at 00:30 and at 01:30 UTC.
// A value kept as local clock time alone can't tell the two apart and may come back an hour off,
// so each way of reading must give the exact moment.
TEST_F(TicketQueriesTest, InstantsOfTheHourWhenTheClocksGoBackComeBackExact) {
    test::ScopedTimeZone paris("Europe/Paris");
    const auto cases = test::repeatedHalfPastTwoInParis();
    for (const auto& [id, at] : cases) {
        database.insertOrUpdateAllTickets({ticketAt(id, at)});
    }
    // The number is checked first, since a list that came back short would otherwise pass the
    // loop. Each instant must be the same moment and also be in local time: the right moment still
    // marked as UTC fails.
    const auto expectAt = [](const std::vector<NamedInstant>& instants, const DateTime& at,
                             std::size_t count) {
        EXPECT_EQ(instants.size(), count);
        for (const auto& [name, instant] : instants) {
            ASSERT_TRUE(instant) << name;
            EXPECT_TRUE(instant->isAtSameMomentAs(at)) << name << " " << instant->toUtc().toIso8601String();
            EXPECT_FALSE(instant->isUtc()) << name;
        }
    };

    // The first pass reads what was written from the original values, then stores each ticket
    // again as it was read. The second pass reads those copies, so it also covers writing from
    // local time, where the repeated hour is ambiguous.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "written from UTC" : "written again as read, in local time");
        for (const auto& [id, at] : cases) {
            SCOPED_TRACE(id);
            const auto whole = database.findTicketById(id);
            ASSERT_TRUE(whole);
            // Ten is five for the ticket, two for its show, two for its one barcode and one for
            // its change event.
            expectAt(instantsOf(*whole), at, 10);
            const auto found = database.findTickets(Json{{"subNumber", "DST-" + id}});
            ASSERT_EQ(found.size(), 1U);
            // A list result has a show without times and no parts, which leaves the ticket's own
            // five.
            expectAt(instantsOf(found[0]), at, 5);
            const auto searched = database.searchTickets(Json{{"fields", {"subNumber"}}}, "DST-" + id);
            ASSERT_EQ(searched.size(), 1U);
            expectAt(instantsOf(searched[0]), at, 5);
            const auto barcodes = database.findBarcodes(Json{{"barcode", "QV-" + id}});
            ASSERT_EQ(barcodes.size(), 1U);
            expectAt({{"createdAt", barcodes[0].createdAt}, {"updatedAt", barcodes[0].updatedAt}}, at, 2);
            Ticket again = *whole;
            // Without this the ticket would be stored with no show, and the next pass would find 8
            // instants instead of 10.
            again.showIri = whole->show->id; // a ticket read back names its show by the stub alone
            database.insertOrUpdateAllTickets({again});
        }
    }
}

} // namespace
} // namespace quorvel
