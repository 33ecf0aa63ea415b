/*
 * Checks how ScanTicketManager reads tickets from a real SQLite database in a temporary folder,
 * picks the subscription to control, gives a status and lists the stamps that can be marked down.
 * The fixture stores an event, a show, a rule and two prices; tests add tickets built from JSON,
 * call the manager and await its answer. Virtual time starts at 2026-01-01T00:00:00Z and the
 * validity dates are laid around it. Two tests look past the results: one reads the query plans of
 * the statements a scan runs, the other follows control characters into the log and the stored
 * stamp.
 */
#include "core/application/scan/scan_stamp.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "core/platform/log.h"
#include "core/platform/service_locator.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/database_repositories.h"
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/core/application/scan/scan_test_repositories.h"
#include "tests/core/application/scan/scan_test_settings.h"
#include "tests/support/await.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/downloaded_ticket_json.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_time.h"

#include <gmock/gmock.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace quorvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A ticket as the ticket download writes it: the server's record with its show, barcodes and seats as IRIs.
Json localTicketJson(const std::string& n, const std::vector<std::string>& barcodes,
                     const std::string& show = "1", const std::string& price = "1") {
    // The barcode ids come from the ticket number and the position in the list: for ticket 1 with
    // OWN-1 and SHARED, SHARED gets /api/barcodes/1-1.
    const Json codes = downloadedBarcodesJson(n, barcodes);
    return Json{{"@id", "/api/tickets/" + n},
                {"showIri", "/api/shows/" + show},
                {"status", 0},
                {"purchasedAt", "2025-11-01T09:00:00Z"},
                {"barcodes", codes},
                {"seats", {Json{{"@id", "/api/seats/" + n}, {"priceIri", "/api/prices/" + price}}}}};
}

// The stored show the download writes with its tickets.
Json storedShowJson() {
    // Serves both as the row SetUp stores and as the show nested in a ticket, so storing tickets
    // does not change the show's data.
    return Json{{"@id", "/api/shows/1"},
                {"event", Json{{"@id", "/api/events/1"}, {"name", "Fair"}}},
                {"startAt", "2026-01-01T10:00:00Z"},
                {"endAt", "2026-01-01T20:00:00Z"},
                {"status", 1}};
}

class ScanLocalLookupTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Tickets refer to these rows by IRI, so they are in place before a test adds any ticket.
        database->insertOrUpdateAllEvents(
            {Event::fromJson(Json{{"@id", "/api/events/1"}, {"name", "Fair"}})});
        database->insertOrUpdateAllShows({Show::fromJson(storedShowJson())});
        // The window runs from a day before the virtual start to a day after it, and two passages
        // are allowed. Every passCount of 2 expected below rests on this rule.
        database->insertOrUpdateAllZoneRules({ZoneRule::fromJson(Json{{"@id", "/api/zone_rules/1"},
                                                                      {"eventIri", "/api/events/1"},
                                                                      {"show", "/api/shows/1"},
                                                                      {"type", "WINDOW"},
                                                                      {"active", true},
                                                                      {"allowedPassages", 2},
                                                                      {"startDate", "2025-12-31T00:00:00Z"},
                                                                      {"endDate", "2026-01-02T00:00:00Z"}})});
        database->insertOrUpdateAllPrices(
            {Price::fromJson(Json{{"@id", "/api/prices/1"}, {"name", "Adult"}}),
             Price::fromJson(Json{{"@id", "/api/prices/2"}, {"name", "Reduced"}})});
    }

    void addTickets(const std::vector<Json>& tickets) {
        std::vector<Ticket> records;
        // Each ticket is copied so that the show can be nested in it without touching the caller's
        // JSON.
        for (auto json : tickets) {
            // A ticket of another show keeps its bare IRI. That is how a test gets a ticket whose
            // show has no row, as with show 404.
            if (json["showIri"] == "/api/shows/1") {
                json["show"] = storedShowJson();
            }
            records.push_back(Ticket::fromJson(json));
        }
        database->insertOrUpdateAllTickets(records);
    }

    // Members are built in declaration order: the database, the locator, the registration into it
    // and last the manager, which takes its repositories from the locator. Moving the manager up
    // would have it read an empty locator.
    std::shared_ptr<MyDatabase> database = std::make_shared<MyDatabase>(tempPath());
    ServiceLocator locator;
    // The comma expression makes the registration call run among the member initialisers; the bool
    // itself carries no information.
    bool registered = (db::registerDatabaseRepositories(locator, database), true);
    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>(); // 2026-01-01T00:00:00Z
    std::shared_ptr<ScanTestSettings> settings = std::make_shared<ScanTestSettings>();
    CapturedLog logs;
    ScanTicketManager manager{scanTestRepositories(locator), settings, time};
};

