/*
 * Checks what the root screen does from its start until it shows the first route: the route
 * chosen, the settings and crash report data written, the watchdog, the background device
 * registration and the choice of scan reader. The usual course is to register services, adjust
 * stored state, start the app and wait for initialization to be done. Waiting for a condition uses
 * real time, while time limits are reached by advancing virtual time, so the tests can stop just
 * short of a limit and then step onto it.
 */
#include "tests/app/screens/shell/my_app_fixture.h"

#include "tests/support/capturing_log_printer.h"
#include "ui/settings/backup_restore_wrapper.h"
#include "ui/shell/waiting_init_screen.h"

#include <QGuiApplication>
#include <QSslCertificate>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// The text while the device is not registered. The agent name follows the last #, so this form
// stands for an empty agent.
const std::string unknownXAppInfo = "Quorvel-Android#2.8.1+20801#unknown#unknown#unknown#";

// Level and message must both match exactly; a record that merely contains the text does not
// count.
bool logged(CapturedLog& log, LogLevel level, const std::string& message) {
    for (const auto& record : log.records()) {
        if (record.level == level && record.message == message)
            return true;
    }
    return false;
}

TEST_F(MyAppTest, FirstStartOnANewComputerOpensTheLoginWithTheDefaultHostAndAnUnknownDevice) {
    registerServices();
    // This has to follow registerServices, which has just stored the fake server's host. With an
    // empty host the start-up falls back to the registered default, checked below.
    settings->setAccessControlApiHost("");
    CapturedLog log;
    startApp();

    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone(); }));
    EXPECT_EQ(currentRoute(), "/login");
    EXPECT_NE(app->findChild<QLabel*>("route:/login"), nullptr);
    EXPECT_NE(app->findChild<BackupRestoreWrapper*>(), nullptr);
    EXPECT_EQ(settings->getAccessControlApiHost(), "default.host.invalid");
    EXPECT_EQ(settings->getHttpXAppInfo(), unknownXAppInfo);
    EXPECT_EQ(settings->getScanReaderType(), "unknown");
    EXPECT_TRUE(
        logged(log, LogLevel::info, "ScanReaderManager - Init Barcode Reader : Not supported platform"));
    // No user: no background refresh of the device.
    EXPECT_TRUE(server->requestsTo("/api/scan/devices").empty());
    auto& crashReports = CrashReportContext::instance();
    EXPECT_EQ(crashReports.tag("device_model"), "GATE-PC");
    EXPECT_EQ(crashReports.tag("device_id"), "unknown");
    EXPECT_EQ(crashReports.tag("events_count"), "0");
    EXPECT_FALSE(crashReports.user().has_value());
}

