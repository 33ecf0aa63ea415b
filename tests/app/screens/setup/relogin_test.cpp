#include "tests/app/screens/setup/login_fixture.h"
#include "tests/app/screens/setup/zone_stamp.h"

#include "core/application/http_client/server_session_end.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"
#include "tests/support/fake_server/venue_generator.h"
#include "ui/shell/session_end_notice.h"

#include <QApplication>

#include <memory>
#include <vector>

namespace quorvel::test {
namespace {

constexpr const char* otherEmail = "other@venue.test";
constexpr const char* otherPassword = "other-pass";

// The agent logged in once and set the entrance up; then a new login comes, on this server or another.
class ReloginTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        stampEndpoints = std::make_unique<FakeStampEndpoints>(*server);
        Json other = agentUser();
        other["@id"] = "/api/users/8";
        other["email"] = otherEmail;
        other["username"] = "asmith";
        server->addUser(otherEmail, otherPassword, other);
    }

    void TearDown() override {
        stampEndpoints.reset();
        LoginTest::TearDown();
    }

    // Types on the login screen and sends with Enter; true once the screen is left.
    bool logIn(const char* email, const char* password) {
        if (!login() && !openLogin())
            return false;
        fillForm(QString::fromLatin1(email), QString::fromLatin1(password));
        pressEnterIn("passwordField");
        return QTest::qWaitFor([this] { return !login(); }, 10000) && (settle(), true);
    }

    // Zone, event, tickets, chosen gate among the venue's gates, period, and one stamp waiting for upload:
    // what the setup road leaves before scanning.
    void storeCompleteSetup() {
        storeZone();
        storeGate();
        addLocalGates(2);
        runTask(service<EventRepositoryInterface>("database")
                    ->insertOrUpdateAll({Event::fromJson(Json{{"@id", "/api/events/1"}, {"name", "Fair"}})}));
        const GeneratedVenue venue = generateVenue({.tickets = 3});
        std::vector<Ticket> tickets;
        for (const Json& record : venue.records(venue_endpoint::tickets))
            tickets.push_back(Ticket::fromJson(record));
        runTask(service<TicketRepositoryInterface>("database")->insertOrUpdateAll(tickets));
        runTask(service<BarcodeAuditRepositoryInterface>("database")
                    ->insertOrUpdateAll({zoneStamp(1, barcode_audit_status::waiting)}));
        settings->setSelectedPeriodStartDate(DateTime::parse("2026-06-05T00:00:00"));
        settings->setSelectedPeriodEndDate(DateTime::parse("2026-06-05T00:00:00"));
        settings->setIsTicketsDownloaded(true);
        settings->setIsUserNewConnection(false);
        settings->setIsTutorialAlreadySeen(true);
    }

    std::int64_t ticketCount() {
        return runTask(service<TicketRepositoryInterface>("database")->totalItems(Json{{"type", "total"}}));
    }
    std::size_t eventCount() { return runTask(service<EventRepositoryInterface>("database")->find()).size(); }
    std::vector<BarcodeAudit> stamps() {
        return runTask(service<BarcodeAuditRepositoryInterface>("database")->find());
    }
    QWidget* focused() const { return QApplication::focusWidget(); }

    // The server forgets the session; the résumé's bar uploads, its renewal is refused and the agent is
    // told, then sent to the login.
    void endSessionOnTheServer() {
        new SessionEndNotice(*service<ServerSessionEnd>(), *navigator);
        server->forgetSessions();
        showRoute(QStringLiteral("/downloaded_tickets_resume"), tablet);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return window->findChild<QPushButton*>("sessionEndedOkButton") != nullptr; }, 10000));
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([this] { return route() == "/login"; }, 5000));
        settle();
    }

    std::unique_ptr<FakeStampEndpoints> stampEndpoints;
};

