/*
 * Puts the two online paths of ScanTicketManager, the lookup by zone and the external
 * verification, to a fake server through the real client. The helpers build the server's JSON with
 * times counted from the virtual start; a test registers an answer or a fault, calls lookUp or
 * verify, and checks the tickets, stamps and counts that come back. The external path also keeps
 * entries recorded in the session, which later answers are merged with. When the server fails,
 * both paths must give an empty list and one warning instead of an exception.
 */
#include "core/application/http_client/api_errors.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "infrastructure/http_client/repository/ticket_lookup_repositories.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/database_repositories.h"
#include "tests/core/application/scan/scan_test_repositories.h"
#include "tests/core/application/scan/scan_test_settings.h"
#include "tests/infrastructure/http_client/api_client_fixture.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/fake_server/fake_ticket_endpoints.h"

#include <gmock/gmock.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// The full IRI of the zone, while the server's answers are registered under the bare "5"; both
// forms must be taken as the same zone.
const std::string onlineZone = "/api/zones/5";

std::string onlineTime(std::int64_t secondsFromStart) {
    // A new VirtualTime stands at the start instant, so offsets count from there even after a test
    // has moved the shared clock.
    return DateTime::fromMicros(VirtualTime().nowMicros() + secondsFromStart * 1'000'000, true)
        .toIso8601String();
}

Json onlineRule(const std::string& id, const std::string& zoneEvent, std::int64_t allowed = 5) {
    return Json{{"@id", id},
                {"zoneEvent", zoneEvent},
                {"type", "WINDOW"},
                {"active", true},
                {"allowedPassages", allowed},
                {"startDate", onlineTime(-86400)},
                {"endDate", onlineTime(86400)}};
}

// A server ticket of one show whose event has one zone event of `zone`, holding rule R<n>.
Json onlineTicket(const std::string& n, const std::string& barcode, const std::string& zone,
                  const std::string& event = "/api/events/1") {
    // The ticket, its show, zone event, barcode and rule all take the number n, so a stamp for
    // ticket 2 belongs to its rule when it names /api/zone_rules/2.
    const std::string zoneEvent = "/api/zone_events/" + n;
    return Json{
        {"@id", "/api/ticket/tickets/" + n},
        {"status", 0},
        {"barcodes", {Json{{"@id", "/api/barcodes/" + n}, {"value", barcode}, {"type", 1}, {"status", 0}}}},
        {"show",
         Json{{"@id", "/api/shows/" + n},
              {"event", Json{{"@id", event},
                             {"zoneEvents",
                              {Json{{"@id", zoneEvent},
                                    {"zone", zone},
                                    {"event", Json{{"@id", event}}},
                                    {"zoneRules", {onlineRule("/api/zone_rules/" + n, zoneEvent)}}}}}}}}}};
}

// What the verification answers: the ticket with its rules.
Json externalTicket(const std::string& n, const std::string& barcode) {
    Json ticket = onlineTicket(n, barcode, onlineZone);
    // Here the rules sit on the ticket itself, in addition to those nested in its show.
    ticket["zoneRules"] = Json::array({onlineRule("/api/zone_rules/" + n, "/api/zone_events/" + n)});
    return ticket;
}

Json serverStamp(const std::string& id, std::int64_t type, std::optional<std::int64_t> at,
                 const std::string& rule = "") {
    // A missing time is written as null, whereas an empty rule leaves the zoneRule field out
    // altogether.
    Json stamp{{"@id", id}, {"type", type}, {"status", 1}, {"barcode", "x"}};
    stamp["compostedAt"] = at ? Json(onlineTime(*at)) : Json();
    if (!rule.empty()) {
        stamp["zoneRule"] = Json{{"@id", rule}, {"allowedPassages", 5}};
    }
    return stamp;
}

class ScanOnlineCheckTest : public ApiClientTest {
protected:
    // The client signs in first, and the requests this made are forgotten, so a test sees just its
    // own.
    ScanOnlineCheckTest() {
        run(client->connect("agent@venue.test", "s3cret pass"));
        server.clearRequests();
    }

    std::vector<Ticket> lookUp(const std::string& barcode) {
        Zone zone;
        zone.id = onlineZone;
        return run(manager.getTicketWithApiFromBarcode(barcode, {deviceEvent()}, zone));
    }
    std::vector<Ticket> verify(const std::string& barcode) {
        return run(
            manager.verifyExternally("Gate_A", barcode, "/api/scan/devices/1", "scan_live", onlineZone));
    }
    static Event deviceEvent() {
        Event event;
        event.id = "/api/events/1";
        return event;
    }

