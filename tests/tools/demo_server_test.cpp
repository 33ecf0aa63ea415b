// The built demo server as a newcomer meets it: over TLS trusting only the demo CA made for this build, with
// the real server client, downloaders and SQLite file.

#include "core/application/downloader/download_criteria.h"
#include "core/application/downloader/downloaders.h"
#include "core/application/scan/scan_stamp.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/config/deployment_config.h"
#include "core/domain/enum/ticket_status.h"
#include "core/domain/model/user.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/http_client/repository/barcode_audit_repository.h"
#include "infrastructure/http_client/repository/list_repositories.h"
#include "infrastructure/http_client/repository/ticket_lookup_repositories.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/database_repositories.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "infrastructure/persistence/key_value/synchronization_repositories.h"
#include "infrastructure/security/bcrypt_password_hash_verifier.h"
#include "tests/core/application/scan/scan_test_repositories.h"
#include "tests/core/application/scan/scan_test_settings.h"
#include "tests/support/download_stand_ins.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/fake_server/fake_api_client_settings.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"
#include "tests/support/fake_server/fake_ticket_endpoints.h"
#include "tests/support/fake_server/list_query.h"
#include "tests/support/file_mode.h"
#include "tests/support/in_memory_record_repository.h"
#include "tests/support/run_task.h"
#include "tests/support/virtual_time.h"
#include "tests/tools/demo_server_process.h"
#include "tools/demo_server/demo_venue.h"
#include "tools/demo_server/online_ticket_lookup.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using ::testing::HasSubstr;
using DemoTokenStore = InMemoryRecordRepository<Token, TokenRepositoryInterface>;
using DemoUserStore = InMemoryRecordRepository<User, UserRepositoryInterface>;

// Given both to the process and to generateDemoVenue in the tests, along with the seed, so that
// what is computed here describes the venue the process serves. Changing either number changes
// which tickets exist, and may leave a sample kind without a ticket.
constexpr int kDemoTestTickets = 600;
// A seed whose small venue holds samples of every kind, subscriptions (one ticket in fifty) included.
constexpr int kDemoTestSeed = 5;

// What a device holds to speak to the demo: a temporary folder, a virtual clock, and a server client with its
// key-value store in that folder.
struct DemoClientParts {
    // The clock can be handed in so that a derived class starts the device at a chosen moment; by
    // default it starts at VirtualTime's own default.
    explicit DemoClientParts(std::shared_ptr<VirtualTime> clock = std::make_shared<VirtualTime>())
        : time(std::move(clock)) {}

    // The order of these members matters: the key-value store takes its path from the folder, and
    // the client is built from the settings, the clock and the store, so each must be declared
    // before what uses it.
    QTemporaryDir folder;
    std::shared_ptr<VirtualTime> time;
    std::shared_ptr<FakeApiClientSettings> settings = std::make_shared<FakeApiClientSettings>();
    std::shared_ptr<KeyValueStore> keyValue = std::make_shared<KeyValueStore>(folder.filePath("prefs.json"));
    // The host given here is a filler; the tests put the real one in settings->host before they
    // connect. The same VirtualTime is passed twice, as the clock and as the timer source.
    std::shared_ptr<AccessControlApiClient> client = std::make_shared<AccessControlApiClient>(
        "unused.invalid", AccessControlApiClient::Dependencies{
                              settings, std::make_shared<DemoTokenStore>(), std::make_shared<DemoUserStore>(),
                              time, time, std::make_shared<KeyValueStorage>(keyValue), nullptr});
};

// A demo server on a free port with a stamp file in a temporary folder, and a client that trusts only the
// demo CA.
class DemoServerTest : public ::testing::Test, protected DemoClientParts {
protected:
    // Checks for the CA first, so that a build without one fails with the missing path and not
    // with a TLS error later. The host is set before any request is made, from the port the
    // fixture has already chosen.
    void SetUp() override {
        ASSERT_FALSE(DemoServerProcess::caCertificate().isEmpty())
            << "no demo CA in " << qPrintable(DemoServerProcess::caFile());
        settings->host = "127.0.0.1:" + std::to_string(port);
        client->addTrustedRootCertificates(DemoServerProcess::caCertificate());
        startServer();
    }

