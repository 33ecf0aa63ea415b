/*
 * Runs a real AccessControlApiClient against a fake HTTPS server and checks both sides of the
 * exchange: what the call returns or throws, and what the server recorded. The client reads its
 * settings again at each request, so the tests steer it by changing the shared settings object
 * between calls, often pointing it at a second server. Time-outs run on the hand-moved clock from
 * the fixture. The certificate tests build on state kept in the key-value storage, so the order of
 * their requests matters: the first accepted certificate decides what is refused later.
 */
#include "tests/infrastructure/http_client/api_client_fixture.h"

#include "core/application/http_client/api_errors.h"

#include <gmock/gmock.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

TEST(ApiAddressTest, SplitsTheHostAtTheFirstSlashAfterTheStart) {
    struct Case {
        std::string host;
        ApiAddress expected;
    };
    const Case cases[] = {
        {"", {"", ""}},
        {"scan.example.org", {"scan.example.org", ""}},
        {"127.0.0.1:8443", {"127.0.0.1:8443", ""}},
        {"scan.example.org/api", {"scan.example.org", "/api"}},
        {"127.0.0.1:8443/edge/v2", {"127.0.0.1:8443", "/edge/v2"}},
        {"/api", {"/api", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApiAddress::fromHost(c.host), c.expected) << c.host;
    }
}

TEST_F(ApiClientTest, AnEmptyHostSettingFallsBackToTheDefaultHost) {
    settings->host.clear();
    // The constructor's first argument is the default host. The fixture passes "unused.invalid"
    // there, so its client works only through the setting; this one has to reach the server with
    // the setting empty.
    AccessControlApiClient withDefault(server.host(), dependencies());
    // Trust belongs to one client object: the certificate the fixture added to its own client does
    // not help this one.
    withDefault.addTrustedRootCertificates(FakeAccessControlServer::caCertificate());
    EXPECT_TRUE(run(withDefault.testConnection()));
    EXPECT_EQ(withDefault.address().authority, server.host());
}

TEST_F(ApiClientTest, EveryRequestCarriesTheCommonHeadersAndTheAppInfo) {
    settings->appInfo = "quorvel#2.8.1#linux#gate_agent";
    run(client->get("/api/zones"));
    settings->appInfo.clear(); // read again at each request, and sent even when empty
    run(client->post("/api/scan/devices", R"({"type":"pc"})"));

    ASSERT_EQ(server.requests().size(), 2u);
    const auto& first = server.requests()[0];
    EXPECT_EQ(first.header("Content-Type"), "application/ld+json");
    EXPECT_EQ(first.header("Accept"), "application/ld+json");
    EXPECT_EQ(first.header("x-app-info"), "quorvel#2.8.1#linux#gate_agent");
    // This test does not call connect(), so the client has no token to send.
    EXPECT_FALSE(first.hasHeader("Authorization"));
    const auto& second = server.requests()[1];
    EXPECT_TRUE(second.hasHeader("x-app-info"));
    EXPECT_EQ(second.header("x-app-info"), "");
    EXPECT_EQ(second.header("Content-Type"), "application/ld+json");
    EXPECT_EQ(second.body, R"({"type":"pc"})");
}

TEST_F(ApiClientTest, AHostWithAPathPrefixSendsEveryRequestUnderIt) {
    server.setPathPrefix("/edge");
    // The fixture filled this setting before the prefix was set, so the host is read from the
    // server again.
    settings->host = server.host();
    EXPECT_TRUE(run(client->testConnection()));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rawPath, "/edge/_health");
}

TEST_F(ApiClientTest, QueryParametersAreFormEncodedInOrder) {
    run(client->get("/api/tickets",
                    {{"updatedAt[after]", "2026-01-01 10:00"}, {"groups[]", "a"}, {"groups[]", "b&c"}}));
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests()[0];
    // Form encoding turns the space into "+", the brackets into %5B and %5D, the colon into %3A
    // and the "&" inside a value into %26. The repeated "groups[]" key stays two parameters, in
    // the order given.
    EXPECT_EQ(request.rawQuery, "updatedAt%5Bafter%5D=2026-01-01+10%3A00&groups%5B%5D=a&groups%5B%5D=b%26c");
    const QList<QPair<QString, QString>> expected{
        {"updatedAt[after]", "2026-01-01 10:00"}, {"groups[]", "a"}, {"groups[]", "b&c"}};
    EXPECT_EQ(request.query, expected);
}