    // Declaration order counts here: the repositories must be registered in the locator before the
    // manager takes them from it.
    FakeTicketEndpoints endpoints{server};
    QTemporaryDir databaseFolder;
    std::shared_ptr<MyDatabase> database = std::make_shared<MyDatabase>(databaseFolder.path());
    ServiceLocator locator;
    bool registered = (db::registerDatabaseRepositories(locator, database), true);
    std::shared_ptr<ScanTestSettings> scanSettings = std::make_shared<ScanTestSettings>();
    // The manager runs on the clock inherited from the client fixture, so one move of that clock
    // is seen by the client and the manager alike.
    ScanTicketManager manager{scanTestRepositories(locator, client), scanSettings, time};
    CapturedLog logs;
};

struct FamilyCase {
    std::string barcode;
    std::int64_t pmp;
    std::int64_t vvt;
    bool external;
};

TEST(ScanExternalFamily, TellsTheBarcodesTheServerVerifiesItself) {
    // The first family is PMP with exactly nine digits; the second is 246 followed by digits, 8 to
    // 20 characters in all. Thus 246 with 17 more digits (20) is taken, with 18 (21) it is not,
    // and neither is 2461234 (7). Each family counts only while its own level is set, so a PMP
    // barcode under vvt alone is left out.
    const std::vector<FamilyCase> cases{{"PMP123456789", 1, 0, true},
                                        {"PMP12345678", 1, 0, false},
                                        {"PMP1234567890", 1, 0, false},
                                        {"PMP123456789", 0, 0, false},
                                        {"24612345", 0, 1, true},
                                        {"2461234A", 0, 1, false},
                                        {"24612345", 0, 0, false},
                                        {"246" + std::string(17, '1'), 0, 1, true},
                                        {"246" + std::string(18, '1'), 0, 1, false},
                                        {"2461234", 0, 1, false},
                                        {"PMP123456789", 0, 1, false},
                                        {"24612345", 1, 0, false}};
    for (const auto& c : cases) {
        auto settings = std::make_shared<ScanTestSettings>();
        settings->pmpLevel = c.pmp;
        settings->vvtLevel = c.vvt;
        // No repository is needed: the answer depends on the barcode and the two levels.
        ScanTicketManager manager({}, settings, std::make_shared<VirtualTime>());
        EXPECT_EQ(manager.isBarcodeNeedToVerifyExternally(c.barcode), c.external)
            << c.barcode << " pmp " << c.pmp << " vvt " << c.vvt;
    }
}

TEST_F(ScanOnlineCheckTest, KeepsOnlyTicketsWithRulesOfThisZoneAndTheirStampsOfThisZone) {
    Json other = onlineTicket("1", "ON-1", "/api/zones/8");
    Json kept = onlineTicket("2", "ON-1", "5", "/api/events/77"); // another event, this zone by its bare id
    // Stamp 1 names the ticket's rule and stays. Stamps 2 and 3, both of type 1, go: one names
    // rule 99, the other no rule. Stamp 4 names no rule either but has type 0, and it stays.
    kept["barcodeAudits"] = {serverStamp("/api/barcode_audits/1", 1, -60, "/api/zone_rules/2"),
                             serverStamp("/api/barcode_audits/2", 1, -120, "/api/zone_rules/99"),
                             serverStamp("/api/barcode_audits/3", 1, -180),
                             serverStamp("/api/barcode_audits/4", 0, -240)};
    // Both tickets answer to one barcode; the first has rules for zone 8 alone and must be
    // dropped.
    endpoints.addOnlineTickets("5", "ON-1", {other, kept});

    const auto tickets = lookUp("ON-1");
    ASSERT_EQ(tickets.size(), 1u);
    const Ticket& ticket = tickets[0];
    EXPECT_EQ(ticket.id, "/api/ticket/tickets/2");
    EXPECT_EQ(ticket.isExternal, true);
    ASSERT_TRUE(ticket.barcodeRead);
    EXPECT_EQ(ticket.barcodeRead->value, "ON-1");
    ASSERT_EQ(ticket.zoneRules->size(), 1u);
    std::vector<std::string> stamps;
    for (const auto& stamp : *ticket.barcodeAudits) {
        stamps.push_back(stamp->id);
    }
    // The entry of another zone's rule and the entry without a rule are dropped.
    EXPECT_EQ(stamps, (std::vector<std::string>{"/api/barcode_audits/1", "/api/barcode_audits/4"}));
    // Five passages are allowed and stamp 1 is the one entry counted, which leaves four.
    EXPECT_EQ(ticket.passRemaining, 4);
    // The ticket's event is 77 while the lookup was made for event 1, so it is accepted through
    // its rules, and the log must say so.
    EXPECT_TRUE(std::any_of(logs.records().begin(), logs.records().end(), [](const LogRecord& r) {
        return r.message.find("accepting via matched zone rules") != std::string::npos;
    }));

    // The server does return a ticket here; the list is empty because none of its rules belongs to
    // this zone.
    endpoints.addOnlineTickets("5", "ON-2", {onlineTicket("3", "ON-2", "/api/zones/8")});
    EXPECT_TRUE(lookUp("ON-2").empty());
}