// The server forgets the session while a stamp waits: after the notice the same agent logs in again by
// keyboard and is one key away from scanning, with everything kept and the stamp uploaded.
TEST_F(ReloginTest, AfterTheServerEndedTheSessionTheSameAgentScansAgainInTwoSteps) {
    ASSERT_TRUE(logIn(agentEmail, agentPassword));
    storeCompleteSetup();
    endSessionOnTheServer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(stampEndpoints->records().empty());

    // Step one: the login, typed.
    EXPECT_EQ(focused(), field("loginField"));
    QTest::keyClicks(focused(), QString::fromLatin1(agentEmail));
    field("passwordField")->setFocus();
    QTest::keyClicks(focused(), QString::fromLatin1(agentPassword));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return route() != "/login"; }, 10000));
    settle();
    EXPECT_EQ(route(), "/downloaded_tickets_resume");
    EXPECT_FALSE(settings->getIsUserNewConnection()) << "the bars and the menu offer Scan and the gauge";

    // The stamp that waited goes under the new session, once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return stampEndpoints->records().size() == 1; }, 10000));
    settle();
    ASSERT_EQ(stamps().size(), 1u);
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return stamps().front().status == barcode_audit_status::sent; }, 5000));

    // Step two: Scan holds the focus, also once the gauge has counted and shows its tabs.
    time->advance(std::chrono::seconds(1));
    settle();
    ASSERT_NE(find<QPushButton>("gaugeZoneTab"), nullptr);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName().toStdString(), "scanButton");
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return route() == "/scan_tickets"; }, 5000));

    const auto zone = runTask(service<ZoneRepositoryInterface>("keyValue")->findOne(""));
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->id, "/api/zones/1");
    const auto gate = runTask(service<GateRepositoryInterface>("keyValue")->findOne(""));
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->id, "/api/gates/2");
    EXPECT_EQ(eventCount(), 1u);
    EXPECT_EQ(ticketCount(), 3);
    EXPECT_TRUE(settings->getIsTicketsDownloaded());
    EXPECT_TRUE(settings->getSelectedPeriodStartDate());

    showRoute(QStringLiteral("/menu"), mobile);
    EXPECT_TRUE(QTest::qWaitFor([this] { return find<QPushButton>("scanButton") != nullptr; }, 5000));
}

// What differs from the first login's setup before the second login.
template <class Repository> std::shared_ptr<Repository> stored(const char* layer) {
    return ServiceLocator::instance().get<Repository>(layer);
}
void forgetChosenGate() {
    auto gates = stored<GateRepositoryInterface>("keyValue");
    if (const auto gate = runTask(gates->findOne("")))
        runTask(gates->remove(*gate));
}
SettingsManager& storedSettings() {
    return *ServiceLocator::instance().get<SettingsManager>();
}

// How the last session ended decides where the same agent's next login goes: back to the kept set-up only
// when the server ended it; after a log-out, through the tutorial and its button, as any new connection.
enum class SessionEnd { logOut, byServer };

struct SessionEndCase {
    const char* name;
    SessionEnd end;
    bool venueHasGates; // else the set-up is complete without a gate, which a log-out would forget
    const char* route;
};

void PrintTo(const SessionEndCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionEndRouteTest : public ReloginTest, public testing::WithParamInterface<SessionEndCase> {
protected:
    // The side bar's log-out, confirmed with the classic password; its upload sends the waiting stamp.
    void logOut() {
        ASSERT_NE(openMenu(tablet), nullptr);
        // The bar's own upload at its set-up has ended: the tap's upload is not refused as one under way.
        ASSERT_TRUE(QTest::qWaitFor([] { return !UploadLock::processWide().isActive(); }, 5000));
        click(QStringLiteral("navLogout"));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return window->findChild<QLabel*>("logoutDialogText") != nullptr; }, 10000));
        settle();
        navigator->topDialog()->findChild<QPushButton*>("mainActionButton")->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return passwordDialog() != nullptr; }, 5000));
        answerPassword(classicPassword);
        ASSERT_TRUE(QTest::qWaitFor([this] { return route() == "/login"; }, 5000));
        settle();
    }
};

