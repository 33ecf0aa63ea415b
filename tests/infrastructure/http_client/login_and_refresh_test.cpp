/*
 * Drives the API client against a fake server through the life of a session: login, renewal,
 * refusal, log-out and a change of server, and checks how HTTP dates and the server's clock are
 * read. A typical test logs in, plants a fault for a later request, and then looks at the stored
 * pair and user, at the Authorization header of a follow-up request, and often at the log. Where
 * timing matters, a request is started as a task and waited for at the server before the session
 * changes; then its answer is released or the test clock is advanced until it times out. Renewals
 * begun in one session form a round, and the later tests pin down when a refused round ends the
 * session.
 */
#include "tests/infrastructure/http_client/api_client_fixture.h"

#include "core/application/http_client/api_errors.h"
#include "core/platform/log.h"
#include "infrastructure/http_client/http_date.h"
#include "tests/support/capturing_log_printer.h"

#include <gmock/gmock.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

class LoginTest : public ApiClientTest {
protected:
    // Looks for each secret as a substring of both the message and the error text. Pass no empty
    // secret: it would be found in any record.
    void expectNoSecretLogged(const std::vector<std::string>& secrets) {
        for (const auto& record : log.records()) {
            for (const auto& secret : secrets) {
                EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
                EXPECT_EQ(record.error.find(secret), std::string::npos) << record.error;
            }
        }
    }

    // Collects records for the whole test, logins included, so tests that count records clear it
    // just before the step they examine.
    CapturedLog log;
};

TEST(GetTokenTest, ReadsBothCookiesWhateverTheirAttributes) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string token;
        std::string refreshToken;
    };
    // Several cookies can arrive joined by commas in one header value, and the commas inside
    // expiry dates must not cut a cookie short. A value runs from the first = to the semicolon, so
    // trailing = padding belongs to it. A name with other capitals or a space before it does not
    // count, and a missing cookie gives an empty string rather than an error.
    const Case cases[] = {
        {"two lines with dates holding commas",
         {{"set-cookie", "BEARER=abc.def; path=/; expires=Tue, 15-Dec-2026 13:00:00 GMT; secure,"
                         "refresh_token=r1; path=/api/auth/refresh; expires=Thu, 14-Jan-2027 13:00:00 GMT"}},
         "abc.def",
         "r1"},
        {"values ending in = padding",
         {{"set-cookie", "BEARER=eyJ.x.c2ln==; path=/,refresh_token=cmVm=; path=/"}},
         "eyJ.x.c2ln==",
         "cmVm="},
        {"no set-cookie header", {{"content-type", "application/json"}}, "", ""},
        {"names compared exactly",
         {{"set-cookie", "bearer=low; path=/,Refresh_Token=x, BEARER=spaced"}},
         "",
         ""},
        {"a later cookie replaces an earlier one",
         {{"set-cookie", "BEARER=first,BEARER=second"}},
         "second",
         ""},
        {"only the first part of a cookie counts", {{"set-cookie", "other=1; BEARER=inside"}}, "", ""},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer{200, c.headers, "{}"};
        const Token pair = AccessControlApiClient::getToken(answer);
        EXPECT_EQ(pair.token, c.token) << c.name;
        EXPECT_EQ(pair.refreshToken, c.refreshToken) << c.name;
    }
}

TEST_F(LoginTest, ALoginStoresBothTokensAndTheNextRequestCarriesTheBearer) {
    const Json answer = run(client->connect("agent@venue.test", "s3cret pass"));
    EXPECT_EQ(answer["code"], 200);

    ASSERT_TRUE(tokens->stored.has_value());
    EXPECT_EQ(tokens->stored->token, server.lastToken());
    EXPECT_EQ(tokens->stored->refreshToken, server.lastRefreshToken());
    // The server's token ends in = padding, so this login also shows that the padding survives the
    // way from cookie to store.
    EXPECT_TRUE(tokens->stored->token.ends_with("=="));

    const auto login = server.requestsTo("/api/authentication_token").at(0);
    EXPECT_EQ(login.body, R"({"email":"agent@venue.test","password":"s3cret pass"})");
    EXPECT_FALSE(login.hasHeader("Authorization"));

    EXPECT_EQ(run(client->get("/api/zones")).status, 404); // authorised: past the token check
    EXPECT_EQ(server.requests().back().header("Authorization").toStdString(), "Bearer " + server.lastToken());
    expectNoSecretLogged({"s3cret pass", server.lastToken(), server.lastRefreshToken()});
}

