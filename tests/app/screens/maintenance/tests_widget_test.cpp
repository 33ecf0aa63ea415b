/*
 * Checks the maintenance tests page by pressing its buttons and comparing what it shows, stores,
 * logs and sends. A test normally sets up the deployment entries, the fake server's answers and
 * the stored rows, opens the page with openTests(), then works it through press(). Uploads,
 * external checks and connections go on after the press returns, so the tests wait for a signal, a
 * server record or a stored row before they judge the result. The first test goes through the
 * password lock instead, while the others build the page directly.
 */
#include "app/maintenance_services.h"
#include "core/application/persistence/database_browser_interface.h"
#include "core/application/service/scan_reader_manager.h"
#include "infrastructure/persistence/database/my_database.h"
#include "tests/support/background_work.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"
#include "tests/support/fake_server/fake_ticket_endpoints.h"
#include "tests/app/screens/maintenance/maintenance_fixture.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/maintenance/test_screen.h"
#include "ui/maintenance/tests_widget.h"

#include <QFutureInterface>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>

#include <qcoro/qcorofuture.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gmock/gmock.h>

namespace quorvel::test {
namespace {

// An external check that answers when the test says so.
class HeldPmpCheck {
public:
    // A started future that has not finished: whoever awaits it is suspended until fail() reports
    // the end.
    HeldPmpCheck() { _answer.reportStarted(); }
    // The returned function captures this object, so the object has to outlive the last call the
    // page makes. The coroutine reads the capture before its co_await and only throws after it;
    // keep it so, since the function object itself may be gone when the coroutine resumes.
    PmpCheck function() {
        return [this](std::string, std::string barcode, std::string, std::string mode,
                      std::string) -> QCoro::Task<std::vector<Ticket>> {
            // Noted before the wait, so a test can see a call that is still held. Barcode
            // PMP222222222 in mode check becomes "PMP222222222 check"; the other three arguments
            // are not kept.
            asked.push_back(barcode + " " + mode);
            auto answer = _answer.future();
            co_await answer;
            throw std::runtime_error("server unreachable");
        };
    }
    // Lets the held call go on. The future itself ends normally and the failure is the throw after
    // the co_await, so a test still has to wait for the page to report the end.
    void fail() { _answer.reportFinished(); }
    std::vector<std::string> asked;

private:
    // Carries no result, only the moment of the end; the futures handed out by function() share
    // its state.
    QFutureInterface<void> _answer;
};

// Adds to the maintenance fixture the steps these tests share: opening the page, pressing a button
// by its object name, answering the lock, and seeding or reading the database.
class TestsPageTest : public MaintenanceTest {
protected:
    // The base comes first, since it prepares the services and the window. Requests without a
    // login are then accepted, and the request list is emptied so that a test expecting no request
    // counts only its own.
    void SetUp() override {
        MaintenanceTest::SetUp();
        server.setRequireAuthorization(false);
        server.clearRequests();
    }

    // The deployment's test page entries, as a deployment file would give them. Changed in place: the page
    // holds the deployment it was given and reads it at each press.
    void configureTestPage(TestPageConfig testPage) {
        service<DeploymentConfig>()->testPage = std::move(testPage);
    }

    // The tests page alone, as its route builds it once unlocked; `check` stands for the scan's external
    // check.
    TestsWidget* openTests(PmpCheck check = {}, QSize size = tablet) {
        // Starts from the services the program itself gives the page. An empty `check` leaves the
        // program's own external check in place, which then speaks to the fake server.
        TestsWidget::Services services = testsPageServices();
        if (check)
            services.externalCheck = std::move(check);
        // Built by hand because the navigator's buildScreen() gives null for "/test"; only the
        // first test needs the password dialog.
        auto* screen = new GlobalScreen(new TestsWidget(std::move(services)), true, true, NavItem::none);
        show(screen, QStringLiteral("/test"), size);
        return find<TestsWidget>();
    }
    // A missing button ends only this helper, not the test that called it. The settle covers the
    // immediate effects; work that goes on in the background has to be awaited by the caller.
    void press(const char* name) {
        auto* button = find<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Reads a label by object name; the page has to be open already.
    QString label(const char* name) const { return find<QLabel>(name)->text(); }
    // Counts whole messages that are equal to `message`, so a longer line that merely contains it
    // is not counted.
    static int countOf(CapturedLog& log, const std::string& message) {
        return int(std::count_if(log.records().begin(), log.records().end(),
                                 [&](const LogRecord& r) { return r.message == message; }));
    }

    // Types into the open password dialog and confirms; waits until the check has ended.
    void answerPassword(const QString& text) {
        // The cast gives null when no dialog is open or another kind is on top, and the helper
        // stops there.
        auto* dialog = qobject_cast<CheckPasswordDialogWidget*>(navigator->topDialog());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("passwordField"), text);
        QTest::mouseClick(dialog->findChild<QPushButton*>("mainActionButton"), Qt::LeftButton);
        // The dialog closes after a wrong password as well as after the right one, so this shows
        // only that an answer was given. Callers look at the route to learn which; the background
        // wait lets the work behind the answer end first.
        ASSERT_TRUE(waitUntil([this] { return navigator->openDialogCount() == 0; }));
        test::waitForBackgroundWork(5000);
        settle();
    }