struct LatestStampCase {
    std::vector<Json> stamps;
    std::int64_t status;
};

TEST_F(ScanOnlineCheckTest, TheLatestDatedStampGivesTheStatusOfAVerifiedTicket) {
    // In the first row the stamp of type 9, a minute old, outweighs the entry five minutes old. In
    // the second, type 4 comes later than type 9 and makes the ticket valid again.
    const std::vector<LatestStampCase> cases{
        {{serverStamp("/s/1", 1, -300), serverStamp("/s/2", 9, -60)}, TicketStatus::allPassed},
        {{serverStamp("/s/1", 9, -300), serverStamp("/s/2", 4, -60)}, TicketStatus::valid},
        {{serverStamp("/s/1", 14, -60)}, TicketStatus::refused},
        {{serverStamp("/s/1", 11, -60)}, TicketStatus::canceled},
        {{serverStamp("/s/1", 8, -60)}, TicketStatus::incorrectValidityPeriod},
        {{serverStamp("/s/1", 20, -60)}, TicketStatus::unknown},
        {{serverStamp("/s/1", 9, std::nullopt)}, TicketStatus::noRules}, // no dated stamp: the server's
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // One barcode per case keeps the registered answers apart.
        const std::string barcode = "PMP00000000" + std::to_string(i);
        Json ticket = externalTicket("7", barcode);
        // The server's own status is the same in every case, so a different result can only come
        // from the stamps.
        ticket["status"] = TicketStatus::noRules;
        ticket["barcodeAudits"] = cases[i].stamps;
        endpoints.addExternalTicket(barcode, ticket);
        const auto verified = verify(barcode);
        ASSERT_EQ(verified.size(), 1u) << i;
        EXPECT_EQ(verified[0].status, cases[i].status) << i;
        EXPECT_EQ(verified[0].isScanExternal, true);
    }
    EXPECT_TRUE(verify("PMP999999999").empty()); // answered 409: no ticket
}

TEST_F(ScanOnlineCheckTest, ASessionEntryAndTheServersRecordOfItCountOnceWithinFiveSeconds) {
    // The session's entry, then the server's record of the same passage `apart` seconds from it.
    auto entriesCounted = [&](std::int64_t apart) {
        // Each gap gets a barcode of its own, for example 14 at the end for 4 seconds and 16 for
        // 6, so an entry recorded for one gap is not counted in another.
        const std::string barcode = "PMP0000000" + std::to_string(10 + apart);
        Json answer = externalTicket("8", barcode);
        endpoints.addExternalTicket(barcode, answer);
        const Ticket admitted = verify(barcode).at(0);
        // The clock does not move in this test: the session entry lies at the start instant, and
        // `apart` is exactly its distance from the server's stamp.
        manager.recordExternalScanSession(barcode, admitted, onlineZone, -1);
        answer["barcodeAudits"] =
            Json::array({serverStamp("/api/barcode_audits/50", 1, apart, "/api/zone_rules/8")});
        // Registered again so that the next verification gets the answer that now holds the stamp.
        endpoints.addExternalTicket(barcode, answer);
        const Ticket again = verify(barcode).at(0);
        // Passages allowed less passages left gives the entries counted.
        return again.passCount.value() - again.passRemaining.value();
    };
    // Four seconds either way is taken for one passage, so the order of the two times does not
    // matter; at six seconds they are two.
    EXPECT_EQ(entriesCounted(4), 1);
    EXPECT_EQ(entriesCounted(-4), 1);
    EXPECT_EQ(entriesCounted(6), 2);
}

TEST_F(ScanOnlineCheckTest, TheFiftyFirstSessionEntryPushesOutTheOldest) {
    const std::string barcode = "PMP000000050";
    endpoints.addExternalTicket(barcode, externalTicket("9", barcode));
    const Ticket admitted = verify(barcode).at(0);
    std::string oldest;
    // One round more than the session keeps. The first entry is recorded at the start instant,
    // before the clock moves.
    for (int i = 0; i < 51; ++i) {
        manager.recordExternalScanSession(barcode, admitted, onlineZone, 0);
        time->setNow(time->nowMicros() + 60'000'000); // a minute apart: the server knows none of them
    }
    const Ticket again = verify(barcode).at(0);
    ASSERT_EQ(again.barcodeAudits->size(), ScanTicketManager::maxSessionStamps);
    // The dropped entry bears exactly this time, so the strict comparison below fails if it is
    // still in the list.
    const std::int64_t firstRecorded = VirtualTime().nowMicros();
    for (const auto& stamp : *again.barcodeAudits) {
        EXPECT_GT(stamp->compostedAt->microsecondsSinceEpoch(), firstRecorded);
        // A pointer comparison: session entries are linked to the rule object of the newly
        // verified ticket, not to that of the ticket they were recorded with.
        EXPECT_EQ(stamp->zoneRule, again.zoneRules->front());
    }
    // Newest first.
    EXPECT_GT(again.barcodeAudits->front()->compostedAt->microsecondsSinceEpoch(),
              again.barcodeAudits->back()->compostedAt->microsecondsSinceEpoch());
}