TEST_F(LoginTest, ARefusedLoginStoresNothingAndDropsTheBearer) {
    run(client->connect("agent@venue.test", "s3cret pass"));
    // Emptied so that a pair found after the refused login could only have been written by it. The
    // bearer of the first login is still in the client's memory at this point.
    tokens->stored.reset();

    const Json answer = run(client->connect("agent@venue.test", "wrong"));
    EXPECT_EQ(answer["code"], 401);
    EXPECT_EQ(answer["message"], "Invalid credentials.");
    EXPECT_FALSE(tokens->stored.has_value());
    // The header of a follow-up request shows whether the client still holds a bearer; the stored
    // pair alone would not tell.
    run(client->get("/_health"));
    EXPECT_FALSE(server.requests().back().hasHeader("Authorization"));
}

TEST_F(LoginTest, ALoginAnswered200WithoutBothCookiesFails) {
    // A token in the body is no substitute: the pair is taken from the cookies, and without them
    // even a 200 is an error and leaves no bearer behind.
    server.addFault("POST", "/api/authentication_token", Fault::json(200, {{"token", "in-body"}}));
    EXPECT_THROW(run(client->connect("agent@venue.test", "s3cret pass")), ApiError);
    EXPECT_FALSE(tokens->stored.has_value());
    run(client->get("/_health"));
    EXPECT_FALSE(server.requests().back().hasHeader("Authorization"));
}

TEST_F(LoginTest, ForgetTokenDropsTheBearerOfThisProcess) {
    run(client->connect("agent@venue.test", "s3cret pass"));
    client->forgetToken();
    run(client->get("/_health"));
    EXPECT_FALSE(server.requests().back().hasHeader("Authorization"));
    EXPECT_TRUE(tokens->stored.has_value()); // the stored pair is the log-out's to delete
}

TEST_F(LoginTest, ReconnectRenewsThePairSetsTheBearerAndStoresTheUser) {
    run(client->connect("agent@venue.test", "s3cret pass"));
    // Kept before the renewal, which replaces the server's last refresh token; the request is
    // compared with this old one below.
    const auto firstRefresh = server.lastRefreshToken();
    server.expireTokens();
    // It shares the stores and settings of the first client, so the pair is read back from the
    // store. The host given here cannot resolve, as .invalid is a reserved ending, so requests
    // that arrive show that the address came from the settings.
    AccessControlApiClient restarted("unused.invalid", dependencies()); // a new process: no bearer yet
    restarted.addTrustedRootCertificates(FakeAccessControlServer::caCertificate());

    EXPECT_TRUE(run(restarted.reconnect()));
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").at(0).json(), Json({{"refresh_token", firstRefresh}}));
    EXPECT_EQ(tokens->stored->token, server.lastToken());
    ASSERT_TRUE(users->stored.has_value());
    EXPECT_EQ(users->stored->login, "agent@venue.test");
    EXPECT_EQ(run(restarted.get("/api/zones")).status, 404);
    EXPECT_EQ(server.requests().back().header("Authorization").toStdString(), "Bearer " + server.lastToken());
}