    // Gives the same port, venue and stamp file at each start. A restart within a test therefore
    // comes back at the address the client already uses and reads the stamps kept by the run
    // before.
    QStringList arguments() const {
        return {"--port", QString::number(port),          "--tickets", QString::number(kDemoTestTickets),
                "--seed", QString::number(kDemoTestSeed), "--stamps",  stampFile()};
    }
    // A failed ASSERT leaves this function but not its caller, so a test that restarts the server
    // runs on after a failed start, with the output and errors of the process in the report.
    void startServer() {
        ASSERT_TRUE(server.start(arguments()))
            << server.output().toStdString() << server.errors().toStdString();
    }
    QString stampFile() const { return folder.filePath("stamps.json"); }
    // An ASSERT cannot stand in a function that returns a value, so a file that does not open is
    // recorded as a failure and the parse still runs on whatever was read.
    Json stampFileDocument() const {
        QFile file(stampFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Json::parse(file.readAll().toStdString());
    }

    template <class T> static T run(QCoro::Task<T>&& task) { return runTask(std::move(task)); }

    // The sample barcodes the server printed at start, as (kind, barcode).
    std::vector<std::pair<std::string, std::string>> printedSamples() const {
        // Reads the text that start collected, which goes at least as far as the thirteen zeros it
        // waits for. A line "  7010000000008  some kind: text" gives the barcode as capture 1 and
        // "some kind" as capture 2, stored the other way round. The multiline option lets ^ match
        // at the start of each line, not just of the whole output.
        std::vector<std::pair<std::string, std::string>> printed;
        const QRegularExpression line(QStringLiteral("^  (\\d+)  ([^:]+): "),
                                      QRegularExpression::MultilineOption);
        for (auto match = line.globalMatch(QString::fromUtf8(server.output())); match.hasNext();) {
            const auto found = match.next();
            printed.emplace_back(found.captured(2).toStdString(), found.captured(1).toStdString());
        }
        return printed;
    }

    // Chosen once when the fixture is built, since the host setting, the first start and a restart
    // must all name the same port.
    const quint16 port = DemoServerProcess::freePort();
    // Members of this class are destroyed before those of its bases, so the process is stopped
    // before the temporary folder with its stamp file is removed.
    DemoServerProcess server;
};

TEST_F(DemoServerTest, TheDemoAgentLogsInWithEveryRoleAndTheOtherAccountIsRefusedByTheRoleCheck) {
    // The answer to a login holds "user" when the server accepted it. That is asserted before the
    // user is parsed, and the whole answer is printed if it is missing.
    const Json agent = run(client->connect(demo::demoAgent().email, demo::demoAgent().password));
    ASSERT_TRUE(agent.contains("user")) << agent.dump();
    const User user = User::fromJson(agent["user"]);
    EXPECT_TRUE(user.isScanRoleAllowed());
    EXPECT_TRUE(user.isMarkDownRoleAllowed());
    EXPECT_TRUE(user.isAccessSettingsRoleAllowed());
    EXPECT_TRUE(user.isAccessAdvancedSettingsRoleAllowed());
    EXPECT_EQ(run(client->get("/api/zones")).status, 200);

    // The server lets the second account in; the login's role check is what refuses it.
    const Json refused = run(client->connect(demo::refusedAgent().email, demo::refusedAgent().password));
    ASSERT_TRUE(refused.contains("user")) << refused.dump();
    EXPECT_FALSE(User::fromJson(refused["user"]).isScanRoleAllowed());

    // A wrong password comes back as an answer without "user", unlike the second account above,
    // which does get its user and fails on the role alone.
    const Json wrong = run(client->connect(demo::demoAgent().email, "not the password"));
    EXPECT_FALSE(wrong.contains("user")) << wrong.dump();
}

TEST_F(DemoServerTest, TheTicketDownloadFillsARealSqliteFile) {
    run(client->connect(demo::demoAgent().email, demo::demoAgent().password));
    auto database = std::make_shared<MyDatabase>(folder.path());
    auto downloadSettings = std::make_shared<FakeDownloadSettings>();
    // A lambda cannot capture a member by name, so the shared pointer is copied to a local first.
    // The callback then holds its own share of the client and does not depend on the fixture.
    auto api = client;
    auto downloader = std::make_shared<TicketDownloader>(
        std::make_shared<api::TicketRepository>(client), std::make_shared<db::TicketRepository>(database),
        std::make_shared<key_value::SynchronizationTicketRepository>(keyValue),
        DownloaderServices{downloadSettings, [api]() { return api->fetchServerDateUtc(); }, time});
    DownloadEvents events;
    // Listening starts before the download, so that no event of it can be missed.
    events.listenTo(downloader->stream());
    // Asks for the tickets of zone 1 whose event is not checked externally. The count expected
    // below leaves out event 3 for the same reason.
    run(downloader->download(
        Json{{"show.event.zoneEvents.zone", "1"}, {"show.event.zoneEvents.isExternalCheck", false}}, false,
        false, true));
    // The end is taken from the event stream, not from the task having returned. The wait keeps
    // the event loop running for up to 60 seconds and ends on a failure too, which the next check
    // tells apart from success.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.ended(); }, 60'000));
    ASSERT_TRUE(events.done()) << testing::PrintToString(events.errors);

    // Every ticket of the main zone but those the server checks itself.
    const auto venue =
        demo::generateDemoVenue({kDemoTestSeed, kDemoTestTickets, 3}, DateTime::fromSeconds(0, true));
    // Counted on a venue generated here for second 0, not for the present hour. This holds as long
    // as the seed and the ticket count alone decide which event a ticket belongs to.
    std::int64_t expected = 0;
    for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
        // The comparison adds 1 or 0: were 40 of the 600 tickets for event 3, the expected count
        // would be 560.
        expected += ticket["show"]["event"]["id"] != "/api/events/3";
    }
    // With nothing expected, an empty database would pass the checks below.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(database->totalItemsTickets(Json{{"type", "total"}}), expected);
    // Read back from the file itself.
    SQLite::Database file(folder.filePath(MyDatabase::fileName).toStdString());
    // A second connection sees just what was committed to the file, so this tells stored rows from
    // rows still pending in the connection of the database object.
    EXPECT_EQ(file.execAndGet("SELECT COUNT(*) FROM tickets").getInt64(), expected);
}