TEST_F(MyAppTest, TheFirstScreenFollowsTheStoredUserZoneAndDownload) {
    struct Case {
        bool user;
        bool zone;
        bool downloaded;
        const char* route;
    };
    // The user is decisive first: without one, a stored zone and finished download still lead to
    // the login. With a user, a missing zone leads to the access choice, and only with both does
    // the download flag pick between the last two routes.
    const Case cases[] = {
        {false, false, false, "/login"},
        {false, true, true, "/login"},
        {true, true, true, "/downloaded_tickets_resume"},
        {true, true, false, "/event_choice"},
        {true, false, false, "/access_config_choice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        // The cases share one fixture, so the previous services, screen, user and zone are removed
        // before the next start. The download flag needs no removal because each case overwrites
        // it.
        ServiceLocator::instance().reset();
        delete app;
        app = nullptr;
        keyValues->remove("current_user");
        keyValues->remove("selected_zone");
        registerServices("GATE-PC", false);
        if (c.user)
            storeUser();
        if (c.zone)
            storeZone();
        settings->setIsTicketsDownloaded(c.downloaded);
        startApp();
        // Done alone is not enough: the watchdog can report it while a run is still waiting. Both
        // conditions together mean that the run itself has ended.
        ASSERT_TRUE(
            waitUntil([&] { return app->isInitializationDone() && !app->isInitializationRunning(); }));
        EXPECT_EQ(currentRoute(), c.route);
        EXPECT_EQ(app->isUserLoggedIn(), c.user);
        EXPECT_EQ(app->isZoneChosen(), c.zone);
        // The connection monitor's first check has ended before its client is replaced.
        ASSERT_TRUE(waitUntil([&] { return !network->isConnected(); }));
    }
}

TEST_F(MyAppTest, TheStoredUserAndZoneGoIntoTheCrashReportContext) {
    registerServices("GATE-PC", false);
    storeUser();
    storeZone();
    Event first;
    first.id = "/api/events/1";
    Event second;
    second.id = "/api/events/2";
    // Filled before the start, since the start-up reads the list to build the Events context.
    events->events = {first, second};
    settings->setAllEventsSelected(true);
    startApp();
    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone() && !app->isInitializationRunning(); }));

    auto& crashReports = CrashReportContext::instance();
    ASSERT_TRUE(crashReports.user().has_value());
    EXPECT_EQ((*crashReports.user())["username"], "Agent Seven");
    EXPECT_EQ((*crashReports.user())["email"], "agent@venue.test");
    EXPECT_EQ((*crashReports.user())["data"]["roles"], "ROLE_SCAN_BASIC, ROLE_ADMIN");
    EXPECT_EQ((*crashReports.context("Zone"))["zone name"], "North gate");
    EXPECT_EQ((*crashReports.context("Zone"))["zone id"], "/api/zones/3");
    // The Events context may arrive after the run has ended, so it gets its own wait.
    ASSERT_TRUE(waitUntil([&] { return crashReports.context("Events").has_value(); }));
    EXPECT_EQ((*crashReports.context("Events"))["count"], 2);
    EXPECT_EQ((*crashReports.context("Events"))["all events selected"], true);
    EXPECT_EQ((*crashReports.context("Events"))["event ids"], "/api/events/1, /api/events/2");
}

TEST_F(MyAppTest, AStoredUserReadThatNeverAnswersEndsWithTheWatchdogAfterFourSeconds) {
    registerServices();
    auto stalled = std::make_shared<StalledUserRepository>();
    // Registered after registerServices under the same type and name, so that the start-up gets
    // this repository instead of the key-value one.
    ServiceLocator::instance().registerFactory<UserRepositoryInterface>([stalled] { return stalled; },
                                                                        "keyValue");
    CapturedLog log(LogLevel::error);
    startApp();

    // Checked straight after startApp, with no events processed, so this is the state while the
    // user read is pending.
    EXPECT_EQ(currentRoute(), "/");
    EXPECT_NE(app->findChild<WaitingInitScreen*>(), nullptr);
    EXPECT_TRUE(app->isInitializationRunning());

    // A resume while the start-up runs starts no second run.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(stalled->reads, 1);

    // 3,999 ms is the last moment before the limit, and the 1 ms further down completes exactly
    // 4,000. Events are processed in between so that a watchdog firing early would be seen.
    time->advance(3'999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(app->isInitializationDone());
    EXPECT_FALSE(logged(log, LogLevel::error, "App initialization watchdog"));

    time->advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone(); }));
    ASSERT_TRUE(logged(log, LogLevel::error, "App initialization watchdog"));
    // The assertion above guarantees at least one such record, so this loop cannot pass by finding
    // nothing.
    for (const auto& record : log.records()) {
        if (record.message == "App initialization watchdog") {
            EXPECT_EQ(record.error, "TimeoutException: splash");
        }
    }
    EXPECT_EQ(currentRoute(), "/login");
    // Carries out pending deferred deletions now; otherwise the lookup could still find a waiting
    // screen that is only due to be destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->findChild<WaitingInitScreen*>(), nullptr);
    EXPECT_EQ(settings->getHttpXAppInfo(), unknownXAppInfo);

    // Once done, a resume does nothing.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(stalled->reads, 1);
    EXPECT_EQ(currentRoute(), "/login");
    // The watchdog opened the login but left the read suspended. Answering it lets the run finish
    // before the fixture takes the services away.
    stalled->answer();
    ASSERT_TRUE(waitUntil([&] { return !app->isInitializationRunning(); }));
}