TEST_F(LoginTest, RefreshWithoutAStoredTokenSendsNothing) {
    const Json answer = run(client->refreshToken());
    // This answer is made by the client itself, and its code is the text "401", not the number
    // that the server's answers carry.
    EXPECT_EQ(answer, Json({{"code", "401"}, {"message", "No Token for refresh"}}));
    EXPECT_FALSE(run(client->reconnect()));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(LoginTest, ARefusedRefreshIsLoggedWithoutItsTokens) {
    run(client->connect("agent@venue.test", "s3cret pass"));
    // Changed in the store only, which works because the client takes the refresh token from there
    // when it renews.
    tokens->stored->refreshToken = "unknown-refresh==";
    log.records().clear();

    EXPECT_FALSE(run(client->reconnect()));
    run(client->get("/_health"));
    EXPECT_FALSE(server.requests().back().hasHeader("Authorization"));
    // Stops the test before the records are indexed. The count is exact: one error for the refusal
    // and one warning for the end of the session.
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0].level, LogLevel::error);
    EXPECT_EQ(log.records()[0].message, "REFRESH TOKEN ERROR ");
    EXPECT_EQ(log.records()[0].error, R"({"code":"401"})");
    // The server refused the session: it ends here too, and the agent must log in again.
    EXPECT_EQ(log.records()[1].level, LogLevel::warning);
    EXPECT_FALSE(tokens->stored.has_value());
    EXPECT_FALSE(users->stored.has_value());
    // The token is given without its padding so that a record that cut the padding off would be
    // caught too.
    expectNoSecretLogged({"unknown-refresh", server.lastToken()});
}

TEST_F(LoginTest, ReconnectIsFalseWhenTheRefreshAnswerHasNoUserOrNoAnswer) {
    run(client->connect("agent@venue.test", "s3cret pass"));
    server.addFault("POST", "/api/auth/refresh", Fault::json(200, {{"nothing", true}}));
    EXPECT_FALSE(run(client->reconnect()));
    // The earlier fault served a single request; this one stays, so a repeated attempt would get
    // no answer either. The lost connection must come out as false, not as an exception.
    server.addFault("POST", "/api/auth/refresh", Fault::drop().always());
    EXPECT_FALSE(run(client->reconnect()));
}

// A token answer that comes back after its session ended (a log-out, then a change of server) must not
// bring that session back: nothing is stored, and no request to either server carries its bearer.
TEST_F(LoginTest, ATokenAnswerOfAnEndedSessionIsDroppedAndLogged) {
    struct Case {
        const char* name;
        const char* path;
        // A function rather than a started task, because the request may only go out once the
        // session is open and the fault is in place.
        std::function<QCoro::Task<Json>()> ask;
    };
    const Case cases[] = {
        {"refresh", "/api/auth/refresh", [this] { return client->refreshToken(); }},
        {"login", "/api/authentication_token",
         [this] { return client->connect("agent@venue.test", "s3cret pass"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(client->connect("agent@venue.test", "s3cret pass"));
        FakeAccessControlServer next;
        // Makes the wait below count only the held request, and limits the later header check to
        // what is sent from here on.
        server.clearRequests();
        server.addFault("POST", c.path, Fault::held());
        auto asking = c.ask();
        // The session must end after the request has reached the server. Ended earlier, the
        // request might never be sent and no late answer would be tested.
        ASSERT_TRUE(server.waitForRequests(1));

        // The log-out deletes the stored user and pair; the change of server points the client elsewhere.
        client->forgetToken();
        tokens->stored.reset();
        users->stored.reset();
        settings->host = next.host();
        client->forgetToken();
        // Only what the late answer itself causes may be logged from here, which is why exactly
        // one warning is expected.
        log.records().clear();
        server.releaseHeldAnswers();
        const Json answer = run(std::move(asking));

        EXPECT_EQ(answer["message"], "Session ended");
        EXPECT_FALSE(tokens->stored.has_value());
        EXPECT_FALSE(users->stored.has_value());
        run(client->get("/_health"));
        // One request means that the health check is all the new server saw: the dropped answer
        // led to no repeat of the login or refresh there.
        ASSERT_EQ(next.requests().size(), 1u);
        EXPECT_FALSE(next.requests().back().hasHeader("Authorization"));
        for (const auto& request : server.requests()) {
            EXPECT_FALSE(request.hasHeader("Authorization")) << request.path.toStdString();
        }
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, LogLevel::warning);
        expectNoSecretLogged({server.lastToken(), server.lastRefreshToken()});
        // The second server goes away at the end of this pass, so the next case needs the first
        // one's address again.
        settings->host = server.host();
    }
}

TEST(HttpDateTest, ReadsTheThreeFormsAsUtc) {
    const auto expected = DateTime::parse("1994-11-06T08:49:37Z");
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), expected);
    // The two-digit year 94 must be read as 1994, and in the form below the single-digit day is
    // padded with a second space.
    EXPECT_EQ(parseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), expected);
    EXPECT_EQ(parseHttpDate("Sun Nov  6 08:49:37 1994"), expected);
    EXPECT_EQ(parseHttpDate("Mon, 14 Dec 2026 13:22:33 GMT"), DateTime::parse("2026-12-14T13:22:33Z"));
    EXPECT_EQ(parseHttpDate(""), std::nullopt);
    EXPECT_EQ(parseHttpDate("yesterday"), std::nullopt);
}