// A bound given as nullopt is written as JSON null, which leaves the validity open on that side.
Json withValidity(Json ticket, const std::string& sub, std::optional<std::string> start,
                  std::optional<std::string> end) {
    ticket["subNumber"] = sub;
    ticket["validityStartAt"] = start ? Json(*start) : Json();
    ticket["validityEndAt"] = end ? Json(*end) : Json();
    return ticket;
}

bool loggedContaining(std::vector<LogRecord>& records, LogLevel level, const std::string& text) {
    // Level and text must match in the same record; the text may stand anywhere in the message.
    return std::any_of(records.begin(), records.end(), [&](const LogRecord& r) {
        return r.level == level && r.message.find(text) != std::string::npos;
    });
}

TEST_F(ScanLocalLookupTest, ABarcodeOfTwoTicketsGivesTwoFullTicketsEachWithItsOwnBarcodeRead) {
    // SHARED is second on ticket 1 and first on ticket 2, so a barcode taken by position instead
    // of by value would show in the ids checked below. Ticket 3 must not come back at all.
    addTickets({localTicketJson("1", {"OWN-1", "SHARED"}), localTicketJson("2", {"SHARED"}),
                localTicketJson("3", {"OTHER"})});
    auto tickets = await(manager.getTicketsFromBarcode("SHARED"));
    ASSERT_EQ(tickets.size(), 2u);
    // A set, because the order in which the two tickets come back is not part of what is checked.
    std::set<std::string> ids;
    for (const auto& ticket : tickets) {
        ids.insert(ticket.id);
        ASSERT_TRUE(ticket.barcodeRead);
        EXPECT_EQ(ticket.barcodeRead->value, "SHARED");
        EXPECT_EQ(ticket.barcodeRead->id,
                  ticket.id == "/api/tickets/1" ? "/api/barcodes/1-1" : "/api/barcodes/2-0");
        ASSERT_TRUE(ticket.show && ticket.show->event);
        ASSERT_EQ(ticket.zoneRules->size(), 1u);
        // No stamp is stored, so both passages of the rule are still left.
        EXPECT_EQ(ticket.passCount, 2);
        EXPECT_EQ(ticket.passRemaining, 2);
    }
    EXPECT_EQ(ids, (std::set<std::string>{"/api/tickets/1", "/api/tickets/2"}));
    EXPECT_TRUE(await(manager.getTicketsFromBarcode("NOBODY")).empty());
    EXPECT_TRUE(
        loggedContaining(logs.records(), LogLevel::info, "No local ticket found for barcode : NOBODY"));
}

TEST_F(ScanLocalLookupTest, ATicketWhoseShowIsMissingIsSkippedWithAnErrorNamingBoth) {
    // Both tickets carry the barcode SAME, but the second points at show 404, which is not stored.
    addTickets({localTicketJson("1", {"SAME"}), localTicketJson("9", {"SAME"}, "404")});
    EXPECT_FALSE(await(manager.getFullTicketById("/api/tickets/9")));
    EXPECT_TRUE(loggedContaining(logs.records(), LogLevel::error, "/api/tickets/9"));
    EXPECT_TRUE(loggedContaining(logs.records(), LogLevel::error, "/api/shows/404"));
    // Through the shared barcode only the ticket without a show is dropped; it does not cost the
    // agent the other one.
    const auto tickets = await(manager.getTicketsFromBarcode("SAME"));
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].id, "/api/tickets/1");
}