struct ServerFailureCase {
    std::string name;
    // Receives the method and path, so that one description of a failure serves both online paths.
    std::function<void(FakeAccessControlServer&, const QByteArray&, const QString&)> fault;
    std::string logged;
    // Set for a failure that ends by timeout, for which the test has to move the clock itself.
    bool hangs = false;
};

TEST_F(ScanOnlineCheckTest, EveryServerFailureGivesAnEmptyListAndOneWarning) {
    const std::vector<ServerFailureCase> cases{
        {"html 500", [](auto& s, auto m, auto p) { s.addFault(m, p, Fault::html(500, "<html>down</html>")); },
         "500"},
        {"two 401",
         [](auto& s, auto m, auto p) {
             auto twice = Fault::json(401, {{"code", 401}});
             // Two requests are refused, so a second attempt after the first 401 fails as well.
             twice.times = 2;
             s.addFault(m, p, twice);
         },
         "401"},
        {"hang", [](auto& s, auto m, auto p) { s.addFault(m, p, Fault::hang()); }, "Timeout", true},
        // Every attempt dropped: the client sends a request once more when its connection closes unanswered.
        {"drop", [](auto& s, auto m, auto p) { s.addFault(m, p, Fault::drop().always()); }, "599"},
        {"599", [](auto& s, auto m, auto p) { s.addFault(m, p, Fault::json(599, Json::object())); }, "599"},
        {"404 without members", [](auto&, auto, auto) {}, "hydra:member"},
        // A body that would write a line of its own into the log, and would fill it.
        {"long body with a forged line",
         [](auto& s, auto m, auto p) {
             // The line break checks that the warning stays on one line, and the 20,000 characters
             // that the quoted body is cut.
             s.addFault(m, p,
                        Fault::html(500, QByteArray("<html>\n[2026-12-16 10:00:00.000] forged\n") +
                                             QByteArray(20000, 'x') + "</html>"));
         },
         "500"},
    };
    for (const auto& c : cases) {
        for (const bool external : {false, true}) {
            if (external && c.name == "404 without members") {
                continue; // the verification answers an unknown barcode 409: an empty ticket
            }
            server.clearFaults();
            c.fault(server, external ? "POST" : "GET",
                    external ? "/api/scan/external" : "/api/ticket/tickets/zone/*");
            // Cleared for each case, since the count of warnings must cover this call alone.
            logs.records().clear();
            server.clearRequests();
            Zone zone;
            zone.id = onlineZone;
            // The call is started but not awaited yet, so that the clock can be moved while the
            // request is under way.
            auto asked = external ? manager.verifyExternally("", "PMP111111111", "", "check", onlineZone)
                                  : manager.getTicketWithApiFromBarcode("NOBODY", {}, zone);
            if (c.hangs) {
                // The request must have reached the server before the clock jumps; otherwise time
                // could pass before there is a request to time out.
                ASSERT_TRUE(server.waitForRequests(1));
                time->advance(60s);
            }
            std::vector<Ticket> tickets;
            EXPECT_NO_THROW(tickets = runTask(std::move(asked))) << c.name;
            EXPECT_TRUE(tickets.empty()) << c.name;
            std::vector<std::string> warnings;
            for (const auto& record : logs.records()) {
                if (record.level == LogLevel::warning) {
                    warnings.push_back(record.message);
                }
            }
            // Gathers the whole log for the failure message, so that a wrong number of warnings
            // can be traced to its lines.
            std::string all;
            for (const auto& record : logs.records()) {
                all += std::to_string(int(record.level)) + " " + record.message + "\n";
            }
            ASSERT_EQ(warnings.size(), 1u) << c.name << " external " << external << "\n" << all;
            EXPECT_THAT(warnings[0], ::testing::HasSubstr(c.logged)) << c.name;
            EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << c.name;
            // The margin of 200 leaves room for the words around the quoted body.
            EXPECT_LT(warnings[0].size(), ApiError::maxQuotedBody + 200) << c.name;
        }
    }
    server.clearFaults();
}

} // namespace
} // namespace quorvel::test