    // Both rows name show 5: the ticket through showIri, the rule through show. That shared value
    // ties them together, so change it in both places or in neither.
    void seedTicketAndRule() {
        runTask(service<TicketRepositoryInterface>("database")
                    ->insertOrUpdateAll({Ticket::fromJson(Json{{"id", "/api/ticket_optim/tickets/41"},
                                                               {"showIri", "/api/catalog/shows/5"},
                                                               {"status", 0}})}));
        runTask(service<ZoneRuleRepositoryInterface>("database")
                    ->insertOrUpdateAll({ZoneRule::fromJson(Json{{"id", "/api/zone_rules/3"},
                                                                 {"show", "/api/catalog/shows/5"},
                                                                 {"eventIri", "/api/events/1"},
                                                                 {"zone_event", "/api/zone_events/2"},
                                                                 {"type", "WINDOW"},
                                                                 {"allowedPassages", 1},
                                                                 {"active", true}})}));
    }
    // Reads the stamps from the local database, whether or not the server has received them.
    std::vector<BarcodeAudit> localStamps() {
        return runTask(service<BarcodeAuditRepositoryInterface>("database")
                           ->find(FindArgs{std::nullopt, 1000, std::nullopt}));
    }
};

// Three tries start from /infos: a wrong password, Escape, then the right password. The route name
// tells whether the lock let the page through.
TEST_F(TestsPageTest, TheRouteOpensOnlyPastTheAdvancedPassword) {
    window->resize(tablet);
    window->show();
    navigator->resetTo(navigator->buildScreen("/infos"), "/infos");
    settle();
    EXPECT_EQ(navigator->buildScreen("/test"), nullptr) << "never built past its lock";

    // A wrong password, then Escape: the current screen stays and nothing is built or sent.
    navigator->replaceWith("/test");
    answerPassword("not-the-password");
    navigator->push("/test");
    settle();
    ASSERT_NE(navigator->topDialog(), nullptr);
    QTest::keyClick(navigator->topDialog()->findChild<QLineEdit*>("passwordField"), Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_EQ(navigator->currentRouteName(), "/infos");
    EXPECT_EQ(window->findChild<TestsWidget*>(), nullptr);
    EXPECT_TRUE(server.requests().empty());

    navigator->replaceWith("/test");
    answerPassword(advancedPassword);
    EXPECT_EQ(navigator->currentRouteName(), "/test");
    EXPECT_NE(qobject_cast<TestScreen*>(navigator->currentScreen()), nullptr);
}

// Redrawing must not subscribe again. With one subscription per redraw, a single barcode would be
// handled several times and log several lines.
TEST_F(TestsPageTest, RedrawsSubscribeToTheReaderOnceAndLogEachTime) {
    CapturedLog log;
    TestsWidget* tests = openTests();
    tests->redraw();
    tests->redraw();
    // The opening and the two redraws give at least three lines. The exact number is taken as a
    // base, since the opening may draw more than once, and the barcode must then add exactly one.
    const int before = countOf(log, "Test screen Init Barcode Reader");
    EXPECT_GE(before, 3);

    service<ScanReaderManager>()->emitBarcode("QV-1234");
    settle();
    EXPECT_EQ(label("testsBarcodeRead"), "Barcode read: QV-1234");
    EXPECT_EQ(countOf(log, "Test screen Init Barcode Reader"), before + 1) << "one subscription, one redraw";

    // The signals are emitted directly, with no reader behind them. A count of one also shows that
    // these two are connected once despite the redraws.
    emit service<ScanReaderManager>()->streamError("channel closed");
    emit service<ScanReaderManager>()->streamDone();
    EXPECT_EQ(countOf(log, "Test screen - ScanReaderManager stream error"), 1);
    EXPECT_EQ(countOf(log, "Test screen - ScanReaderManager stream done"), 1);
}

// The label tells the present state and the button the next action, so "Lazer inactive" goes with
// "Activate" and "Lazer active" with "Deactivate".
TEST_F(TestsPageTest, ActivateAndDeactivateFlipTheReaderState) {
    openTests();
    EXPECT_EQ(label("testsReaderState"), "Lazer inactive");
    EXPECT_EQ(find<QPushButton>("testsActivateReader")->text(), "Activate");
    press("testsActivateReader");
    EXPECT_EQ(label("testsReaderState"), "Lazer active");
    EXPECT_EQ(find<QPushButton>("testsActivateReader")->text(), "Deactivate");
    press("testsActivateReader");
    EXPECT_EQ(label("testsReaderState"), "Lazer inactive");
}

// The same press is made twice, first on an empty database and then with a ticket and a rule for
// the same show; only the second may leave a stamp.
TEST_F(TestsPageTest, TestUploadStampStoresAndPostsOneStampOnlyWithATicketAndARule) {
    FakeStampEndpoints endpoints(server);
    configureTestPage({"", "", "TEST-STAMP-1", "", ""});
    TestsWidget* tests = openTests();

    // The signal comes even when there is nothing to stamp, so it marks that the first press was
    // handled before the two emptiness checks. The spy is made before the press so as not to miss
    // it.
    QSignalSpy started(tests, &TestsWidget::uploadStarted);
    press("testsUploadStamp");
    ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }));
    EXPECT_TRUE(localStamps().empty());
    EXPECT_TRUE(server.requestsTo(FakeStampEndpoints::stampPath).empty());