// A valid until the 10th, B until the 20th, C not started yet: C's barcode controls A.
TEST_F(ScanLocalLookupTest, AScannedSubscriptionIsControlledAsTheValidOneEndingSoonest) {
    // On 1 January A, B and D are valid. A ends on the 10th, before B on the 20th, and D has no
    // end, so it ranks behind both. C, the one scanned, starts in February.
    addTickets(
        {withValidity(localTicketJson("A", {"A-OWN", "SUB-CODE"}), "SUB-9", "2025-12-01T00:00:00Z",
                      "2026-01-10T00:00:00Z"),
         withValidity(localTicketJson("B", {"B-OWN"}), "SUB-9", "2025-12-01T00:00:00Z",
                      "2026-01-20T00:00:00Z"),
         withValidity(localTicketJson("C", {"SUB-CODE"}), "SUB-9", "2026-02-01T00:00:00Z",
                      "2026-03-01T00:00:00Z"),
         withValidity(localTicketJson("D", {"D-OWN"}), "SUB-9", "2025-12-01T00:00:00Z", std::nullopt)});
    auto scanned = *await(manager.getFullTicketById("/api/tickets/C"));
    // The ticket was fetched by id, so the test sets the barcode read itself; it is the value the
    // controlled ticket must be matched on.
    scanned.barcodeRead = scanned.barcodes->front();
    const Ticket controlled = await(manager.resolveLocalSubscriptionForControl(scanned));
    EXPECT_EQ(controlled.id, "/api/tickets/A");
    ASSERT_TRUE(controlled.barcodeRead);
    // The barcode read becomes A's own record of SUB-CODE, second in its list and hence A-1, not
    // C's record of the same value.
    EXPECT_EQ(controlled.barcodeRead->id, "/api/barcodes/A-1");
    ASSERT_TRUE(controlled.zoneRules); // loaded in full
    EXPECT_EQ(controlled.passCount, 2);
}

TEST_F(ScanLocalLookupTest, ALoneOrAllExpiredSubscriptionControlsTheScannedTicketAsItIs) {
    // L has no other ticket under its number, and E1 and E2 both ended in early 2025, so neither
    // group offers a better ticket to control.
    addTickets({withValidity(localTicketJson("L", {"L-1"}), "SUB-LONE", "2025-01-01T00:00:00Z", std::nullopt),
                withValidity(localTicketJson("E1", {"E1-1"}), "SUB-OLD", "2025-01-01T00:00:00Z",
                             "2025-02-01T00:00:00Z"),
                withValidity(localTicketJson("E2", {"E2-1"}), "SUB-OLD", "2025-01-01T00:00:00Z",
                             "2025-03-01T00:00:00Z")});
    for (const std::string id : {"/api/tickets/L", "/api/tickets/E1"}) {
        auto scanned = *await(manager.getFullTicketById(id));
        scanned.status = TicketStatus::minInterval; // a mark that a reload would lose
        const Ticket controlled = await(manager.resolveLocalSubscriptionForControl(scanned));
        EXPECT_EQ(controlled.id, id);
        EXPECT_EQ(controlled.status, TicketStatus::minInterval) << id;
    }
    // Keeping the scanned ticket does not admit it: the status check that follows still finds E1
    // expired.
    Ticket expired = *await(manager.getFullTicketById("/api/tickets/E1"));
    Gate gate;
    EXPECT_EQ(manager.statusChecker(expired, &gate).auditType, BarcodeAuditType::expired);
}

