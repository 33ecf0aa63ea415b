/*
 * Checks how tickets are looked up by zone and barcode and how a barcode is verified externally,
 * using the fake server's ticket endpoints. The fixture logs in and clears the record, then each
 * test registers tickets or queues faults, runs a repository call and compares the request sent
 * with the tickets or error returned. The two calls treat error statuses differently: the lookup
 * can read a 404 as a normal answer, while the external check turns 409 and 599 into one empty
 * ticket.
 */
#include "tests/infrastructure/http_client/api_client_fixture.h"

#include "infrastructure/http_client/repository/ticket_lookup_repositories.h"
#include "tests/support/fake_server/fake_ticket_endpoints.h"

#include <gmock/gmock.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Query = QList<QPair<QString, QString>>;

Json ticketJson(const std::string& number) {
    return {{"@id", "/api/ticket/tickets/" + number}, {"status", 0}, {"subNumber", "SUB-1"}};
}

// Reduces tickets to their ids in the order received, so a comparison also covers the order.
std::vector<std::string> idsOf(const std::vector<Ticket>& tickets) {
    std::vector<std::string> ids;
    for (const auto& ticket : tickets) {
        ids.push_back(ticket.id);
    }
    return ids;
}

// A logged-in client, the lookup and the verification against the fake server's ticket endpoints.
class TicketLookupTest : public ApiClientTest {
protected:
    // The login requests are dropped from the record, so that request 0 is the test's own.
    TicketLookupTest() {
        run(client->connect("agent@venue.test", "s3cret pass"));
        server.clearRequests();
    }

    std::vector<Ticket> lookUp(const std::string& barcode, const std::string& zone = "/api/zones/5") {
        return run(lookup.findByZoneAndBarcode(zone, barcode, "withSameSubNumber"));
    }

    // Attaches to the server of the base fixture, which is built before this member.
    FakeTicketEndpoints endpoints{server};
    api::TicketByBarcodeRepository lookup{client};
    api::ExternalScanRepository external{client};
};

TEST_F(TicketLookupTest, LooksUpTheBareZoneIdAndTheBarcodeInTheSubscriptionGroup) {
    endpoints.addOnlineTickets("5", "B-100", {ticketJson("9"), ticketJson("2")});
    // The group argument is deliberately a different text: the query below still says
    // "withSameSubNumber", so the argument has no influence on the request. The zone path is cut
    // down to its last part, "5".
    const auto tickets = run(lookup.findByZoneAndBarcode("/api/zones/5", "B-100", "another group"));
    EXPECT_EQ(idsOf(tickets), (std::vector<std::string>{"/api/ticket/tickets/9", "/api/ticket/tickets/2"}));
    EXPECT_EQ(tickets[0].subNumber, "SUB-1");

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/ticket/tickets/zone/5/barcode/B-100");
    EXPECT_EQ(request.query, (Query{{"group", "withSameSubNumber"}}));
    EXPECT_EQ(request.header("Authorization").toStdString(), "Bearer " + server.lastToken());

    EXPECT_EQ(idsOf(lookUp("B-100", "5")), idsOf(tickets)); // a bare id is taken as it is
}

TEST_F(TicketLookupTest, A404IsReadLikeA200AndFailsWithoutMembers) {
    // The fault answers one request only. The next lookup of the same barcode gets the fake
    // server's own 404, which has no member list and so fails while being read.
    server.addFault("GET", "/api/ticket/tickets/zone/5/barcode/*",
                    Fault::json(404, {{"hydra:member", {ticketJson("4")}}}));
    EXPECT_EQ(idsOf(lookUp("B-404")), (std::vector<std::string>{"/api/ticket/tickets/4"}));

    // The fake server answers an unknown barcode 404 without "hydra:member", as the server may.
    EXPECT_THAT(errorText([&] { lookUp("B-404"); }), HasSubstr("hydra:member"));
    server.addFault("GET", "/api/ticket/tickets/zone/5/barcode/*",
                    Fault::html(404, "<html>Not Found</html>"));
    EXPECT_THROW(lookUp("B-404"), JsonReadError);
}

TEST_F(TicketLookupTest, OtherAnswersFailWithTheirBodyAfterOneRenewal) {
    server.expireTokens(); // 401, then the renewal, then the same request once more
    endpoints.addOnlineTickets("5", "B-1", {ticketJson("1")});
    EXPECT_EQ(lookUp("B-1").size(), 1u);
    EXPECT_EQ(server.requestsTo("/api/ticket/tickets/zone/5/barcode/B-1").size(), 2u);
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 1u);

    server.expireTokens();
    // Here the 404 answers the repeat after a renewal, and it is reported as a failure with its
    // body. A 404 on the first attempt is parsed like a 200, as the test above shows.
    EXPECT_EQ(errorText([&] { lookUp("B-unknown"); }), R"(Exception: {"hydra:description":"Not Found"})");

    server.addFault("GET", "/api/ticket/tickets/zone/5/barcode/*",
                    Fault::json(500, {{"status", 500}, {"detail", "down"}}));
    EXPECT_EQ(errorText([&] { lookUp("B-1"); }), R"(Exception: {"status":500,"detail":"down"})");
}