    seedTicketAndRule();
    press("testsUploadStamp");
    ASSERT_TRUE(waitUntil([&] { return endpoints.records().size() == 1; }));
    const Json posted = endpoints.records().front();
    EXPECT_EQ(posted["type"], 1);
    EXPECT_EQ(posted["source"], 10);
    EXPECT_EQ(posted["barcode"], "TEST-STAMP-1");
    EXPECT_EQ(server.requestsTo(FakeStampEndpoints::stampPath).size(), 1u);
    // The server may hold its record before the local row is updated, so this polls until the
    // single row has status 1.
    ASSERT_TRUE(waitUntil([&] { return localStamps().size() == 1 && localStamps()[0].status == 1; }));
}

// The held check keeps the page busy for as long as the test needs to look at it.
TEST_F(TestsPageTest, TestPmpIsDisabledWhileTheCheckRunsAndComesBackAfterAFailure) {
    HeldPmpCheck check;
    TestsWidget* tests = openTests(check.function());
    auto* pmp = find<QPushButton>("testsPmp");
    press("testsPmp");
    EXPECT_TRUE(tests->isBusy());
    EXPECT_FALSE(pmp->isEnabled());
    EXPECT_EQ(find<QStackedWidget>()->currentWidget()->objectName(), "testsPmpBusy");
    // A disabled button ignores the click, so `asked` keeps its single entry.
    QTest::mouseClick(pmp, Qt::LeftButton);
    EXPECT_EQ(check.asked, std::vector<std::string>{"PMP222222222 check"}) << "one check at a time";

    QSignalSpy ended(tests, &TestsWidget::pmpEnded);
    check.fail();
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }));
    // A failed check has to undo the busy state just as a successful one would; otherwise the
    // button would stay disabled.
    EXPECT_FALSE(tests->isBusy());
    EXPECT_TRUE(pmp->isEnabled());
    EXPECT_TRUE(pmp->isVisible());
}

TEST_F(TestsPageTest, TestPmpAsksTheScansExternalCheckAndPrintsTheTickets) {
    FakeTicketEndpoints tickets(server);
    tickets.addExternalTicket("PMP222222222",
                              Json{{"@id", "/api/ticket_optim/tickets/88"},
                                   {"status", 0},
                                   {"barcodes", {{{"@id", "/api/barcodes/5"}, {"value", "PMP222222222"}}}}});
    // The entries go by position: the third is the stamp's barcode, the fourth the device and the
    // fifth the zone, as the request body below shows for /api/scan/devices/12 and /api/zones/4.
    configureTestPage({"", "", "", "/api/scan/devices/12", "/api/zones/4"});
    settings->setAgent("north_gate");
    TestsWidget* tests = openTests();
    QSignalSpy ended(tests, &TestsWidget::pmpEnded);
    // The tickets go to standard output, so the capture has to begin before the press and end
    // after pmpEnded.
    testing::internal::CaptureStdout();
    press("testsPmp");
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }));
    const std::string printed = testing::internal::GetCapturedStdout();

    const auto asked = server.requestsTo("/api/scan/external");
    ASSERT_EQ(asked.size(), 1u);
    const Json body = asked[0].json();
    EXPECT_EQ(body["barcode"], "PMP222222222");
    EXPECT_EQ(body["mode"], "check");
    EXPECT_EQ(body["agent"], "north_gate");
    EXPECT_EQ(body["zone"], "/api/zones/4");
    EXPECT_EQ(body["device"], "/api/scan/devices/12");
    // The same line opens and closes the list. The two checks leave the status text between them
    // free.
    const std::string rule = "==========================TICKETS==========================\n";
    EXPECT_THAT(printed, testing::HasSubstr(rule + "ID: /api/ticket_optim/tickets/88, Status: "));
    EXPECT_THAT(printed, testing::HasSubstr(", Barcodes: [PMP222222222]\n" + rule));
}