TEST_P(SessionEndRouteTest, OnlyASessionTheServerEndedLeadsTheSameAgentBackToTheKeptSetup) {
    const SessionEndCase& c = GetParam();
    ASSERT_TRUE(logIn(agentEmail, agentPassword));
    storeCompleteSetup();
    if (!c.venueHasGates) {
        forgetChosenGate();
        runTask(stored<GateRepositoryInterface>("database")->deleteAll());
    }
    if (c.end == SessionEnd::logOut)
        logOut();
    else
        endSessionOnTheServer();
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(logIn(agentEmail, agentPassword));
    EXPECT_EQ(route().toStdString(), c.route);
    const bool resumed = route() == "/downloaded_tickets_resume";
    EXPECT_EQ(settings->getIsUserNewConnection(), !resumed);
    if (!resumed) {
        auto* button = find<QPushButton>(QStringLiteral("tutorialButton"));
        ASSERT_NE(button, nullptr) << "the log-out marked the tutorial unseen";
        EXPECT_EQ(focused(), button);
    }
    EXPECT_EQ(ticketCount(), 3) << "neither the end of a session nor a login wipes the set-up";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SessionEndRouteTest,
    testing::Values(SessionEndCase{"LogOut", SessionEnd::logOut, true, "/tutorial"},
                    SessionEndCase{"LogOutVenueWithoutGates", SessionEnd::logOut, false, "/tutorial"},
                    SessionEndCase{"EndedByTheServer", SessionEnd::byServer, true,
                                   "/downloaded_tickets_resume"},
                    SessionEndCase{"EndedByTheServerVenueWithoutGates", SessionEnd::byServer, false,
                                   "/downloaded_tickets_resume"}),
    [](const testing::TestParamInfo<SessionEndCase>& info) { return std::string(info.param.name); });

// Which login comes back to the kept setup; every other one is a new connection through the tutorial.
struct ReloginCase {
    const char* name;
    bool otherAccount;
    bool otherServer;
    std::function<void()> change;
    const char* route;
};

void PrintTo(const ReloginCase& c, std::ostream* out) {
    *out << c.name;
}

class ReloginRouteTest : public ReloginTest, public testing::WithParamInterface<ReloginCase> {};

TEST_P(ReloginRouteTest, OnlyTheSameAccountOnTheSameServerWithACompleteSetupSkipsTheTutorial) {
    const ReloginCase& c = GetParam();
    ASSERT_TRUE(logIn(agentEmail, agentPassword));
    storeCompleteSetup();
    if (c.change)
        c.change();
    std::unique_ptr<FakeAccessControlServer> otherServer;
    if (c.otherServer) {
        otherServer = std::make_unique<FakeAccessControlServer>();
        otherServer->setCollection("/api/scan/devices", {});
        otherServer->addUser(agentEmail, agentPassword, agentUser());
        settings->setAccessControlApiHost(otherServer->host());
    }
    navigator->replaceWith(QStringLiteral("/login"));
    settle();
    ASSERT_TRUE(c.otherAccount ? logIn(otherEmail, otherPassword) : logIn(agentEmail, agentPassword));

    EXPECT_EQ(route(), c.route);
    const bool resumed = route() == "/downloaded_tickets_resume";
    EXPECT_EQ(settings->getIsUserNewConnection(), !resumed);
    if (!resumed) {
        // Seen before, and no log-out since: the three steps only; the zone choice stays behind the zone
        // card's lock, reached through the bars.
        EXPECT_EQ(find<QPushButton>(QStringLiteral("tutorialButton")), nullptr);
        EXPECT_NE(find<QWidget>(QStringLiteral("navHome")), nullptr);
    }
    EXPECT_EQ(ticketCount(), 3) << "a login itself wipes nothing";
    otherServer.reset();
    settle();
}

INSTANTIATE_TEST_SUITE_P(
    Logins, ReloginRouteTest,
    testing::Values(ReloginCase{"SameAccount", false, false, {}, "/downloaded_tickets_resume"},
                    ReloginCase{"SameAccountVenueWithoutGates", false, false,
                                [] {
                                    forgetChosenGate();
                                    runTask(stored<GateRepositoryInterface>("database")->deleteAll());
                                },
                                "/downloaded_tickets_resume"},
                    ReloginCase{"OtherAccount", true, false, {}, "/tutorial"},
                    ReloginCase{"OtherServer", false, true, {}, "/tutorial"},
                    ReloginCase{"NoGateChosenAmongGates", false, false, forgetChosenGate, "/tutorial"},
                    ReloginCase{"TicketsNotDownloaded", false, false,
                                [] { storedSettings().setIsTicketsDownloaded(false); }, "/tutorial"},
                    ReloginCase{"NoPeriod", false, false,
                                [] { storedSettings().setSelectedPeriodEndDate(std::nullopt); }, "/tutorial"},
                    ReloginCase{"NoEvent", false, false,
                                [] { runTask(stored<EventRepositoryInterface>("database")->deleteAll()); },
                                "/tutorial"}),
    [](const testing::TestParamInfo<ReloginCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test