TEST(ScanSubscriptionChoice, ValidNowEndingSoonestWinsAndNoEndSortsLast) {
    auto time = std::make_shared<VirtualTime>();
    // The choice works on the tickets handed to it, so this manager gets no repositories.
    ScanTicketManager manager({}, std::make_shared<ScanTestSettings>(), time);
    // Builds a subscription from day offsets to the virtual start: sub("b", -1, 30) began
    // yesterday and ends in 30 days, while nullopt leaves that bound unset.
    auto sub = [](std::string id, std::optional<std::int64_t> startDays,
                  std::optional<std::int64_t> endDays) {
        Ticket t;
        t.id = std::move(id);
        t.subNumber = "S";
        // One day in microseconds: 86,400 seconds times 1,000,000.
        const auto day = std::int64_t(86'400'000'000);
        if (startDays)
            t.validityStartAt = DateTime::fromMicros(VirtualTime().nowMicros() + *startDays * day, true);
        if (endDays)
            t.validityEndAt = DateTime::fromMicros(VirtualTime().nowMicros() + *endDays * day, true);
        return t;
    };
    // It starts in ten days and is not valid now, so when its id is returned below, no candidate
    // was taken.
    const Ticket scanned = sub("scanned", 10, 20);
    // The open-ended one is listed first, yet b wins because it has an end.
    EXPECT_EQ(
        manager.selectSoonestValidSubscription(scanned, {sub("open", -1, std::nullopt), sub("b", -1, 30)}).id,
        "b");
    // Two open ends tie and the first in the list is kept, even though open2 started a day
    // earlier.
    EXPECT_EQ(manager
                  .selectSoonestValidSubscription(
                      scanned, {sub("open", -1, std::nullopt), sub("open2", -2, std::nullopt)})
                  .id,
              "open");
    // Starting exactly now is not valid yet.
    EXPECT_EQ(manager.selectSoonestValidSubscription(scanned, {sub("now", 0, 5), sub("x", 1, 5)}).id,
              "scanned");
    // This one is valid and ends sooner than b but bears another number. Its presence in the list
    // makes the choice fall back to the scanned ticket, although b alone would have qualified.
    Ticket other = sub("other", -1, 5);
    other.subNumber = "T";
    EXPECT_EQ(manager.selectSoonestValidSubscription(scanned, {other, sub("b", -1, 30)}).id, "scanned");
}

TEST_F(ScanLocalLookupTest, APriceExcludedAtTheChosenGateIsRefusedAsDownloadedAndStored) {
    addTickets({localTicketJson("1", {"REDUCED"}, "1", "2")});
    // Links gate 2 to price 2, the price of the ticket's seat. Gate 1 has no such record, which
    // the second half of the test relies on.
    database->insertOrUpdateAllGatePrices({GatePrice::fromJson(Json{
        {"@id", "/api/gate_prices/1"}, {"gate", "/api/gates/2"}, {"price", "/api/prices/2"}, {"type", 1}})});
    // The gate is written to the key-value store and read back, so the check meets the id in the
    // form a stored choice gives it.
    auto store = std::make_shared<KeyValueStore>(tempFile("prefs.json"));
    key_value::GateRepository chosen(store);
    await(chosen.insert(Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "North"}})));
    const auto gate = await(chosen.findOne(""));
    ASSERT_TRUE(gate);

    auto tickets = await(manager.getTicketsFromBarcode("REDUCED"));
    ASSERT_EQ(tickets.size(), 1u);
    // The check answers in two ways: it returns the audit to write, and it also sets the status on
    // the ticket passed in.
    const auto result = manager.statusChecker(tickets[0], &*gate, 0, -1, false);
    EXPECT_EQ(tickets[0].status, TicketStatus::gateExcluded);
    EXPECT_EQ(result.auditType, BarcodeAuditType::priceExcluded);
    // A refusal is to be stamped as well, not just shown.
    EXPECT_TRUE(result.needToStamp);

    Gate otherGate = Gate::fromJson(Json{{"@id", "/api/gates/1"}});
    // Looked up afresh, since the first check left gateExcluded on its ticket.
    auto again = await(manager.getTicketsFromBarcode("REDUCED"));
    EXPECT_EQ(manager.statusChecker(again[0], &otherGate, 0, -1, false).auditType, BarcodeAuditType::marked);
}

BarcodeAudit storedStamp(const std::string& id, std::int64_t type, const std::string& cancel = "") {
    // The counter is static and runs on through all tests of the process. Starting at 10 keeps the
    // minute at two digits, and it must stay below 60 for the date to parse, which leaves room for
    // 50 stamps.
    static int minute = 10; // distinct times: the stamps' key holds the time
    return BarcodeAudit::fromJson(Json{{"id", id},
                                       {"ticket", "/api/tickets/1"},
                                       {"zoneRule", "/api/zone_rules/1"},
                                       {"device", "/api/devices/1"},
                                       {"barcode", "QV-1"},
                                       {"type", type},
                                       {"status", 1},
                                       {"compostedAt", "2025-12-31T10:" + std::to_string(minute++) + ":00Z"},
                                       {"cancelBarcodeAudit", cancel}});
}

