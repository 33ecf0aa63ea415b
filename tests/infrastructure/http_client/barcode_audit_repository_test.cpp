/*
 * Sends stamps through the API repository to a fake stamp endpoint and checks how its answers
 * become results or errors. A new stamp comes back as the server's record, one the server already
 * holds comes back as the stamp passed in, and other failures are thrown as ApiError. The id tells
 * the two good outcomes apart: the server's ids are paths, the local ones start with "local-".
 */
#include "tests/infrastructure/http_client/api_client_fixture.h"

#include "infrastructure/http_client/repository/barcode_audit_repository.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"

#include <gmock/gmock.h>

namespace quorvel::test {
namespace {

using ::testing::HasSubstr;

class ServerStampRepositoryTest : public ApiClientTest {
protected:
    // Logs in first, so the stamp requests go out from a connected client.
    ServerStampRepositoryTest() { run(client->connect("agent@venue.test", "s3cret pass")); }

    static BarcodeAudit stampOf(const std::string& barcode) {
        return BarcodeAudit::fromJson(Json{{"id", "local-" + barcode},
                                           {"ticket", "/api/ticket_optim/tickets/4"},
                                           {"barcode", barcode},
                                           {"type", 1},
                                           {"status", 0}});
    }

    FakeStampEndpoints endpoints{server};
    api::BarcodeAuditRepository stamps{client};
};

TEST_F(ServerStampRepositoryTest, APostGivesTheServersRecordThenTheStampItselfOnceTheServerHoldsIt) {
    const auto recorded = run(stamps.insert(stampOf("A1")));
    EXPECT_THAT(recorded.id, HasSubstr("/api/scan/barcode_audits/"));
    ASSERT_TRUE(recorded.ticket);
    EXPECT_EQ(recorded.ticket->id, "/api/ticket_optim/tickets/4");

    // Both ways of sending meet the record left by the first insert. The server answers with a
    // conflict, which the repository takes as success and returns the local stamp.
    for (bool raw : {false, true}) {
        const auto again = run(raw ? stamps.insertRaw(stampOf("A1")) : stamps.insert(stampOf("A1")));
        EXPECT_EQ(again.id, "local-A1") << raw;
    }
    // Of the three posts only the insertRaw() one used the raw path; the other two went through
    // insert(). One record and two conflicts remain.
    EXPECT_EQ(server.requestsTo(FakeStampEndpoints::rawPath).size(), 1u);
    EXPECT_EQ(endpoints.records().size(), 1u);
    EXPECT_EQ(endpoints.conflicts(), 2);
}

TEST_F(ServerStampRepositoryTest, A599OrARefusalFailsWithTheAnswer) {
    // 599 is the top of the 5xx range and must count as a failure like the others.
    server.addFault("POST", FakeStampEndpoints::anyPath, Fault::json(599, {{"detail", "upstream"}}));
    try {
        run(stamps.insert(stampOf("B2")));
        FAIL() << "a 599 was taken for an acceptance";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 599);
    }
    server.addFault("POST", FakeStampEndpoints::anyPath,
                    Fault::json(422, {{"status", 422}, {"detail", "unknown ticket"}}));
    try {
        run(stamps.insertRaw(stampOf("B2")));
        FAIL() << "a refusal was taken for an acceptance";
    } catch (const ApiError& error) {
        EXPECT_STREQ(error.what(), R"(Exception: {"status":422,"detail":"unknown ticket"})");
    }
    EXPECT_TRUE(endpoints.records().empty());
}

TEST_F(ServerStampRepositoryTest, TheStampsArePagedAndCountedOnTheStampEndpoint) {
    run(stamps.insert(stampOf("C1")));
    run(stamps.insert(stampOf("C2")));
    EXPECT_EQ(run(stamps.totalItems()), 2);
    // Page size 1, page 2: with two stamps in ascending id order this is the second one, "C2",
    // alone.
    const auto page = run(stamps.find(FindArgs{Json{{"order[id]", "asc"}}, 1, 2}));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].barcode, "C2");
    EXPECT_EQ(server.requests().back().path, FakeStampEndpoints::stampPath);
}

} // namespace
} // namespace quorvel::test
