/*
 * Runs the repositories that read and write through the HTTP client against a fake server, and
 * checks the requests it recorded as well as the entities or error texts that come back. The
 * fixture logs in first and then clears the recorded requests, so that a test can count from its
 * own first call. A test prepares a collection or queues faults, runs a repository task to its end
 * and inspects the server's record. The list repositories are wrapped in type-erased cases so that
 * one loop can page and count entities of different types.
 */
#include "tests/infrastructure/http_client/api_client_fixture.h"

#include "infrastructure/http_client/repository/device_repository.h"
#include "infrastructure/http_client/repository/list_repositories.h"

#include <gmock/gmock.h>

#include <functional>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Query = QList<QPair<QString, QString>>;

// A logged-in client and the repositories under test.
class ServerRepositoryTest : public ApiClientTest {
protected:
    // Clearing comes last because the login itself leaves requests in the record; without it the
    // index and size checks in the tests would be off. The empty collection gives find() a
    // readable answer in tests that look only at the query.
    ServerRepositoryTest() {
        run(client->connect("agent@venue.test", "s3cret pass"));
        server.setCollection("/api/surveys", {});
        server.clearRequests();
    }

    api::SurveyRepository surveys{client};
    api::DeviceRepository devices{client};
};

// The expected queries are lists of pairs, so the comparison covers the order as well as the
// values, and a name such as "groups[]" can occur twice.
TEST_F(ServerRepositoryTest, FindBuildsItsQueryFromCriteriaLimitAndPage) {
    // Marks an argument the case leaves out. It is never passed on: the matching field of FindArgs
    // stays unset, which is what brings in the default limit of 30.
    constexpr std::int64_t none = -1;
    struct Case {
        const char* name;
        Json criteria; // null: none given
        std::int64_t limit;
        std::int64_t offset;
        Query expected;
    };
    // Criteria come first, then limit, then page, and a limit or page already among the criteria
    // replaces the argument: limit 5 beats 200 and page 9 beats 3. With an "id[gt]" criterion both
    // the page 4 of the criteria and the offset 2 disappear, while limit 50 stays.
    const Case cases[] = {
        {"defaults", nullptr, none, none, {{"limit", "30"}}},
        {"criteria, then limit, then page",
         {{"order[id]", "asc"}},
         200,
         3,
         {{"order[id]", "asc"}, {"limit", "200"}, {"page", "3"}}},
        {"an id cursor sends no page",
         {{"id[gt]", 120}, {"page", 4}},
         50,
         2,
         {{"id[gt]", "120"}, {"limit", "50"}}},
        {"the caller's limit and page win",
         {{"limit", 5}, {"page", 9}},
         200,
         3,
         {{"limit", "5"}, {"page", "9"}}},
        {"lists, booleans, none and empty text",
         {{"groups[]", {"a", "b c"}}, {"active", true}, {"zone", nullptr}, {"name", ""}},
         none,
         none,
         {{"groups[]", "a"},
          {"groups[]", "b c"},
          {"active", "true"},
          {"zone", "null"},
          {"name", ""},
          {"limit", "30"}}},
    };
    for (const auto& c : cases) {
        FindArgs args;
        // A null here means "no criteria", so the field is left unset instead of being given a
        // JSON null.
        if (!c.criteria.is_null()) {
            args.criteria = c.criteria;
        }
        if (c.limit != none) {
            args.limit = c.limit;
        }
        if (c.offset != none) {
            args.offset = c.offset;
        }
        run(surveys.find(args));
        // The record grows with each case, so the newest request is the one to check; the name
        // tells which case failed.
        EXPECT_EQ(server.requests().back().query, c.expected) << c.name;
        EXPECT_EQ(server.requests().back().path, "/api/surveys") << c.name;
    }
}