TEST_F(MyAppTest, AStartUpDoneInTimeStopsTheWatchdog) {
    registerServices();
    CapturedLog log(LogLevel::error);
    startApp();
    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone(); }));
    // Ten seconds is well past the four-second limit, so a watchdog still armed would have logged
    // by now.
    time->advance(10s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(logged(log, LogLevel::error, "App initialization watchdog"));
}

TEST_F(MyAppTest, TheBackgroundRefreshRegistersTheDeviceWhenTheServerIsReachable) {
    registerServices("GATE-PC", true);
    storeUser();
    startApp();
    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone(); }));

    // Only the beginning is compared, because more text may follow the last # here. The model and
    // platform parts have replaced the unknown ones.
    const std::string registered = "Quorvel-Android#2.8.1+20801#GATE-PC#linux-12#";
    // Registration goes on in the background after initialization is done, hence the second wait.
    ASSERT_TRUE(waitUntil([&] { return settings->getHttpXAppInfo().starts_with(registered); }))
        << settings->getHttpXAppInfo();
    EXPECT_EQ(server->requestsTo("/api/scan/devices").size(), 1u);
    EXPECT_NE(settings->getHttpXAppInfo().find("#unknown#"), 0u);
    EXPECT_EQ(CrashReportContext::instance().tag("device_type"), "GATE-PC");
}

TEST_F(MyAppTest, TheBackgroundRefreshLeavesTheUnknownDeviceWhenTheServerIsOutOfReach) {
    registerServices("GATE-PC", false);
    storeUser();
    CapturedLog log(LogLevel::error);
    startApp();
    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone(); }));
    // The connection test gives up after 5 s at the latest.
    time->advance(6s);
    // Nothing is expected to happen, so there is no condition to wait for; a short real pause
    // gives a wrong request or log record the chance to appear.
    QTest::qWait(200);
    EXPECT_EQ(settings->getHttpXAppInfo(), unknownXAppInfo);
    EXPECT_TRUE(server->requestsTo("/api/scan/devices").empty());
    // A server out of reach counts as a normal outcome here, unlike the hanging request in the
    // next test, which is logged as an error.
    EXPECT_FALSE(logged(log, LogLevel::error, "Background device sync failed"));
}