TEST_F(TicketLookupTest, ABarcodeIsOnePathSegmentWhateverItHolds) {
    struct Case {
        std::string barcode;
        QByteArray rawSegment;
    };
    // Each barcode must decode to itself after exactly one pass. A "%" is escaped to %25, so "%2F"
    // travels as "%252F" and is not mistaken for a slash, and "é" becomes its two UTF-8 bytes,
    // %C3%A9. Dots stay as they are, which is harmless while the slashes around them are escaped.
    const Case cases[] = {
        {"../../x/y?z#w", "..%2F..%2Fx%2Fy%3Fz%23w"},
        {"%2F..%2F", "%252F..%252F"},
        {"A B+C&D", "A%20B%2BC%26D"},
        {"é/..", "%C3%A9%2F.."},
    };
    for (const auto& c : cases) {
        endpoints.addOnlineTickets("5", c.barcode, {ticketJson("7")});
        EXPECT_EQ(lookUp(c.barcode).size(), 1u) << c.barcode;
        const auto& request = server.requests().back();
        EXPECT_EQ(request.rawPath, "/api/ticket/tickets/zone/5/barcode/" + c.rawSegment) << c.barcode;
        EXPECT_EQ(request.query, (Query{{"group", "withSameSubNumber"}})) << c.barcode;
        // Decoding on the server side must give back the zone and the barcode as they were passed
        // in.
        EXPECT_EQ(FakeTicketEndpoints::lookupSegments(request), std::pair(std::string("5"), c.barcode));
    }
    // A dot segment would be resolved away by the network layer: such a barcode is never sent.
    server.clearRequests();
    // Escaping cannot help here, since a dot is an unreserved character and "%2E" means the same.
    // The rule covers the zone id as well: "/api/zones/.." is cut down to "..".
    for (const std::string dots : {".", ".."}) {
        EXPECT_THROW(lookUp(dots), std::invalid_argument) << dots;
        EXPECT_THROW(lookUp("B-1", "/api/zones/" + dots), std::invalid_argument) << dots;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TicketLookupTest, ALookupWithoutAnswerFailsWithTimeout) {
    server.addFault("GET", "/api/ticket/tickets/zone/5/barcode/B-1", Fault::hang());
    auto waiting = lookup.findByZoneAndBarcode("/api/zones/5", "B-1", "withSameSubNumber");
    // The clock is moved only once the request has arrived, so that the 60 virtual seconds count
    // against a running timeout.
    ASSERT_TRUE(server.waitForRequests(1));
    time->advance(60s);
    EXPECT_EQ(errorText([&] { run(std::move(waiting)); }), "Exception: Timeout");
}

TEST_F(TicketLookupTest, TheExternalCheckPostsItsBodyAndReadsTheServersTicket) {
    endpoints.addExternalTicket("EXT-1", Json{{"@id", "/api/ticket/tickets/31"}, {"isScanExternal", true}});
    // The fields are agent, barcode, device, mode and zone, in that order. The body uses another
    // order, which the text comparison below pins down.
    const auto tickets = run(external.verifyExternalByBarcode(
        {"Gate_A", "EXT-1", "/api/scan/devices/55", "scan_live", "/api/zones/5"}));
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].id, "/api/ticket/tickets/31");
    EXPECT_EQ(tickets[0].isScanExternal, true);
    const auto& request = server.requests().back();
    EXPECT_EQ(request.path, "/api/scan/external");
    EXPECT_TRUE(request.query.isEmpty());
    EXPECT_EQ(request.body, R"({"barcode":"EXT-1","zone":"/api/zones/5","device":"/api/scan/devices/55",)"
                            R"("agent":"Gate_A","mode":"scan_live"})");

    // An empty agent is left out of the body altogether instead of being sent as "".
    run(external.verifyExternalByBarcode({"", "EXT-1", "/api/scan/devices/55", "check", "/api/zones/5"}));
    EXPECT_EQ(server.requests().back().json(), Json({{"barcode", "EXT-1"},
                                                     {"zone", "/api/zones/5"},
                                                     {"device", "/api/scan/devices/55"},
                                                     {"mode", "check"}}));
}

TEST_F(TicketLookupTest, TheExternalCheckGivesOneEmptyTicketOn409And599AndFailsOtherwise) {
    const ExternalCheckRequest asked{"Gate_A", "EXT-2", "/api/scan/devices/55", "scan_live", "/api/zones/5"};
    const auto unknown = run(external.verifyExternalByBarcode(asked)); // the fake server answers 409
    ASSERT_EQ(unknown.size(), 1u);
    // The tickets are compared through their JSON form, which covers each field written there and
    // not just the id.
    EXPECT_EQ(unknown[0].toJson(), Ticket::empty().toJson());

    server.addFault("POST", "/api/scan/external", Fault::json(599, {{"detail", "partner down"}}));
    const auto unreachable = run(external.verifyExternalByBarcode(asked));
    ASSERT_EQ(unreachable.size(), 1u);
    EXPECT_EQ(unreachable[0].toJson(), Ticket::empty().toJson());

    server.addFault("POST", "/api/scan/external", Fault::json(422, {{"status", 422}, {"detail", "bad"}}));
    EXPECT_EQ(errorText([&] { run(external.verifyExternalByBarcode(asked)); }),
              R"(Exception: {"status":422,"detail":"bad"})");

    // After the refused POST the client renews the token and sends the check again, so the ticket
    // registered on the next line is what comes back.
    server.expireTokens();
    endpoints.addExternalTicket("EXT-2", Json{{"@id", "/api/ticket/tickets/32"}});
    EXPECT_EQ(run(external.verifyExternalByBarcode(asked)).at(0).id, "/api/ticket/tickets/32");
    EXPECT_EQ(server.requestsTo("/api/scan/external").size(), 5u); // 409, 599, 422, then 401 and its repeat
}

// The inherited list operation is refused by both repositories before a request is made.
TEST_F(TicketLookupTest, NeitherRepositoryListsTickets) {
    EXPECT_THROW(run(lookup.find()), NotImplementedError);
    EXPECT_THROW(run(external.find()), NotImplementedError);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace quorvel::test