// The caller's limit of 200 is overwritten with 0 and keeps its place ahead of "order[id]". The
// result is still 2, since it is the server's total and not the size of a page.
TEST_F(ServerRepositoryTest, TotalItemsAsksForLimitZeroAndReadsTheCount) {
    server.setCollection("/api/surveys", {Json{{"@id", "/api/surveys/1"}}, Json{{"@id", "/api/surveys/2"}}});
    EXPECT_EQ(run(surveys.totalItems(Json{{"limit", 200}, {"order[id]", "asc"}})), 2);
    EXPECT_EQ(server.requests().back().query, (Query{{"limit", "0"}, {"order[id]", "asc"}}));
}

// Ids 9 and 3 and the names "second" and "first" are both in descending order, so sorting by
// either one would swap the results and fail the test.
TEST_F(ServerRepositoryTest, FindReadsTheMembersInTheServersOrder) {
    server.setCollection("/api/surveys", {Json{{"@id", "/api/surveys/9"}, {"name", "second"}},
                                          Json{{"@id", "/api/surveys/3"}, {"name", "first"}}});
    const auto found = run(surveys.find());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "second");
    EXPECT_EQ(found[1].name, "first");
}

// The status is 200, but the body has "items" in place of the member list, so reading fails after
// a successful request. The text must hold the criteria, the limit and the offset under its query
// name "page", followed by the response.
TEST_F(ServerRepositoryTest, AnUnreadableListCarriesTheParametersAndTheBody) {
    server.addFault("GET", "/api/surveys", Fault::json(200, {{"items", Json::array()}}));
    const auto text = errorText([&] { run(surveys.find(FindArgs{Json{{"order[id]", "asc"}}, 10, 1})); });
    EXPECT_THAT(text, HasSubstr(R"("order[id]":"asc","limit":10,"page":1,"response")"));
    EXPECT_THAT(text, HasSubstr(R"(items)"));
}

TEST_F(ServerRepositoryTest, A401IsRetriedOnceAfterASuccessfulRefresh) {
    server.setCollection("/api/surveys", {Json{{"@id", "/api/surveys/1"}}});
    // The stored token is still sent, the server refuses it, and the client renews it and repeats
    // the call. That makes three requests: list, refresh, list.
    server.expireTokens();
    EXPECT_EQ(run(surveys.find()).size(), 1u);
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[0].path, "/api/surveys");
    EXPECT_EQ(server.requests()[1].path, "/api/auth/refresh");
    // Comparing with the server's latest token proves that the repeat carries the renewed one and
    // not the expired one.
    EXPECT_EQ(server.requests()[2].header("Authorization").toStdString(), "Bearer " + server.lastToken());
}

TEST_F(ServerRepositoryTest, ASecond401FailsWithItsBody) {
    // Queued faults are used up in order: the first 401 leads to a refresh, the second answers the
    // repeat. The error therefore carries the second body, and there is no third attempt.
    server.addFault("GET", "/api/surveys", Fault::status(401, R"({"message":"first"})"));
    server.addFault("GET", "/api/surveys", Fault::status(401, R"({"message":"second"})"));
    EXPECT_EQ(errorText([&] { run(surveys.find()); }), R"(Exception: {"message":"second"})");
    EXPECT_EQ(server.requestsTo("/api/surveys").size(), 2u);
}

TEST_F(ServerRepositoryTest, A401WithoutAStoredTokenFailsWithTheFirstBody) {
    // With no stored token there is nothing to renew, so the first 401 is final and no refresh
    // request is sent.
    tokens->stored.reset();
    server.addFault("GET", "/api/surveys", Fault::status(401, R"({"message":"expired"})"));
    EXPECT_EQ(errorText([&] { run(surveys.find()); }), R"(Exception: {"message":"expired"})");
    EXPECT_TRUE(server.requestsTo("/api/auth/refresh").empty());
}