TEST_F(ScanLocalLookupTest, MarkDownCandidatesAreSynchronisedUncancelledEntriesLinkedToTheirRule) {
    addTickets({localTicketJson("1", {"QV-1"})});
    // Stamps 1 and 2 qualify. The third has a bare number for an id instead of a server IRI, so it
    // is not synchronised; stamp 3 names the stamp that cancels it; stamp 5 records a survey
    // answer, not an entry.
    database->insertOrUpdateAllBarcodeAudits(
        {storedStamp("/api/barcode_audits/1", BarcodeAuditType::marked),
         storedStamp("/api/barcode_audits/2", BarcodeAuditType::markedManual),
         storedStamp("1767225600000", BarcodeAuditType::marked),
         storedStamp("/api/barcode_audits/3", BarcodeAuditType::marked, "/api/barcode_audits/4"),
         storedStamp("/api/barcode_audits/5", BarcodeAuditType::surveyAnswer)});
    Ticket ticket = *await(manager.getFullTicketById("/api/tickets/1"));
    const auto candidates = manager.getMarkableDownBarcodeAuditList(ticket);
    std::set<std::string> ids;
    for (const auto& stamp : candidates) {
        ids.insert(stamp->id);
        // Compares pointers: the stamp must share the rule object held by the ticket, not an equal
        // copy of it.
        EXPECT_EQ(stamp->zoneRule, ticket.zoneRules->front()); // the ticket's own rule object
    }
    EXPECT_EQ(ids, (std::set<std::string>{"/api/barcode_audits/1", "/api/barcode_audits/2"}));

    Ticket external = ticket;
    // An externally scanned ticket offers no candidate, even with the same stamps and rules.
    external.isScanExternal = true;
    EXPECT_TRUE(manager.getMarkableDownBarcodeAuditList(external).empty());
    Ticket withoutRules = ticket;
    // Without rules no stamp can be linked to one, so the list is empty instead of holding
    // unlinked stamps.
    withoutRules.zoneRules.reset();
    EXPECT_TRUE(manager.getMarkableDownBarcodeAuditList(withoutRules).empty());
}

// Records every statement run on the connection.
int traceScanRoadStatement(unsigned, void* context, void* statement, void*) {
    // The context is the vector given when tracing was switched on. sqlite3_sql returns the text
    // with its placeholders unfilled, so the same statement can be prepared again behind EXPLAIN
    // QUERY PLAN.
    static_cast<std::vector<std::string>*>(context)->push_back(
        sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
}

// Works in two passes: first the statements of three scans are recorded as they run, then each is
// put to SQLite's planner, and a full scan of one of the listed tables fails the test. A new query
// on this road therefore needs an index that serves it.
TEST_F(ScanLocalLookupTest, NoReadOfTheScanRoadScansATableThatGrowsWithTheVenue) {
    // A subscription whose scanned ticket controls another, with entries; a show whose rules are its event's.
    database->insertOrUpdateAllShows({Show::fromJson(Json{{"@id", "/api/shows/2"},
                                                          {"event", Json{{"@id", "/api/events/1"}}},
                                                          {"startAt", "2026-01-01T10:00:00Z"},
                                                          {"endAt", "2026-01-01T20:00:00Z"},
                                                          {"status", 1}})});
    // A and B share a number and A ends sooner, so scanning B also reads A in full. E belongs to
    // show 2, which has no rule of its own and so takes the rules of event 1.
    addTickets({withValidity(localTicketJson("A", {"A-OWN"}), "SUB-7", std::nullopt, "2026-01-10T00:00:00Z"),
                withValidity(localTicketJson("B", {"B-OWN"}), "SUB-7", std::nullopt, "2026-01-20T00:00:00Z"),
                localTicketJson("E", {"E-OWN"}, "2")});
    database->insertOrUpdateAllBarcodeAudits(
        {storedStamp("/api/barcode_audits/1", BarcodeAuditType::marked)});
    Gate gate;
    gate.id = "/api/gates/1";

    std::vector<std::string> statements;
    // Tracing starts after the data is stored, so the inserts stay out of the list.
    sqlite3_trace_v2(database->connection().getHandle(), SQLITE_TRACE_STMT, traceScanRoadStatement,
                     &statements);
    // In turn: a subscription, a show that falls back on its event's rules, and a barcode found
    // nowhere, which records the bare lookup.
    for (const std::string barcode : {"B-OWN", "E-OWN", "NOBODY"}) {
        auto tickets = await(manager.getTicketsFromBarcode(barcode));
        if (tickets.empty()) {
            continue;
        }
        Ticket ticket = await(manager.resolveLocalSubscriptionForControl(tickets.front()));
        manager.statusChecker(ticket, &gate, 0, -1, false);
        manager.getResultDisplay(ticket);
        if (barcode == "B-OWN") {
            EXPECT_EQ(ticket.id, "/api/tickets/A"); // the subscription's other ticket was read in full
        }
    }
    // Must come before the plans are read: each EXPLAIN would otherwise be traced too and appended
    // to the list while the loop walks it.
    sqlite3_trace_v2(database->connection().getHandle(), 0, nullptr, nullptr);

    const std::vector<std::string> growing = {
        "tickets",        "barcodes",   "seats", "users", "ticket_change_events",
        "barcode_audits", "zone_rules", "shows"};
    std::set<std::string> tablesRead;
    for (const auto& sql : statements) {
        // The planner needs no bound values, so the recorded placeholders can stay empty.
        SQLite::Statement plan(database->connection(), "EXPLAIN QUERY PLAN " + sql);
        while (plan.executeStep()) {
            // The fourth column of a plan row holds its description, such as "SEARCH tickets USING
            // INDEX ...".
            const std::string detail = plan.getColumn(3).getString();
            for (const auto& table : growing) {
                // rfind from position 0 returns 0 just when the text begins with "SCAN " and the
                // table; a step that begins with SEARCH passes.
                EXPECT_NE(detail.rfind("SCAN " + table, 0), 0U) << sql << "\n  " << detail;
                // The spaces on both sides keep a table name from matching inside a longer word,
                // such as an index name.
                if (detail.find(" " + table + " ") != std::string::npos) {
                    tablesRead.insert(table);
                }
            }
        }
    }
    // The subscription, the show, its rules (by show and by event) and the stamps were all among them.
    EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [](const std::string& sql) {
        return sql.find("sub_number") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [](const std::string& sql) {
        return sql.find("event_id") != std::string::npos;
    }));
    // Without these checks the test would also pass if the scans had run no query on a table,
    // since there would be no plan to object to.
    for (const auto& table : {"tickets", "barcodes", "barcode_audits", "zone_rules", "shows"}) {
        EXPECT_TRUE(tablesRead.count(table)) << table;
    }
}