TEST_F(ApiClientTest, HealthIsTrueOnlyFor200) {
    EXPECT_TRUE(run(client->testConnection()));
    server.setHealthStatus(503);
    EXPECT_FALSE(run(client->testConnection()));
    // Back to 200, so that only the dropped connection can make the next check false.
    server.setHealthStatus(200);
    server.addFault("GET", "/_health", Fault::drop().always());
    EXPECT_FALSE(run(client->testConnection()));
    settings->host = "127.0.0.1:1"; // nothing listens there
    EXPECT_FALSE(run(client->testConnection()));
}

TEST_F(ApiClientTest, APostThatNeverAnswersFailsWithTimeoutAfterItsLimit) {
    server.addFault("POST", "/api/scan/barcode_audits", Fault::hang());
    auto task = client->post("/api/scan/barcode_audits", "{}");
    // The request has to be at the server before the clock moves, so that the 60 seconds are
    // counted on a request that is really waiting for its answer.
    ASSERT_TRUE(server.waitForRequests(1));
    time->advance(59s);
    // Gives a time-out that fired too early the chance to be delivered; without it the task could
    // look unfinished only because its event was still queued.
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    time->advance(1s);
    try {
        run(std::move(task));
        FAIL() << "no time-out";
    } catch (const ApiError& error) {
        EXPECT_TRUE(error.isTimeout());
        EXPECT_EQ(error.message(), "Timeout");
        EXPECT_STREQ(error.what(), "Exception: Timeout");
    }
}

TEST_F(ApiClientTest, ALateAnswerWithinTheLimitIsTaken) {
    server.addFault("GET", "/_health", Fault::delayed(30ms));
    // The virtual clock stands still in this test, so the client's limit cannot run out while the
    // answer is delayed.
    auto task = client->get("/_health");
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(task.isReady());
    EXPECT_EQ(run(std::move(task)).status, 200);
}

TEST_F(ApiClientTest, ADroppedConnectionIsATransportError) {
    server.addFault("GET", "/api/zones", Fault::drop().always()); // Qt resends once on a dropped connection
    EXPECT_THROW(run(client->get("/api/zones")), TransportError);
}

// TLS: verification is never off.

TEST_F(ApiClientTest, TheServerIsReachedOnlyWhenItsCaIsTrusted) {
    // Same settings and dependencies as the fixture's client, but without the added root
    // certificate. The same failure surfaces in two ways: get() throws, testConnection() turns it
    // into false.
    AccessControlApiClient untrusting(server.host(), dependencies());
    EXPECT_THROW(run(untrusting.get("/_health")), TransportError);
    EXPECT_FALSE(run(untrusting.testConnection()));
    EXPECT_EQ(run(client->get("/_health")).status, 200);
}

TEST_F(ApiClientTest, AnotherCaOrAnotherHostNameIsRefused) {
    FakeAccessControlServer otherCa(TlsIdentity::untrusted());
    settings->host = otherCa.host();
    EXPECT_THROW(run(client->get("/_health")), TransportError);

    FakeAccessControlServer wrongName(TlsIdentity::wrongHost());
    settings->host = wrongName.host();
    EXPECT_THROW(run(client->get("/_health")), TransportError);
    // The refusal comes during the TLS handshake, before a request is sent, so neither server has
    // recorded one.
    EXPECT_TRUE(otherCa.requests().empty());
    EXPECT_TRUE(wrongName.requests().empty());
}

TEST_F(ApiClientTest, AllowedBadCertificatesArePinnedOnFirstUseAndAChangeIsRefused) {
    settings->allowBad = true;
    FakeAccessControlServer selfSigned(TlsIdentity::untrusted());
    settings->host = selfSigned.host();
    EXPECT_EQ(run(client->get("/_health")).status, 200);
    // The second request finds the pin set by the first and has to match it.
    EXPECT_EQ(run(client->get("/_health")).status, 200);

    FakeAccessControlServer changed(TlsIdentity::wrongHost()); // same host 127.0.0.1, other certificate
    settings->host = changed.host();
    try {
        run(client->get("/_health"));
        FAIL() << "a changed certificate was accepted";
    } catch (const TransportError& error) {
        EXPECT_THAT(error.what(), HasSubstr("127.0.0.1"));
        EXPECT_THAT(error.what(), HasSubstr("not the one trusted before"));
    }
    EXPECT_TRUE(changed.requests().empty());
    // A certificate that verifies needs no pin.
    settings->host = server.host();
    EXPECT_EQ(run(client->get("/_health")).status, 200);
}