TEST_F(ServerRepositoryTest, OtherStatusesFailWithTheBodyHtmlIncluded) {
    server.addFault("GET", "/api/surveys", Fault::html(500, "<html><body>Oops</body></html>"));
    EXPECT_EQ(errorText([&] { run(surveys.find()); }), "Exception: <html><body>Oops</body></html>");
    // The status is fine here but the total is text, not a number. The failure has the same form
    // as for a bad status: the whole body after "Exception: ".
    server.addFault("GET", "/api/surveys", Fault::status(200, "{\"hydra:totalItems\": \"many\"}"));
    EXPECT_EQ(errorText([&] { run(surveys.totalItems()); }), "Exception: {\"hydra:totalItems\": \"many\"}");
}

// A conflict (409) or a 599 does not fail the insert: the device passed in comes back unchanged,
// so its id stays "id" instead of a server path. A caller can tell a real registration by the id.
TEST_F(ServerRepositoryTest, ADevicePostSendsTypeAndSerialAndFallsBackOn409And599) {
    server.setCollection("/api/scan/devices", {});
    const Device sent{"id", "DESKTOP-7", "linux-6.1"};
    const auto registered = run(devices.insert(sent));
    // The local id is not part of the body. The text is compared as a whole, so the key order
    // matters too.
    EXPECT_EQ(server.requests().back().body, R"({"type":"DESKTOP-7","serialNumber":"linux-6.1"})");
    EXPECT_THAT(registered.id, HasSubstr("/api/scan/devices/"));
    EXPECT_EQ(registered.type, "DESKTOP-7");

    for (int status : {409, 599}) {
        server.addFault("POST", "/api/scan/devices", Fault::json(status, {{"detail", "duplicate"}}));
        // Without a serial number the key is left out of the body; it is not sent as null.
        const auto fallback = run(devices.insert(Device{"id", "DESKTOP-7", std::nullopt}));
        EXPECT_EQ(fallback.id, "id") << status;
        EXPECT_EQ(server.requests().back().body, R"({"type":"DESKTOP-7"})") << status;
    }
    // A 422 is outside the two tolerated statuses, so the insert throws with the server's body.
    server.addFault("POST", "/api/scan/devices",
                    Fault::json(422, {{"status", 422}, {"detail", "bad serial"}}));
    EXPECT_EQ(errorText([&] { run(devices.insert(sent)); }),
              R"(Exception: {"status":422,"detail":"bad serial"})");
}

// The renewal works for writes as for reads: the first POST is refused with 401 and the same one
// is sent again, which gives two requests to the endpoint. If the repeat is refused as well, its
// body, {"n":2}, is the one reported.
TEST_F(ServerRepositoryTest, APostAnswered401IsRepeatedOnceAfterARefresh) {
    server.setCollection("/api/scan/devices", {});
    server.expireTokens();
    const auto registered = run(devices.insert(Device{"id", "DESKTOP-7", "linux-6.1"}));
    EXPECT_THAT(registered.id, HasSubstr("/api/scan/devices/"));
    EXPECT_EQ(server.requestsTo("/api/scan/devices").size(), 2u);

    server.addFault("POST", "/api/scan/devices", Fault::status(401, R"({"n":1})"));
    server.addFault("POST", "/api/scan/devices", Fault::status(401, R"({"n":2})"));
    EXPECT_EQ(errorText([&] { run(devices.insert(Device{"id", "x", "y"})); }), R"(Exception: {"n":2})");
}