TEST_F(MyAppTest, ABackgroundRegistrationThatHangsIsGivenUpAfterFifteenSeconds) {
    registerServices("GATE-PC", true);
    storeUser();
    server->addFault("POST", "/api/scan/devices", Fault::hang());
    CapturedLog log(LogLevel::error);
    startApp();
    // Virtual time must not move before the request has reached the server, or the limit could
    // pass without a registration under way.
    ASSERT_TRUE(waitUntil([&] { return !server->requestsTo("/api/scan/devices").empty(); }));
    // 14 s stays below the limit and the next 1 s brings the total to 15, so the error must appear
    // on the second step only.
    time->advance(14s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(logged(log, LogLevel::error, "Background device sync failed"));
    time->advance(1s);
    ASSERT_TRUE(waitUntil([&] { return logged(log, LogLevel::error, "Background device sync failed"); }));
    EXPECT_EQ(settings->getHttpXAppInfo(), unknownXAppInfo);
}

TEST_F(MyAppTest, TheScanReaderTypeComesFromTheFirstMatchingPartOfTheModelName) {
    struct Case {
        const char* model;
        const char* type;
    };
    // Matching is case-sensitive and works anywhere in the name: "PC-RS36-GATE" matches, "rs50"
    // and "EAGLE" do not. "Eagle TC26" contains two known parts and gives eagle, which shows that
    // eagle is tried before zebra. An empty name matches nothing and gives unknown.
    const Case cases[] = {
        {"RS50", "cipherlab"}, {"PC-RS36-GATE", "cipherlab"}, {"xRS30", "cipherlab"}, {"RS35", "cipherlab"},
        {"rs50", "unknown"},   {"My Eagle 2", "eagle"},       {"EAGLE", "unknown"},   {"I24P01", "imin"},
        {"TC26-B", "zebra"},   {"Eagle TC26", "eagle"},       {"Unknown", "unknown"}, {"", "unknown"},
    };
    // The function is static and needs only the name, so no services are registered and no app is
    // started.
    for (const Case& c : cases)
        EXPECT_EQ(MyApp::scanReaderTypeFor(QString::fromLatin1(c.model)), c.type) << c.model;
}

TEST_F(MyAppTest, AnRs50DeviceTrustsTheExtraRootCertificateAndUsesTheCipherlabReader) {
    QByteArray trusted;
    // Installed before the start, because the start-up is what calls it. The bytes are kept for
    // parsing below.
    MyApp::setTrustExtraRoot([&trusted](const QByteArray& bytes) { trusted = bytes; });
    registerServices("TERMINAL-RS50-04");
    startApp();
    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone(); }));
    EXPECT_EQ(settings->getScanReaderType(), "cipherlab");
    // Bytes that are empty or not PEM give an empty list, so the size check also fails if the hook
    // was never called.
    const auto certificates = QSslCertificate::fromData(trusted, QSsl::Pem);
    ASSERT_EQ(certificates.size(), 1);
    EXPECT_TRUE(certificates[0].subjectInfo(QSslCertificate::CommonName).contains("ISRG Root X1"));
}

TEST_F(MyAppTest, AnotherDeviceTrustsNoExtraRoot) {
    bool called = false;
    MyApp::setTrustExtraRoot([&called](const QByteArray&) { called = true; });
    // Lower case on purpose: the name differs from a matching model only in its letters' case.
    registerServices("PC-rs50");
    startApp();
    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone(); }));
    EXPECT_FALSE(called);
}

TEST_F(MyAppTest, AStoredTypeFromTheLastRunIsTheCrashReportTagAtStart) {
    registerServices("TC26");
    // The stored type and the model disagree, which makes the order visible: the tag takes the
    // stored eagle first, then the model TC26 changes the setting to zebra.
    settings->setScanReaderType("eagle");
    startApp();
    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone(); }));
    EXPECT_EQ(CrashReportContext::instance().tag("scan_reader_type"), "eagle");
    EXPECT_EQ(settings->getScanReaderType(), "zebra");
}

TEST_F(MyAppTest, TheAgentNameEndsTheXAppInfoText) {
    registerServices();
    // Set before the start so that the agent is known when the text is built; it is appended
    // directly after the final #.
    settings->setDefaultAgent("Default_1");
    startApp();
    ASSERT_TRUE(waitUntil([&] { return app->isInitializationDone(); }));
    EXPECT_EQ(settings->getHttpXAppInfo(), unknownXAppInfo + "Default_1");
    EXPECT_EQ(CrashReportContext::instance().tag("agent"), "Default_1");
}

TEST_F(MyAppTest, ClosingTheRootScreenWhileTheStartUpWaitsEndsItQuietly) {
    registerServices();
    auto stalled = std::make_shared<StalledUserRepository>();
    ServiceLocator::instance().registerFactory<UserRepositoryInterface>([stalled] { return stalled; },
                                                                        "keyValue");
    startApp();
    // The user read is still suspended here. The pointer is cleared next because the fixture's
    // destructor deletes it again.
    delete app;
    app = nullptr;
    // The watchdog went with it.
    EXPECT_EQ(time->activeTimerCount(), 0);
    // Wakes the read after its screen is gone. There is no expectation on the result: the test
    // passes if the resumed coroutine ends without touching the deleted screen.
    stalled->answer();
    QTest::qWait(20);
    QCoreApplication::processEvents();
    // Five seconds passes the watchdog's four, so a timer left behind would fire into the deleted
    // screen here.
    time->advance(5s);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace quorvel::test