TEST_F(ApiClientTest, ALeafImpersonatingThePinnedCertificateIsRefused) {
    settings->allowBad = true;
    FakeAccessControlServer pinned(TlsIdentity::selfSigned());
    settings->host = pinned.host();
    EXPECT_EQ(run(client->get("/_health")).status, 200);

    // The attacker sends his own leaf, named as issued by the pinned certificate, followed by the pinned
    // certificate itself, which anyone can fetch.
    FakeAccessControlServer impersonating(TlsIdentity::impersonatingSelfSigned());
    settings->host = impersonating.host();
    // The pinned certificate is present in the chain sent here, so looking for it anywhere in the
    // chain would accept this server. It is the server's own leaf that has to match.
    EXPECT_THROW(run(client->get("/_health")), TransportError);
    EXPECT_TRUE(impersonating.requests().empty()); // no request, so no bearer token, reached it
}

TEST_F(ApiClientTest, APinSurvivesARestart) {
    settings->allowBad = true;
    FakeAccessControlServer pinned(TlsIdentity::selfSigned());
    settings->host = pinned.host();
    EXPECT_EQ(run(client->get("/_health")).status, 200);
    // The second store below reads the document from disk, so the pin must have been written
    // before it is opened.
    ASSERT_TRUE(run(store->written()));

    // A new process: the key-value document read again, a new client.
    auto dependencies = this->dependencies();
    // Only the key-value storage is replaced. The settings object is still shared, so the host
    // changes below reach the new client as well.
    dependencies.keyValues =
        std::make_shared<KeyValueStorage>(std::make_shared<KeyValueStore>(store->documentPath()));
    AccessControlApiClient restarted("unused.invalid", dependencies);
    FakeAccessControlServer other(TlsIdentity::untrusted()); // same host 127.0.0.1, other certificate
    settings->host = other.host();
    EXPECT_THAT(errorText([&] { run(restarted.get("/_health")); }), HasSubstr("not the one trusted before"));
    EXPECT_TRUE(other.requests().empty());
    // The refusal above must leave the pin as it was: the first server is accepted again, and this
    // client was given no root certificate that could verify it.
    settings->host = pinned.host();
    EXPECT_EQ(run(restarted.get("/_health")).status, 200);
}

TEST_F(ApiClientTest, NothingIsPinnedWhileBadCertificatesAreNotAllowed) {
    FakeAccessControlServer selfSigned(TlsIdentity::selfSigned());
    settings->host = selfSigned.host();
    EXPECT_THROW(run(client->get("/_health")), TransportError);
    EXPECT_TRUE(selfSigned.requests().empty());

    // Allowed later, the first certificate then seen is the one pinned.
    settings->allowBad = true;
    // A different certificate from the one refused above. Had that refusal left a pin, this
    // request would fail; since it passes and pins its own certificate, the first server is the
    // one refused afterwards.
    FakeAccessControlServer other(TlsIdentity::untrusted());
    settings->host = other.host();
    EXPECT_EQ(run(client->get("/_health")).status, 200);
    settings->host = selfSigned.host();
    EXPECT_THAT(errorText([&] { run(client->get("/_health")); }), HasSubstr("not the one trusted before"));
}

TEST(ApiErrorTest, QuotesALongServerBodyCutButKeepsItWhole) {
    const std::string body(5000, 'x');
    const auto error = ApiError::fromAnswer(500, body);
    EXPECT_EQ(error.body(), body);
    EXPECT_EQ(error.status(), 500);
    // Only the message is shortened, to maxQuotedBody characters and " ...", while body() keeps
    // the 5000. A short body, as in the next check, is quoted whole without the dots.
    EXPECT_EQ(std::string(error.what()), "Exception: " + std::string(ApiError::maxQuotedBody, 'x') + " ...");
    EXPECT_STREQ(ApiError::fromAnswer(422, R"({"detail":"bad"})").what(), R"(Exception: {"detail":"bad"})");
}

} // namespace
} // namespace quorvel::test