TEST_F(ServerRepositoryTest, ADeviceReadAnswered404GivesADeviceWithAnEmptyId) {
    server.setCollection("/api/scan/devices", {Json{{"@id", "/api/scan/devices/42"}, {"type", "pc"}}});
    const auto found = run(devices.findOne("42"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, "/api/scan/devices/42");
    EXPECT_EQ(found->type, "pc");

    // A missing device is not an empty optional: the result has a value whose id is "" and whose
    // type is unset. Callers must test the id, because has_value() is true in both cases.
    const auto missing = run(devices.findOne("43"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->id, "");
    EXPECT_EQ(missing->type, std::nullopt);

    // The raw path is checked because decoding would hide the escaping: "/" becomes %2F and "?"
    // becomes %3F, so the id stays one path segment and starts no query.
    run(devices.findOne("a/b?c"));
    EXPECT_EQ(server.requests().back().rawPath, "/api/scan/devices/a%2Fb%3Fc");
}

TEST_F(ServerRepositoryTest, APostThatNeverAnswersFailsWithTimeout) {
    server.addFault("POST", "/api/scan/devices", Fault::hang());
    auto posting = devices.insert(Device{"id", "pc", "linux"});
    // The request must have reached the server before the virtual clock moves. Time advanced
    // earlier could pass before the request's timer is set, and the task would then keep waiting.
    ASSERT_TRUE(server.waitForRequests(1));
    time->advance(60s);
    EXPECT_EQ(errorText([&] { run(std::move(posting)); }), "Exception: Timeout");
}

// Each refusal comes before any traffic, which the empty request record at the end confirms.
TEST_F(ServerRepositoryTest, OperationsTheServerLayerDoesNotOfferAreRefused) {
    EXPECT_THROW(run(devices.find()), NotImplementedError);
    EXPECT_THROW(run(surveys.insert(Survey{})), NotImplementedError);
    EXPECT_THROW(run(surveys.deleteAll()), NotImplementedError);
    EXPECT_THROW((void)surveys.rawEndpoint(), std::logic_error);
    EXPECT_TRUE(server.requests().empty());
}

// Every list repository, type-erased: its endpoint, one server item of its kind and what it found.
struct ListRepositoryCase {
    std::string endpoint;
    Json item; // "@id" is added per item
    // The ids come back as strings so that repositories with different entity types fit one
    // signature.
    std::function<QCoro::Task<std::vector<std::string>>(FindArgs)> findIds;
    std::function<QCoro::Task<std::int64_t>()> count;
};

// Builds a case for one repository type. Both closures share ownership of the repository, so it
// lives as long as either of them.
template <class Repository>
ListRepositoryCase listCase(const std::shared_ptr<AccessControlApiClient>& client, std::string endpoint,
                            Json item) {
    auto repository = std::make_shared<Repository>(client);
    // This lambda is a coroutine, and its captures live in the lambda object, not in the coroutine
    // frame. The case holding it must therefore outlive the task, while the arguments are taken by
    // value and stay valid across the co_await.
    auto findIds = [repository](FindArgs args) -> QCoro::Task<std::vector<std::string>> {
        const auto entities = co_await repository->find(std::move(args));
        std::vector<std::string> ids;
        for (const auto& entity : entities) {
            // Some entities have an optional id and others a plain string. The check is made at
            // compile time for each type, so only the branch that fits is compiled; an unset id
            // becomes "" and shows up in the comparison.
            if constexpr (requires { entity.id.value(); }) {
                ids.push_back(entity.id.value_or(""));
            } else {
                ids.push_back(entity.id);
            }
        }
        co_return ids;
    };
    return {std::move(endpoint), std::move(item), findIds, [repository] { return repository->totalItems(); }};
}

class ListRepositoriesTest : public ServerRepositoryTest {
protected:
    // References appear in both forms, as a plain path (the event of a show) and as an object with
    // its own "@id" (the event of a zone event), so reading has to cope with either.
    const std::vector<ListRepositoryCase> cases{
        listCase<api::TicketRepository>(client, "/api/ticket_optim/tickets", {{"status", 0}}),
        listCase<api::PartnerRepository>(client, "/api/partners", {{"name", "Box office"}}),
        listCase<api::EventRepository>(client, "/api/events", {{"name", "Gala"}}),
        listCase<api::ShowRepository>(client, "/api/catalog/shows", {{"event", "/api/events/1"}}),
        listCase<api::ZoneRepository>(client, "/api/zones", {{"name", "Hall"}}),
        listCase<api::ZoneEventRepository>(
            client, "/api/zone_events",
            {{"zone", "/api/zones/1"}, {"event", {{"@id", "/api/events/1"}}}, {"zoneRules", Json::array()}}),
        listCase<api::ZoneRuleRepository>(client, "/api/zone_rules", Json::object()),
        listCase<api::GateRepository>(client, "/api/gates", {{"name", "North"}}),
        listCase<api::GatePriceRepository>(
            client, "/api/gate_prices",
            {{"gate", "/api/gates/1"}, {"price", {{"@id", "/api/catalog_optim/prices/1"}}}, {"type", 1}}),
        listCase<api::ZonePriceRepository>(client, "/api/zone_prices",
                                           {{"price", "/api/catalog_optim/prices/1"}, {"type", 0}}),
        listCase<api::PriceRepository>(client, "/api/catalog_optim/prices", {{"name", "Adult"}}),
        listCase<api::SurveyRepository>(client, "/api/surveys", {{"name", "Origin"}}),
        listCase<api::AccessRightRepository>(client, "/api/scan/zone_access_rights", Json::object()),
    };
};

TEST_F(ListRepositoriesTest, EachPagesAndCountsItsOwnEndpoint) {
    for (const auto& c : cases) {
        std::vector<Json> items;
        // In number order 3 would come before 12, so a repository that sorted by number would fail
        // the check below.
        for (const char* number : {"12", "3"}) {
            Json item = c.item;
            item["@id"] = c.endpoint + "/" + number;
            items.push_back(item);
        }
        server.setCollection(QString::fromStdString(c.endpoint), items);
        // Clearing for each case makes request 0 the find and request 1 the count.
        server.clearRequests();

        EXPECT_EQ(run(c.findIds({})), (std::vector<std::string>{c.endpoint + "/12", c.endpoint + "/3"}))
            << c.endpoint;
        EXPECT_EQ(run(c.count()), 2) << c.endpoint;
        ASSERT_EQ(server.requests().size(), 2u) << c.endpoint;
        EXPECT_EQ(server.requests()[0].path.toStdString(), c.endpoint);
        EXPECT_EQ(server.requests()[0].query, (Query{{"limit", "30"}})) << c.endpoint;
        EXPECT_EQ(server.requests()[1].path.toStdString(), c.endpoint);
        EXPECT_EQ(server.requests()[1].query, (Query{{"limit", "0"}})) << c.endpoint;
    }
}

// The zone repository keeps the criteria and page 2 but replaces the asked limit of 100 with 30.
// The access right repository drops all three arguments and sends just the default limit.
TEST_F(ListRepositoriesTest, ZonesComeByThirtyAndAccessRightsIgnoreTheirArguments) {
    server.setCollection("/api/zones", {});
    server.setCollection("/api/scan/zone_access_rights", {});
    const FindArgs asked{Json{{"zoneEvents.zone", "/api/zones/4"}}, 100, 2};
    // The temporary repository lives until the end of the full expression, so it is still there
    // while run() finishes the task.
    run(api::ZoneRepository(client).find(asked));
    EXPECT_EQ(server.requests().back().query,
              (Query{{"zoneEvents.zone", "/api/zones/4"}, {"limit", "30"}, {"page", "2"}}));
    run(api::AccessRightRepository(client).find(asked));
    EXPECT_EQ(server.requests().back().query, (Query{{"limit", "30"}}));
}

// The host is split at the slash: "scan.example.org" becomes the API host and "/api", slash
// included, the prefix. The setting is changed after the repository was built, so it must be read
// at the time of the call.
TEST_F(ServerRepositoryTest, OverWriteCheckFollowsTheHostSetting) {
    settings->host = "scan.example.org/api";
    EXPECT_EQ(surveys.overWriteCheck(), Json({{"prefixHost", "/api"}, {"apiHost", "scan.example.org"}}));
}

} // namespace
} // namespace quorvel::test