// Without an account the attempt still reports its end, so the first wait can finish with no
// request sent; the second press makes the count two.
TEST_F(TestsPageTest, ConnectUsesOnlyTheDeploymentsTestAccountAndNeverLogsItsPassword) {
    CapturedLog log;
    TestsWidget* tests = openTests();
    QSignalSpy ended(tests, &TestsWidget::connectEnded);
    press("testsConnect");
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }));
    EXPECT_TRUE(server.requests().empty()) << "no test account: nothing is sent";

    server.addUser("tester@venue.test", "Tst-Pass-77", Json{{"@id", "/api/users/70"}});
    configureTestPage({"tester@venue.test", "Tst-Pass-77", "", "", ""});
    press("testsConnect");
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 2; }));
    ASSERT_EQ(server.requestsTo("/api/authentication_token").size(), 1u);
    EXPECT_EQ(server.requestsTo("/api/authentication_token")[0].json()["email"], "tester@venue.test");
    // Both the message and the error text of each record are searched, as a failure could carry
    // the password in either.
    for (const LogRecord& record : log.records()) {
        EXPECT_EQ(record.message.find("Tst-Pass-77"), std::string::npos) << record.message;
        EXPECT_EQ(record.error.find("Tst-Pass-77"), std::string::npos) << record.error;
    }
}

TEST_F(TestsPageTest, TheDatabaseBrowserListsEveryTableAndEditsNothing) {
    seedTicketAndRule();
    openTests();
    press("testsAccessDatabase");
    ASSERT_NE(navigator->topDialog(), nullptr);
    auto* tables = navigator->topDialog()->findChild<QListWidget*>("dbTables");
    auto* rows = navigator->topDialog()->findChild<QTableView*>("dbRows");
    ASSERT_TRUE(tables && rows);

    // Every table of the file, as its own catalogue names them.
    const auto database = service<MyDatabase>();
    SQLite::Statement catalogue(database->connection(),
                                "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    // Taken from the database itself, so a new table needs no change here. The comparison includes
    // the order, so the page has to list the names sorted as the query does.
    QStringList expected;
    while (catalogue.executeStep())
        expected << QString::fromStdString(catalogue.getColumn(0).getString());
    QStringList listed;
    for (int i = 0; i < tables->count(); ++i)
        listed << tables->item(i)->text();
    EXPECT_EQ(listed, expected);
    // Keeps the comparison above from passing on two empty or nearly empty lists.
    EXPECT_GE(listed.size(), 20);

    tables->setCurrentItem(tables->findItems("zone_rules", Qt::MatchExactly).value(0));
    settle();
    // One row, because seedTicketAndRule() stored one rule.
    ASSERT_EQ(rows->model()->rowCount(), 1);
    const QModelIndex cell = rows->model()->index(0, 0);
    EXPECT_EQ(cell.data().toString(), "/api/zone_rules/3");
    // Editing is refused at three levels: the cell's flags, a direct write to the model, and the
    // view's request for an editor.
    EXPECT_FALSE(rows->model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(rows->model()->setData(cell, "changed"));
    rows->edit(cell);
    EXPECT_EQ(rows->findChild<QLineEdit*>(), nullptr) << "no editor opens";

    // Only the file's own table names are read, whatever the text.
    auto browser = service<DatabaseBrowserInterface>();
    EXPECT_THROW(browser->rows("zone_rules; DROP TABLE tickets", 0, 10), std::exception);
    EXPECT_TRUE(browser->tableNames().contains("tickets"));
}

TEST_F(TestsPageTest, Screenshots) {
    // The first element spells out std::pair so that the type of the list can be deduced; the bare
    // braces after it follow that type.
    for (const auto& [size, name] : {std::pair{mobile, "mobile"}, {tablet, "tablet"}, {desktop, "desktop"}}) {
        openTests({}, size);
        saveScreenshot(QStringLiteral("tests_page_") + name);
        press("testsAccessDatabase");
        saveScreenshot(QStringLiteral("tests_page_database_") + name);
        // The database dialog would otherwise still be open over the page built for the next size.
        navigator->closeAllDialogs();
        settle();
    }
}

} // namespace
} // namespace quorvel::test