TEST_F(DemoServerTest, AStampIsKeptAcrossARestartAndTheSameStampPostedTwiceIsKeptOnce) {
    run(client->connect(demo::demoAgent().email, demo::demoAgent().password));
    // Carries "status" as a device would send it; the check of the stamp file further down relies
    // on it being in what was posted.
    const Json stamp{{"ticket", "/api/ticket_optim/tickets/4"},
                     {"zoneRule", "/api/zone_rules/1"},
                     {"barcode", "7010000000008"},
                     {"type", 1},
                     {"compostedAt", "2026-06-05T18:01:02.000Z"},
                     {"device", "/api/scan/devices/1"},
                     {"status", 0}};
    // The first post is accepted with 201 and the repeat is refused with 409, which is how a
    // device can tell a stamp already received from a new one.
    EXPECT_EQ(run(client->post(FakeStampEndpoints::stampPath, stamp.dump())).status, 201);
    EXPECT_EQ(run(client->post(FakeStampEndpoints::stampPath, stamp.dump())).status, 409);
    // The same stamp through the raw endpoint is still the same stamp.
    EXPECT_EQ(run(client->post(FakeStampEndpoints::rawPath, stamp.dump())).status, 409);
    Json other = stamp;
    // Changing the time alone makes it another stamp, although ticket, barcode and device are the
    // same. It goes to the raw endpoint, so each endpoint has now accepted one.
    other["compostedAt"] = "2026-06-05T18:05:00.000Z";
    EXPECT_EQ(run(client->post(FakeStampEndpoints::rawPath, other.dump())).status, 201);
    // Octal 0600: the owner may read and write, group and others may do nothing.
    EXPECT_EQ(fileMode(stampFile()), 0600);

    // A file an earlier version left readable by every user goes private at the restart.
    ASSERT_TRUE(QFile::setPermissions(stampFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The mode is loosened before the stop, so the new process finds the file that way. Stopping
    // waits for the process to end, which frees the port for the start that follows.
    server.stop();
    startServer();
    // Two stamps were accepted, one at each endpoint; the refused repeats do not count.
    EXPECT_THAT(server.output().toStdString(), HasSubstr("(2 restored)"));
    EXPECT_EQ(fileMode(stampFile()), 0600);
    // The earlier login was made with the process that has ended, so the client logs in again
    // before it posts.
    run(client->connect(demo::demoAgent().email, demo::demoAgent().password));
    EXPECT_EQ(run(client->post(FakeStampEndpoints::stampPath, stamp.dump())).status, 409);
    // This stamp was first accepted by the raw endpoint and is refused by the other one here, so
    // the restored stamps of both are compared together.
    EXPECT_EQ(run(client->post(FakeStampEndpoints::stampPath, other.dump())).status, 409);

    const Json file = stampFileDocument();
    // Stamps are filed under the endpoint that accepted them. Of the six posts in this test four
    // were refused, which leaves one stamp in each list.
    ASSERT_EQ(file[FakeStampEndpoints::stampPath].size(), 1u) << file.dump();
    ASSERT_EQ(file[FakeStampEndpoints::rawPath].size(), 1u) << file.dump();
    EXPECT_EQ(file[FakeStampEndpoints::stampPath][0]["barcode"], "7010000000008");
    EXPECT_FALSE(file[FakeStampEndpoints::stampPath][0].contains("status"))
        << "the device's upload state stays on the device";

    // Listed by the stamp download like the venue's own stamps.
    const HttpAnswer listed = run(client->get(FakeStampEndpoints::stampPath, {{"barcode", "7010000000008"}}));
    // One and not two: the stamp sent to the raw endpoint has the same barcode but does not appear
    // in this list.
    EXPECT_EQ(Json::parse(listed.body)["hydra:totalItems"], 1) << listed.body;
}

// Malformed requests get the fake server's own answers, and the server carries on.
TEST_F(DemoServerTest, MalformedRequestsGetTheFakeServersAnswers) {
    // An in-process server that acts as the yardstick. It gets a zone collection, the stamp
    // endpoints and the agent's account, so that the paths and the login used below exist on both
    // sides.
    FakeAccessControlServer reference;
    reference.setCollection("/api/zones", {});
    FakeStampEndpoints referenceStamps(reference);
    reference.addUser(demo::demoAgent().email, demo::demoAgent().password, demo::demoAgent().user);

    struct Malformed {
        std::string path;
        std::string body;
    };
    // Covers text that is not JSON, JSON cut short, valid JSON of the wrong shape (an array or a
    // number where an object belongs) and a path that does not exist.
    const std::vector<Malformed> requests{
        {"/api/authentication_token", "{not json"},
        {"/api/authentication_token", "[]"},
        {"/api/auth/refresh", "\x01\x02"},
        {FakeStampEndpoints::stampPath, "{\"barcode\":"},
        {FakeStampEndpoints::rawPath, "42"},
        {"/api/zones", "not json at all"},
        {"/api/zones", "[1,2]"},
        {"/api/no_such_thing", "{}"},
    };
    // Points the client at one server, logs in, sends the same requests in the same order and
    // collects the answers, so that two runs can be compared index by index. The login comes
    // first, or the requests could be refused for lacking one and not for their content.
    auto answersOf = [&](const std::string& host) {
        settings->host = host;
        std::vector<std::pair<int, std::string>> answers;
        run(client->connect(demo::demoAgent().email, demo::demoAgent().password));
        for (const auto& request : requests) {
            const HttpAnswer answer = run(client->post(request.path, request.body));
            answers.emplace_back(answer.status, answer.body);
        }
        // For this last request just the status is compared; the body is left empty on both sides.
        answers.emplace_back(run(client->get("/api/zones", {{"updatedAt[after]", "not a date"}})).status, "");
        return answers;
    };
    // The demo server is asked first, while the client still trusts the demo CA alone. The CA of
    // the fake server is added afterwards, for the second run.
    const auto demoAnswers = answersOf("127.0.0.1:" + std::to_string(port));
    client->addTrustedRootCertificates(FakeAccessControlServer::caCertificate());
    const auto fakeAnswers = answersOf(reference.host());
    ASSERT_EQ(demoAnswers.size(), fakeAnswers.size());
    for (std::size_t i = 0; i < demoAnswers.size(); ++i) {
        // There is one answer more than there are requests: indexes 0 to 7 have a path to name,
        // and index 8 is the date query.
        EXPECT_EQ(demoAnswers[i], fakeAnswers[i]) << (i < requests.size() ? requests[i].path : "date bound");
        // Equal answers are not enough, since both servers could have accepted the same bad
        // request.
        EXPECT_GE(demoAnswers[i].first, 400);
    }
    // The second run left the client pointed at the reference server, so the host is set back
    // before the demo server is asked for its health.
    settings->host = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(run(client->getHealthResponse()).status, 200) << "the demo server survived";
}

// Each sample barcode printed at start is in the venue, in the state its label says.
TEST_F(DemoServerTest, ThePrintedSampleBarcodesAreInTheVenueInTheStateTheirLabelSays) {
    const auto now = DateTime::now(SystemClock());
    const auto printed = printedSamples();
    // A set, so several barcodes of one kind count once. Comparing the whole set catches a kind
    // that was not printed as well as a label nobody expects.
    std::set<std::string> kinds;
    for (const auto& [kind, barcode] : printed) {
        kinds.insert(kind);
    }
    EXPECT_EQ(kinds,
              (std::set<std::string>{demo::sample_kind::valid, demo::sample_kind::survey,
                                     demo::sample_kind::alreadyEntered, demo::sample_kind::notValidToday,
                                     demo::sample_kind::otherZone, demo::sample_kind::cancelledTicket,
                                     demo::sample_kind::cancelledBarcode, demo::sample_kind::proof,
                                     demo::sample_kind::subscription, demo::sample_kind::external,
                                     demo::sample_kind::unknown}));

    // The venue the process serves: same options, same hour.
    const auto venue = demo::generateDemoVenue({kDemoTestSeed, kDemoTestTickets, 3}, now);
    // Keeps the ticket beside the barcode record, because a cancellation can sit on either of
    // them.
    std::map<std::string, std::pair<Json, Json>> byBarcode; // barcode -> ticket, barcode record
    for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
        for (const Json& barcode : ticket["barcodes"]) {
            byBarcode[barcode["value"]] = {ticket, barcode};
        }
    }
    std::set<std::string> stamped;
    for (const Json& audit : venue.records(venue_endpoint::stamps)) {
        stamped.insert(audit["barcode"].get<std::string>());
    }
    // Follows the IRI of the ticket's first seat to its price record, and gives a null Json when
    // no price has that IRI.
    auto priceOf = [&](const Json& ticket) {
        const std::string iri = ticket["seats"][0]["priceIri"];
        for (const Json& price : venue.records(venue_endpoint::prices)) {
            if (price["@id"] == iri) {
                return price;
            }
        }
        return Json();
    };
    // One seat is enough to exclude the ticket. The price of a zone price record is either an
    // object with an "id" or the bare IRI, so both forms are brought down to the IRI before it is
    // compared with the seat's.
    auto excludedAtMainZone = [&](const Json& ticket) {
        for (const Json& zonePrice : venue.records(venue_endpoint::zonePrices)) {
            for (const Json& seat : ticket["seats"]) {
                if (zonePrice["zone"] == venue.mainZone &&
                    (zonePrice["price"].is_object() ? zonePrice["price"]["id"] : zonePrice["price"]) ==
                        seat["priceIri"]) {
                    return true;
                }
            }
        }
        return false;
    };
    // Both bounds belong to the period: a ticket that starts or ends exactly now counts as valid.
    auto validNow = [&](const Json& ticket) {
        return !now.isBefore(DateTime::parse(ticket["validityStartAt"].get<std::string>())) &&
               !now.isAfter(DateTime::parse(ticket["validityEndAt"].get<std::string>()));
    };

    // The checks run in a fixed order, and a kind leaves the loop at the one it stands for. A
    // sample labelled as not valid today has by then been shown to be neither external nor
    // cancelled, as ticket or as barcode, so its period is the one reason left to refuse it.
    for (const auto& [kind, value] : printed) {
        SCOPED_TRACE(kind + " " + value);
        // Must come before the lookup, as this barcode is meant to be missing from the venue.
        if (kind == demo::sample_kind::unknown) {
            EXPECT_EQ(byBarcode.count(value), 0u);
            continue;
        }
        // An ASSERT, since at() on the next line throws for a barcode that is not there.
        ASSERT_EQ(byBarcode.count(value), 1u);
        const auto& [ticket, barcode] = byBarcode.at(value);
        const bool external = ticket["show"]["event"]["id"] == "/api/events/3";
        if (kind == demo::sample_kind::external) {
            EXPECT_TRUE(external);
            continue;
        }
        EXPECT_FALSE(external);
        if (kind == demo::sample_kind::cancelledTicket) {
            EXPECT_NE(ticket["status"], 0);
            continue;
        }
        EXPECT_EQ(ticket["status"], 0);
        if (kind == demo::sample_kind::cancelledBarcode) {
            EXPECT_NE(barcode["status"], 0);
            continue;
        }
        EXPECT_EQ(barcode["status"], 0);
        if (kind == demo::sample_kind::notValidToday) {
            EXPECT_FALSE(validNow(ticket));
            continue;
        }
        EXPECT_TRUE(validNow(ticket));
        // Compared in both directions: the sample for another zone must be excluded, and the kinds
        // still in the loop must not be. The line below does the same for stamps, so a proof
        // sample, for instance, has to give false twice.
        EXPECT_EQ(excludedAtMainZone(ticket), kind == demo::sample_kind::otherZone);
        EXPECT_EQ(stamped.count(value) > 0, kind == demo::sample_kind::alreadyEntered);
        if (kind == demo::sample_kind::subscription) {
            EXPECT_TRUE(ticket.contains("subNumber"));
            EXPECT_FALSE(priceOf(ticket).contains("survey")) << "its label names no survey";
        } else if (kind == demo::sample_kind::proof) {
            EXPECT_TRUE(priceOf(ticket).value("isProofRequired", false));
        } else if (kind == demo::sample_kind::survey) {
            EXPECT_TRUE(priceOf(ticket).contains("survey"));
        } else if (kind == demo::sample_kind::valid) {
            // A plain valid sample must be none of the special kinds, or its label would hide a
            // survey, a proof or a subscription.
            EXPECT_FALSE(priceOf(ticket).contains("survey"));
            EXPECT_FALSE(priceOf(ticket).value("isProofRequired", false));
            EXPECT_FALSE(ticket.contains("subNumber"));
        }
    }
}

// The device as the README sets it up on the default road: the main zone, the venue's first two events chosen
// in the event choice's default period (today, by the device's clock) and downloaded with the program's own
// criteria into a real SQLite file, and Gate A, judging by the given clock.
class DemoDevice {
public:
    DemoDevice(const QString& folder, std::shared_ptr<AccessControlApiClient> client,
               std::shared_ptr<KeyValueStore> keyValue, std::shared_ptr<VirtualTime> time)
        : _client(std::move(client)), _keyValue(std::move(keyValue)), _time(std::move(time)),
          _database(std::make_shared<MyDatabase>(folder)) {
        // The locator has to be filled before scanTestRepositories reads from it, which is why the
        // manager is built in the body and not in the initializer list.
        db::registerDatabaseRepositories(_locator, _database);
        _manager = std::make_unique<ScanTicketManager>(scanTestRepositories(_locator, _client),
                                                       std::make_shared<ScanTestSettings>(), _time);
        // Event 3 is the one the venue's external tickets belong to. It has to be among the chosen
        // events because they are handed to the online lookup.
        for (const char* id : {"/api/events/1", "/api/events/3"}) {
            Event event;
            event.id = id;
            _events.push_back(event);
        }
    }

    void downloadToday() {
        DownloadScope scope;
        scope.zoneId = _zone.id;
        for (const Event& event : _events) {
            scope.eventIds.push_back(event.id);
        }
        // Microseconds become milliseconds, and the date is taken in local time, as
        // fromMSecsSinceEpoch does by default. At 22:40 UTC on 15 December a device two hours
        // ahead is at 00:40 and asks for the 16th.
        const QDate today = QDateTime::fromMSecsSinceEpoch(_time->nowMicros() / 1000).date();
        scope.firstDay = today;
        scope.lastDay = today;
        // The downloads run one after another, each finished before the next begins, and all take
        // their criteria from the one scope. They leave out what lies on other days, which is what
        // sends tomorrow's tickets to the online lookup.
        download<ShowDownloader, ShowRepositoryInterface, api::ShowRepository,
                 key_value::SynchronizationShowRepository>(download_criteria::shows(scope));
        download<ZoneRuleDownloader, ZoneRuleRepositoryInterface, api::ZoneRuleRepository,
                 key_value::SynchronizationZoneRuleRepository>(download_criteria::zoneRules(scope));
        download<TicketDownloader, TicketRepositoryInterface, api::TicketRepository,
                 key_value::SynchronizationTicketRepository>(download_criteria::tickets(scope));
        // Brings the stamps the server already holds into the local barcode_audits table.
        download<BarcodeAuditDownloader, BarcodeAuditRepositoryInterface, api::BarcodeAuditRepository,
                 key_value::SynchronizationBarcodeAuditRepository>(download_criteria::barcodeAudits(scope));
        download<ZonePriceDownloader, ZonePriceRepositoryInterface, api::ZonePriceRepository,
                 key_value::SynchronizationZonePriceRepository>(download_criteria::zonePrices(scope));
        download<PriceDownloader, PriceRepositoryInterface, api::PriceRepository,
                 key_value::SynchronizationPriceRepository>(download_criteria::prices(scope));
        download<GatePriceDownloader, GatePriceRepositoryInterface, api::GatePriceRepository,
                 key_value::SynchronizationGatePriceRepository>(download_criteria::gatePrices(scope));
    }

    // What the scan screen finds for a barcode: the local ticket (its subscription resolved), else the one
    // the online lookup answers, else the placeholder of an unknown barcode.
    Ticket ticketOf(const std::string& barcode) {
        // A barcode may match one local ticket at most. The check does not stop the method, so
        // with more than one the first is still used and the failure is reported.
        const auto local = runTask(_manager->getTicketsFromBarcode(barcode));
        EXPECT_LE(local.size(), 1u);
        if (!local.empty()) {
            return runTask(_manager->resolveLocalSubscriptionForControl(local.front()));
        }
        // Asked just when nothing local was found, so a downloaded ticket is not looked up online.
        // The chosen events and the zone go with the barcode.
        const auto online = runTask(_manager->getTicketWithApiFromBarcode(barcode, _events, _zone));
        EXPECT_LE(online.size(), 1u);
        // The placeholder has the unknown status, by which expectTheVerdictOfItsKind recognises a
        // barcode found neither locally nor online.
        return online.empty() ? ScanStamp::placeholderTicket(barcode) : online.front();
    }

    const ScanTicketManager& manager() const { return *_manager; }
    const Gate& gateA() const { return _gateA; }

private:
    // Joins one kind of record from server to file: ServerRepository reads it, the repository
    // registered under Interface stores it, and CursorStore works on the device's key-value store.
    // A failed ASSERT inside ends this one download; downloadToday still goes on to the next.
    template <class Downloader, class Interface, class ServerRepository, class CursorStore>
    void download(Json criteria) {
        // The callback gets its own share of the client, so it needs neither this object nor its
        // members.
        auto api = _client;
        auto downloader = std::make_shared<Downloader>(
            std::make_shared<ServerRepository>(_client), _locator.get<Interface>(db::instanceName),
            std::make_shared<CursorStore>(_keyValue),
            DownloaderServices{std::make_shared<FakeDownloadSettings>(),
                               [api] { return api->fetchServerDateUtc(); }, _time});
        DownloadEvents downloadEvents;
        downloadEvents.listenTo(downloader->stream());
        // As in the ticket download test, the listener is connected before the start and the end
        // is read from the events, within 60 seconds.
        runTask(downloader->download(std::move(criteria), false, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return downloadEvents.ended(); }, 60'000));
        ASSERT_TRUE(downloadEvents.done()) << testing::PrintToString(downloadEvents.errors);
    }

    static Zone mainZone() {
        Zone main;
        main.id = "/api/zones/1";
        return main;
    }

    std::shared_ptr<AccessControlApiClient> _client;
    std::shared_ptr<KeyValueStore> _keyValue;
    std::shared_ptr<VirtualTime> _time;
    std::shared_ptr<MyDatabase> _database;
    ServiceLocator _locator;
    // A pointer, because the manager can be built once the locator is filled and not earlier.
    // Being declared after the locator and the database, it is destroyed before them.
    std::unique_ptr<ScanTicketManager> _manager;
    Zone _zone = mainZone();
    std::vector<Event> _events;
    Gate _gateA{"/api/gates/1", "Gate A", true, std::nullopt};
};

// The verdict each kind of sample stands for at Gate A, and what the decision asks to stamp.
struct SampleVerdict {
    ResultDisplayStatus verdict;
    // The status the ticket holds after the decision, which may differ from the one it was found
    // with: a ticket for another day is found with status 0 and ends as incorrectValidityPeriod.
    std::int64_t status;
    // Empty when the decision asks for no stamp. The audit type is then expected to be the
    // ordinary marked one.
    std::optional<std::int64_t> refusalStamp; // stamped by the decision itself
};

const std::map<std::string, SampleVerdict>& verdictOfEachKind() {
    namespace kind = demo::sample_kind;
    // Built at the first call and shared from then on. Its size also serves as the number of kinds
    // the tests must have judged, so a new sample kind needs an entry here. A refusal does not
    // always show in the status: a cancelled barcode leaves the ticket's own status valid, and
    // just the verdict and the stamp tell of it.
    static const std::map<std::string, SampleVerdict> verdicts{
        {kind::valid, {ResultDisplayStatus::valid, TicketStatus::valid, std::nullopt}},
        {kind::survey, {ResultDisplayStatus::valid, TicketStatus::valid, std::nullopt}},
        {kind::alreadyEntered,
         {ResultDisplayStatus::notValid, TicketStatus::allPassed, BarcodeAuditType::allPassed}},
        {kind::notValidToday,
         {ResultDisplayStatus::notValid, TicketStatus::incorrectValidityPeriod, BarcodeAuditType::expired}},
        {kind::otherZone,
         {ResultDisplayStatus::notValid, TicketStatus::priceExcluded, BarcodeAuditType::priceExcluded}},
        {kind::cancelledTicket,
         {ResultDisplayStatus::notValid, TicketStatus::canceled, BarcodeAuditType::ticketCanceled}},
        {kind::cancelledBarcode,
         {ResultDisplayStatus::notValid, TicketStatus::valid, BarcodeAuditType::barcodeCanceled}},
        {kind::proof, {ResultDisplayStatus::warning, TicketStatus::valid, std::nullopt}},
        {kind::subscription, {ResultDisplayStatus::valid, TicketStatus::valid, std::nullopt}},
        {kind::external, {ResultDisplayStatus::valid, TicketStatus::valid, std::nullopt}},
        {kind::unknown, {ResultDisplayStatus::notValid, TicketStatus::unknown, std::nullopt}},
    };
    return verdicts;
}

// Scans a sample at Gate A on the device and checks the verdict its kind stands for.
void expectTheVerdictOfItsKind(DemoDevice& device, const std::string& sampleKind,
                               const std::string& barcode) {
    SCOPED_TRACE(sampleKind + " " + barcode);
    // Stops at a label without an entry, for which at() below would throw.
    ASSERT_EQ(verdictOfEachKind().count(sampleKind), 1u);
    const SampleVerdict& want = verdictOfEachKind().at(sampleKind);
    Ticket ticket = device.ticketOf(barcode);
    // Holds both ways: an external sample must come from the online lookup, and a sample of
    // another kind that turns up as external was missed by the download.
    EXPECT_EQ(ticket.isExternal == true, sampleKind == demo::sample_kind::external) << "found online";
    if (ticket.status == TicketStatus::unknown) {
        // The scan road shows an unknown barcode refused without asking the decision.
        EXPECT_EQ(sampleKind, demo::sample_kind::unknown);
        // A placeholder has nothing more to judge. Had a known kind ended here, the check above
        // would have failed.
        return;
    }
    // The decision writes its result into the ticket, so the status and the display are read after
    // it and not before.
    const StatusCheckResult decision = device.manager().statusChecker(ticket, &device.gateA(), 0, -1, false);
    EXPECT_EQ(ticket.status, want.status);
    EXPECT_EQ(device.manager().getResultDisplay(ticket), want.verdict);
    EXPECT_EQ(decision.needToStamp, want.refusalStamp.has_value());
    // Where no refusal stamp is expected, marked takes its place: a valid sample wants needToStamp
    // false and the type marked.
    EXPECT_EQ(decision.auditType, want.refusalStamp.value_or(BarcodeAuditType::marked));
}

// The demo server process, judged as it runs now.
class DemoSampleDecisionTest : public DemoServerTest {
protected:
    void SetUp() override {
        // The base starts the server and trusts its CA, both needed for the login below. The clock
        // is set before the download because the day asked for is read from it.
        DemoServerTest::SetUp();
        // The process generated its venue by the wall clock: the device judges by it too.
        time->setNow(DateTime::now(SystemClock()).microsecondsSinceEpoch());
        run(client->connect(demo::demoAgent().email, demo::demoAgent().password));
        device.downloadToday();
    }

    // Built with the fixture, before SetUp has run. It shares the clock and the client by pointer,
    // so the time and the login set later reach it too.
    DemoDevice device{folder.path(), client, keyValue, time};
};

TEST_F(DemoSampleDecisionTest, EveryPrintedSampleGetsTheVerdictItsLabelSays) {
    std::set<std::string> judged;
    for (const auto& [sampleKind, barcode] : printedSamples()) {
        judged.insert(sampleKind);
        expectTheVerdictOfItsKind(device, sampleKind, barcode);
    }
    // The helper refuses labels it has no verdict for, so equal sizes mean that all eleven kinds
    // were printed and judged.
    EXPECT_EQ(judged.size(), verdictOfEachKind().size()) << "a sample of every kind";
}

// Tickets the default period leaves out (tomorrow's show) are found by the online lookup, with what the
// decision needs to refuse them as the server knows them.
TEST_F(DemoSampleDecisionTest, TicketsOfTomorrowsShowAreJudgedThroughTheOnlineLookup) {
    const auto venue =
        demo::generateDemoVenue({kDemoTestSeed, kDemoTestTickets, 3}, DateTime::now(SystemClock()));
    // Not in the device's database, since the download covers a single day. That is what makes
    // ticketOf go on to the online lookup.
    const std::string tomorrowsShow = "/api/catalog/shows/2";
    // A price excluded at the zone would refuse the ticket before its validity is looked at.
    std::set<Json> excluded;
    for (const Json& zonePrice : venue.records(venue_endpoint::zonePrices)) {
        // Gathers the prices excluded at any zone, not just at the main one, which is stricter
        // than Gate A needs but leaves no doubt about the reason for a refusal. The price comes as
        // an object or as a bare IRI.
        excluded.insert(zonePrice["price"].is_object() ? zonePrice["price"]["id"] : zonePrice["price"]);
    }
    // True when none of the seats has an excluded price, so a refusal further down has to come
    // from the ticket's status or its period.
    auto soldAtEveryZone = [&](const Json& ticket) {
        return std::none_of(ticket["seats"].begin(), ticket["seats"].end(),
                            [&](const Json& seat) { return excluded.count(seat["priceIri"]) > 0; });
    };
    // ticketStatus picks the record in the generated venue; want is what the device must make of
    // it. Status 1 has to end as canceled, and status 0, good but a day early, as
    // incorrectValidityPeriod.
    struct Case {
        std::string what;
        std::int64_t ticketStatus;
        SampleVerdict want;
    };
    const std::vector<Case> cases{
        {"cancelled",
         1,
         {ResultDisplayStatus::notValid, TicketStatus::canceled, BarcodeAuditType::ticketCanceled}},
        {"valid tomorrow",
         0,
         {ResultDisplayStatus::notValid, TicketStatus::incorrectValidityPeriod, BarcodeAuditType::expired}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json* found = nullptr;
        for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
            // Takes the first ticket that fits. It must have a single barcode, so that the one
            // scanned below stands for the whole ticket.
            if (ticket["showIri"] == tomorrowsShow && ticket["status"] == c.ticketStatus &&
                ticket["barcodes"].size() == 1 && soldAtEveryZone(ticket)) {
                found = &ticket;
                break;
            }
        }
        // Without a matching ticket the case would test nothing, so the search itself has to
        // succeed.
        ASSERT_NE(found, nullptr);
        Ticket ticket = device.ticketOf((*found)["barcodes"][0]["value"]);
        EXPECT_TRUE(ticket.isExternal == true) << "found online";
        const StatusCheckResult decision =
            device.manager().statusChecker(ticket, &device.gateA(), 0, -1, false);
        EXPECT_EQ(ticket.status, c.want.status);
        EXPECT_EQ(device.manager().getResultDisplay(ticket), c.want.verdict);
        // Both cases are refusals the decision stamps itself, so the audit type is compared with a
        // value that is present.
        EXPECT_TRUE(decision.needToStamp);
        EXPECT_EQ(decision.auditType, c.want.refusalStamp);
    }
}

// The demo server's venue served in process as the demo server serves it, with the server's date a minute
// after `now`, and a device two minutes after it, its agent logged in.
class InProcessDemo : public DemoClientParts {
public:
    // Venue, server and device stand a minute apart. For a venue made at 23:59 UTC the server's
    // date is 00:00 of the next day and the device's clock 00:01, so the day can change between
    // making the venue and scanning.
    InProcessDemo(const GeneratedVenue& venue, DateTime now)
        : DemoClientParts(
              std::make_shared<VirtualTime>(now.add(std::chrono::minutes(2)).microsecondsSinceEpoch())),
          _lookup(venue) {
        venue.serveOn(server);
        server.setCollection("/api/scan/devices", {});
        server.setCollection("/api/scan/zone_access_rights", {});
        // The callback holds this object's address, so the object has to stay where it was built.
        // The lookup is a member and is ready before the constructor's body runs.
        tickets.answerOnlineWith([this](const std::string& zone, const std::string& barcode) {
            return _lookup.find(zone, barcode);
        });
        server.addUser(demo::demoAgent().email, demo::demoAgent().password, demo::demoAgent().user);
        // Converted in UTC because the text made from it ends in a fixed GMT; local time would
        // shift the date by the zone's offset.
        const QDateTime serverNow = QDateTime::fromMSecsSinceEpoch(
            now.add(std::chrono::minutes(1)).microsecondsSinceEpoch() / 1000, Qt::UTC);
        // The C locale gives English day and month names whatever the system's language. Midnight
        // after 15 December 2026 becomes "Wed, 16 Dec 2026 00:00:00 GMT", the form of an HTTP Date
        // header.
        server.setServerDate(
            QLocale::c().toString(serverNow, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1());
        settings->host = server.host();
        client->addTrustedRootCertificates(FakeAccessControlServer::caCertificate());
        // Comes last, as the login needs the account, the host and the trusted CA set above.
        runTask(client->connect(demo::demoAgent().email, demo::demoAgent().password));
    }

    // Declared before the stamp and ticket endpoints, which are built on it.
    FakeAccessControlServer server;
    FakeStampEndpoints stamps{server};
    FakeTicketEndpoints tickets{server};
    DemoDevice device{folder.path(), client, keyValue, time};

private:
    const demo::OnlineTicketLookup _lookup;
};

// The venue and its samples as the demo server makes them at a given time of day, served in process with
// the server's date and the device's clock at that time.
TEST(DemoSampleTimeOfDayTest, TheSamplesGetTheVerdictOfTheirKindWhateverTheHourTheVenueIsMadeAt) {
    // Most of these lie near the end of the day. Where local time is an hour ahead of UTC, 22:40
    // is still the 15th and 23:10 already the 16th; the last two stand just before and exactly at
    // midnight UTC.
    const std::vector<std::string> madeAt{"2026-12-15T10:05:00Z", "2026-12-15T22:40:00Z",
                                          "2026-12-15T23:10:00Z", "2026-12-15T23:59:00Z",
                                          "2026-12-16T00:00:00Z"};
    for (const std::string& at : madeAt) {
        SCOPED_TRACE("made at " + at);
        const DateTime now = DateTime::parse(at);
        const auto venue = demo::generateDemoVenue({kDemoTestSeed, kDemoTestTickets, 3}, now);
        // Each time gets a server, a device and a temporary folder of its own, so nothing
        // downloaded for one carries over to the next. The variable does not get in the way of the
        // namespace of the same name, because a name before :: is not looked up among variables.
        InProcessDemo demo(venue, now);
        // Downloaded a minute after the start, scanned a minute later.
        demo.device.downloadToday();

        std::set<std::string> judged;
        // Takes the samples straight from the function that picks them, as there is no printed
        // text to read here.
        for (const auto& sample : demo::pickSampleBarcodes(venue, now)) {
            judged.insert(sample.kind);
            expectTheVerdictOfItsKind(demo.device, sample.kind, sample.barcode);
        }
        EXPECT_EQ(judged.size(), verdictOfEachKind().size()) << "a sample of every kind";
    }
}

// The default venue's own stamps are numbered up to 7825: here the small venue's are numbered the same way,
// one of today's being 5001. A stamp the server receives takes an id none of them holds, so a download brings
// each stamp under an id of its own.
TEST(DemoStampIdTest, AStampTheServerReceivesTakesAnIdNoneOfTheVenuesStampsHolds) {
    const DateTime now = DateTime::parse("2026-12-15T10:05:00Z");
    auto venue = demo::generateDemoVenue({kDemoTestSeed, kDemoTestTickets, 3}, now);
    // The tickets of show 1, the one in the day the device downloads. A stamp on another day's
    // ticket might not be downloaded, and the counts at the end would then prove nothing.
    std::set<std::string> ticketsOfToday;
    for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
        if (ticket["showIri"] == "/api/catalog/shows/1") {
            ticketsOfToday.insert(ticket["@id"].get<std::string>());
        }
    }
    std::vector<Json>& venueStamps = venue.collections.at(venue_endpoint::stamps);
    const auto today = std::find_if(venueStamps.begin(), venueStamps.end(), [&](const Json& stamp) {
        return ticketsOfToday.count(stamp["ticket"].get<std::string>()) > 0;
    });
    ASSERT_NE(today, venueStamps.end());
    // Moves all the stamps by the same distance, so ids that differed still differ. If the chosen
    // stamp were number 12, the shift would be 4989 and stamp 3 would become 4992.
    const std::int64_t shift = 5001 - bareNumberOf(*today);
    for (Json& stamp : venueStamps) {
        const std::string id =
            venue_endpoint::stamps.toStdString() + "/" + std::to_string(bareNumberOf(stamp) + shift);
        // Both fields are rewritten together, as both carry the IRI. The stamps are changed in
        // place, so the iterator stays valid and its stamp now ends in 5001.
        stamp["@id"] = id;
        stamp["id"] = id;
    }
    // Built after the renumbering, so that the server is given the new ids.
    InProcessDemo demo(venue, now);

    // The same ticket entered again later: another stamp of today's show.
    Json received = *today;
    // Without ids of its own, the stamp has to get one from the server, which is what this test
    // looks at. The later time makes it another stamp and not a repeat of the first.
    received.erase("@id");
    received.erase("id");
    received["compostedAt"] = now.add(std::chrono::minutes(1)).toIso8601String();
    const HttpAnswer posted = runTask(demo.client->post(FakeStampEndpoints::stampPath, received.dump()));
    ASSERT_EQ(posted.status, 201) << posted.body;
    demo.device.downloadToday();

    SQLite::Database file(demo.folder.filePath(MyDatabase::fileName).toStdString());
    // Finds ids held by more than one row, the case where two stamps with one id are stored side
    // by side.
    SQLite::Statement sharedIds(file, "SELECT id FROM barcode_audits GROUP BY id HAVING COUNT(*) > 1");
    std::vector<std::string> shared;
    while (sharedIds.executeStep()) {
        shared.push_back(sharedIds.getColumn(0).getString());
    }
    EXPECT_THAT(shared, ::testing::IsEmpty());
    // Covers the other case: if one stamp had replaced the other under the same id, no id would be
    // shared, yet this would count 1 and not 2.
    SQLite::Statement both(file, "SELECT COUNT(*) FROM barcode_audits WHERE id = ? OR id = ?");
    both.bind(1, (*today)["@id"].get<std::string>());
    both.bind(2, Json::parse(posted.body)["@id"].get<std::string>());
    ASSERT_TRUE(both.executeStep());
    EXPECT_EQ(both.getColumn(0).getInt(), 2) << "the venue's stamp and the one received, both downloaded";
}

// The starts that cannot go on end with a clear message and a non-zero exit.
class DemoServerBadStartTest : public ::testing::Test {
protected:
    // Declared before the process, so the process is gone before its folder is removed.
    QTemporaryDir folder;
    DemoServerProcess process;
};

TEST_F(DemoServerBadStartTest, AnOccupiedPortOrAnUnreadableStampFileEndsTheStart) {
    // Keeps listening until the end of the test, so the port is taken when the server tries it.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(occupant.serverPort());
    const QString stamps = folder.filePath("stamps.json");
    // runToEnd gives -1 for a crash or a start that did not end in time, so 1 shows that the
    // server ended by itself.
    EXPECT_EQ(process.runToEnd({"--port", port, "--tickets", "10", "--stamps", stamps}), 1);
    EXPECT_THAT(process.errors().toStdString(),
                HasSubstr("Cannot listen on 127.0.0.1:" + port.toStdString()));

    // A free port for the remaining starts, so that they fail on the file or the option and not on
    // the port.
    const QString free = QString::number(DemoServerProcess::freePort());
    QFile broken(stamps);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"/api/scan/barcode_audits\": [");
    // Closing writes the buffered text out before the process reads the file. The array and the
    // object in it are left open, so it cannot be parsed.
    broken.close();
    EXPECT_EQ(process.runToEnd({"--port", free, "--tickets", "10", "--stamps", stamps}), 1);
    EXPECT_THAT(process.errors().toStdString(),
                HasSubstr("the stamp file " + stamps.toStdString() + " is not JSON"));

    // A folder stands where the file should be: the path exists but cannot be read as a file,
    // which gives a message other than the one for bad JSON.
    EXPECT_EQ(process.runToEnd({"--port", free, "--tickets", "10", "--stamps", folder.path()}), 1);
    EXPECT_THAT(process.errors().toStdString(), HasSubstr("cannot read the stamp file"));

    EXPECT_EQ(process.runToEnd({"--port", free, "--tickets", "many"}), 1);
    EXPECT_THAT(process.errors().toStdString(), HasSubstr("--tickets takes a whole number"));
}

// The demo configuration, as the build ships it with a CA in place of its placeholder, loads and its locks
// open with the clear texts the README gives.
TEST(DemoDeploymentConfigTest, LoadsWithTheDemoCaAndItsLocksOpenWithTheReadmeValues) {
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/config/deployment.demo.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string text = file.readAll().toStdString();
    QString pem = QString::fromUtf8(DemoServerProcess::caCertificate()).trimmed();
    // A JSON string cannot hold a raw line break, so each one becomes a backslash and an n. The
    // final one was trimmed off and is added back, so "A", break, "B", break comes out as A\nB\n
    // on a single line.
    const std::string escaped = pem.replace('\n', QStringLiteral("\\n")).toStdString() + "\\n";
    // If the placeholder were missing, find would give npos and replace would throw, which fails
    // the test.
    text.replace(text.find("@QUORVEL_DEMO_CA@"), std::string("@QUORVEL_DEMO_CA@").size(), escaped);
    const DeploymentConfig config = DeploymentConfig::parse(text, "deployment.demo.json");
    EXPECT_EQ(config.environmentConfig().defaultHost(), "127.0.0.1:8443");
    ASSERT_EQ(config.extraRootCertificates.size(), 1u);
    // The parsed certificate must match the CA file byte for byte, its last line break included.
    EXPECT_EQ(config.extraRootCertificates[0], DemoServerProcess::caCertificate().toStdString());
    const BcryptPasswordHashVerifier verifier;
    EXPECT_TRUE(verifier.verify("demo-classic", config.classicPasswordHash));
    EXPECT_TRUE(verifier.verify("demo-advanced", config.advancedPasswordHash));
    EXPECT_TRUE(verifier.verify("2468", config.secretCodeHash));
    // Shows that the verifier does not accept just anything, and that the two passwords do not
    // open each other's lock.
    EXPECT_FALSE(verifier.verify("demo-classic", config.advancedPasswordHash));
}

} // namespace
} // namespace quorvel::test