// A scanner may send ESC and NUL inside a barcode: the log line and the stamp stored for it spell them out,
// so neither a terminal showing the log nor a reader of the text meets them raw.
TEST_F(ScanLocalLookupTest, ControlCharactersOfAnUnknownBarcodeAreEscapedInTheLogAndTheStoredStamp) {
    // The length is given because the text holds a NUL, at which a plain C string would end. The
    // nine characters are Q, V, ESC, [, 2, J, NUL, - and 9.
    const std::string scanned("QV\x1b[2J\0-9", 9);
    const std::string escaped = "QV\\x1b[2J\\x00-9";
    EXPECT_TRUE(await(manager.getTicketsFromBarcode(scanned)).empty());
    EXPECT_TRUE(
        loggedContaining(logs.records(), LogLevel::info, "No local ticket found for barcode : " + escaped));
    for (const auto& record : logs.records()) {
        // The two-character set also needs its length, or the NUL would not be searched for.
        EXPECT_EQ(record.message.find_first_of(std::string("\x1b\0", 2)), std::string::npos)
            << record.message;
    }

    // No stored ticket has this barcode, so the stamp is built on a placeholder. The context keeps
    // a pointer to it, so it must live until build returns.
    const Ticket placeholder = ScanStamp::placeholderTicket(scanned);
    ScanStampContext context;
    context.ticket = &placeholder;
    // The raw text goes in, so the escaped form found after reading back comes from the code under
    // test.
    context.barcode = scanned;
    context.device = std::make_shared<Device>(Device{"/api/devices/3", "GATE-PC", "windows-10"});
    context.now = DateTime::fromMicros(time->nowMicros(), true);
    database->insertOrUpdateAllBarcodeAudits({ScanStamp::build(context, BarcodeAuditType::unknownOffline)});
    const auto stored = database->findBarcodeAudits(std::nullopt);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].barcode, escaped);
}

} // namespace
} // namespace quorvel::test