TEST_F(ApiClientTest, TheServerDateComesFromTheHealthAnswerWhateverItsStatus) {
    server.setHealthStatus(503);
    server.setServerDate("Wed, 02 Sep 2026 10:11:12 GMT");
    // The same health answer counts as a failed connection and still yields a usable date.
    EXPECT_FALSE(run(client->testConnection()));
    const DateTime date = run(client->fetchServerDateUtc());
    EXPECT_EQ(date, DateTime::parse("2026-09-02T10:11:12Z"));
    EXPECT_TRUE(date.isUtc());
}

TEST_F(ApiClientTest, TheServerDateFallsBackToTheLocalClock) {
    // The test clock moves only when advanced, so the fallback can be compared exactly.
    const auto local = DateTime::fromMicros(time->nowMicros(), true);
    server.setServerDate("not a date");
    EXPECT_EQ(run(client->fetchServerDateUtc()), local);

    server.addFault("GET", "/_health", Fault::hang());
    auto waiting = client->fetchServerDateUtc();
    // Two, because the request with the unreadable date was the first. The clock may be advanced
    // only once the second is waiting; otherwise its time limit could start after the jump.
    ASSERT_TRUE(server.waitForRequests(2));
    time->advance(60s);
    const DateTime date = run(std::move(waiting));
    // The fallback reads the clock when the request is given up, not when it was started: 60
    // seconds later is 60,000,000 microseconds more.
    EXPECT_EQ(date.microsecondsSinceEpoch(), local.microsecondsSinceEpoch() + 60'000'000);
    EXPECT_TRUE(date.isUtc());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// Two requests refused together renew together with the same single-use refresh token: the server takes one
// and refuses the other, and the session goes on under the new pair.
TEST_F(LoginTest, ARenewalRefusedBesideOneThatTookEndsNoSession) {
    run(client->connect("agent@venue.test", "s3cret pass"));
    int ended = 0;
    QObject::connect(sessionEnd.get(), &ServerSessionEnd::ended, [&] { ++ended; });
    // Both are started before either is awaited, so both send the refresh token that is stored
    // now.
    auto first = client->reconnect();
    auto second = client->reconnect();
    const bool firstRenewed = run(std::move(first));
    const bool secondRenewed = run(std::move(second));
    // Exactly one succeeds, but which one depends on the server, so neither is named.
    EXPECT_NE(firstRenewed, secondRenewed);
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(tokens->stored.has_value());
    EXPECT_EQ(tokens->stored->token, server.lastToken());
    run(client->get("/api/zones"));
    EXPECT_EQ(server.requests().back().header("Authorization").toStdString(), "Bearer " + server.lastToken());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// A renewal of a session that ended while it waited belongs to that session's round: whatever it meets, it
// cannot end the session that a later login opened, even beside a renewal of its own round that was refused.
TEST_F(LoginTest, ALateRenewalOfAnEndedSessionEndsNoLaterSession) {
    struct Case {
        const char* name;
        Fault late;
        bool timesOut = false;
    };
    Fault refusedLate = Fault::json(401, {{"code", 401}, {"message", "Invalid refresh token"}});
    // Combines a refusal with a held answer, so that the 401 arrives only after the later login.
    refusedLate.holdAnswer = true;
    const Case cases[] = {
        {"renewed late", Fault::held()},
        {"refused late", refusedLate},
        {"no answer", Fault::hang(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(client->connect("agent@venue.test", "s3cret pass"));
        int ended = 0;
        auto counting = QObject::connect(sessionEnd.get(), &ServerSessionEnd::ended, [&] { ++ended; });
        server.clearRequests();
        // Applies to the first renewal only; the second one below meets the server's own check and
        // is refused at once.
        server.addFault("POST", "/api/auth/refresh", c.late);
        auto late = client->reconnect();
        ASSERT_TRUE(server.waitForRequests(1));
        // Its round-mate is refused while it waits: the round stays open.
        const Token pair = *tokens->stored;
        tokens->stored->refreshToken = "unknown-refresh==";
        EXPECT_FALSE(run(client->reconnect()));
        tokens->stored = pair;
        EXPECT_EQ(ended, 0);

        run(client->connect("agent@venue.test", "s3cret pass"));
        const std::string bearer = server.lastToken();
        // A hanging request has no answer to release; advancing the clock past its time limit is
        // what ends it.
        if (c.timesOut)
            time->advance(60s);
        else
            server.releaseHeldAnswers();
        // False even for the answer that renewed successfully: its pair belongs to the ended
        // session and must not replace the later login's.
        EXPECT_FALSE(run(std::move(late)));

        EXPECT_EQ(ended, 0);
        // An emptied store yields an empty token here, so the comparison fails cleanly instead of
        // reading a missing value.
        EXPECT_EQ(tokens->stored.value_or(Token{}).token, bearer);
        EXPECT_EQ(run(client->get("/api/zones")).status, 404);
        EXPECT_EQ(server.requests().back().header("Authorization").toStdString(), "Bearer " + bearer);
        // The slot refers to a counter local to this pass and must not outlive it.
        QObject::disconnect(counting);
    }
}

// A renewal answered 200 without what it needs fails, and its round is settled with it: the next round,
// refused by the server, ends the session.
TEST_F(LoginTest, ARenewalThatFailsOnItsAnswerLeavesTheNextRoundWhole) {
    struct Case {
        const char* name;
        Fault answer;
    };
    Fault withoutUser = Fault::json(200, {{"tokenExpiresAt", 1797339600}});
    // Adds both cookies, so the missing user is the only thing wrong with this answer and the
    // token check cannot be what fails.
    withoutUser.answer->headers.append(
        qMakePair(QByteArray("Set-Cookie"), QByteArray("BEARER=eyJ.without.user; path=/; secure")));
    withoutUser.answer->headers.append(qMakePair(
        QByteArray("Set-Cookie"), QByteArray("refresh_token=d2l0aG91dA==; path=/api/auth/refresh")));
    const Case cases[] = {
        {"no token cookies", Fault::json(200, {{"user", {{"email", "agent@venue.test"}}}})},
        {"no user", withoutUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(client->connect("agent@venue.test", "s3cret pass"));
        int ended = 0;
        auto counting = QObject::connect(sessionEnd.get(), &ServerSessionEnd::ended, [&] { ++ended; });
        server.addFault("POST", "/api/auth/refresh", c.answer);
        EXPECT_FALSE(run(client->reconnect()));
        // A faulty 200 is a failed renewal but no refusal by the server, so the session stays.
        EXPECT_EQ(ended, 0);

        server.forgetSessions();
        EXPECT_FALSE(run(client->reconnect()));
        // If the failed renewal had left its round open, this refusal would seem to have a
        // round-mate still waiting and the count would stay 0. Exactly 1 also rules out a second
        // signal for the same end.
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(tokens->stored.has_value());
        EXPECT_FALSE(users->stored.has_value());
        run(client->get("/_health"));
        EXPECT_FALSE(server.requests().back().hasHeader("Authorization"));
        QObject::disconnect(counting);
    }
}

} // namespace
} // namespace quorvel::test
