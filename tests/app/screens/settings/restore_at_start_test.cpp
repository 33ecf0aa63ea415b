/*
 * Runs the program twice on the same folders to check what a start on a damaged preference
 * document offers the agent, and what each answer leaves behind. The first run writes a login,
 * stamps and an automatic backup, then drops its services; the second builds new ones from the
 * files alone. prefsRestorePending links the two halves: it is set once configure() has met the
 * damaged document, and the tests watch when an answer clears it. Delays run on the test clock, so
 * a test first advances the time and then polls for the dialog, whose opening also waits on
 * background work.
 */
#include "app/root_services.h"
#include "core/application/http_client/server_session_end.h"
#include "core/application/persistence/backup_manager_interface.h"
#include "core/application/persistence/backup_trigger_interface.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/backup_manager.h"
#include "infrastructure/persistence/backup_trigger.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "tests/app/injection_fixture.h"
#include "tests/app/screens/shell/my_app_fixture.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/screen_harness.h"
#include "ui/common/keyboard_rule.h"
#include "ui/common/snack_bar.h"
#include "ui/settings/backup_restore_wrapper.h"
#include "ui/settings/process_exit.h"
#include "ui/shell/my_app.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

namespace quorvel::test {
namespace {

// Takes the place of the real process end: the code is kept and the call returns, so a test can go
// on after "Close" and check that the end was asked for exactly once and with which code.
class StartExitRecorder final : public ProcessExit {
public:
    void exit(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// Two runs of the program on the same folders: the first leaves agent A logged in, three stamps waiting and
// an automatic backup; the document is then damaged and the second run starts from it.
class RestoreAtStartTest : public InjectionTest, public ScreenHarness {
protected:
    void SetUp() override {
        InjectionTest::SetUp();
        useLanguage();
    }
    // Undoes SetUp in reverse. The window goes first, so that no widget outlives the language and
    // the services it was built with.
    void TearDown() override {
        closeWindow();
        endLanguage();
        InjectionTest::TearDown();
    }
    // Asks the locator at each call, so after the second configure() it gives that run's store,
    // not the first one's. The downcast is unchecked: it holds only while the registered
    // KeyValueStorageInterface really is a KeyValueStorage.
    std::shared_ptr<KeyValueStore> store() const {
        return std::static_pointer_cast<KeyValueStorage>(service<KeyValueStorageInterface>())->store();
    }

    void firstRun() {
        configure();
        // Agent A goes through the "keyValue" repository and so lands in the document, under
        // quorvel.current_user; the stamps below go to the database. Damaging the document
        // therefore hits the login but not the stamps.
        runTask(service<UserRepositoryInterface>("keyValue")
                    ->insert(User::fromJson(Json{{"login", "a@venue.test"}, {"id", "/api/users/1"}})));
        std::vector<BarcodeAudit> stamps;
        for (int i = 1; i <= 3; ++i) {
            stamps.push_back(BarcodeAudit::fromJson(Json{{"id", "local-" + std::to_string(i)},
                                                         {"ticket", "/api/tickets/" + std::to_string(i)},
                                                         {"zoneRule", "/api/zone_rules/3"},
                                                         {"device", "/api/scan/devices/9"},
                                                         {"barcode", "QV" + std::to_string(i)},
                                                         {"type", BarcodeAuditType::marked},
                                                         {"status", barcode_audit_status::waiting},
                                                         {"compostedAt", "2026-03-01T18:00:00.000Z"}}));
        }
        runTask(service<BarcodeAuditRepositoryInterface>("database")->insertOrUpdateAll(stamps));
        // The store writes in the background. Without this wait the backup could be taken from a
        // document that does not hold agent A yet.
        ASSERT_TRUE(runTask(store()->written()));
        BackupManager backups(supportFolder(), time.get());
        ASSERT_TRUE(runTask(backups.createBackup(BackupType::automatic)));
        preCorruptionBackup = *runTask(backups.getBackupByType(BackupType::automatic));
        // Ends the first run: from here on, what the second run knows must come from the files.
        ServiceLocator::instance().reset();
    }
    void secondRun(bool damaged) {
        // The text breaks off after its key, so it does not parse as JSON. It must be in place
        // before configure(), which reads the document and decides whether a restore is pending.
        if (damaged)
            writeDocument("{\"quorvel.current_user\": ");
        configure();
        // Registered before any widget is built, so that "Close" on the success dialog reaches the
        // recorder and does not end the test process.
        ServiceLocator::instance().registerSingleton<ProcessExit>(exits);
        window = std::make_unique<QWidget>();
        window->resize(mobile);
        KeyboardRule::apply();
        navigator = new Navigator(window.get());
        navigator->setServices(windowServicesFromLocator());
        window->show();
        // The wrapper is what makes the offer; the label merely fills the place of the first
        // screen.
        navigator->resetTo(
            new BackupRestoreWrapper(service<BackupManagerInterface>(), new QLabel("first screen")),
            "/login");
        settle();
    }
    // The second run on a damaged document, in the program's root screen, whose start-up waits for the
    // stored agent until slowUserRead answers: the waiting screen stays until then.
    void startSlowly() {
        writeDocument("{\"quorvel.current_user\": ");
        DependencyOptions given = options();
        given.defaultHost = "127.0.0.1:1";
        configure(given);
        ASSERT_TRUE(prefsRestorePending);
        ServiceLocator::instance().registerSingleton<ProcessExit>(exits);
        slowUserRead = std::make_shared<StalledUserRepository>();
        // Must be registered before MyApp is made, whose start-up reads the stored agent. The
        // factory hands out the same object each time, so answer() on slowUserRead releases the
        // very read the app is waiting for.
        ServiceLocator::instance().registerFactory<UserRepositoryInterface>(
            [read = slowUserRead] { return read; }, "keyValue");
        window = std::make_unique<QWidget>();
        window->resize(mobile);
        auto* layout = new QVBoxLayout(window.get());
        KeyboardRule::apply();
        app = new MyApp(lookUpRootServices(), lookUpWindowServices(),
                        {{QStringLiteral("/login"), [](const QVariantMap&) { return new QLabel("login"); }}},
                        QStringLiteral("/login"));
        layout->addWidget(app);
        // MyApp brings its own navigator. Pointing the shared member at it lets choiceDialog(),
        // press() and the other helpers work the same after either kind of start.
        navigator = app->navigator();
        window->show();
        settle();
    }
    void finishStartUp() {
        // The answer has to come before the wait, as the start-up cannot finish without it.
        slowUserRead->answer();
        ASSERT_TRUE(QTest::qWaitFor([this] { return app->isInitializationDone(); }, 5000));
        settle();
    }
    // Moves the test clock in one jump, then lets whatever fell due run. Since no real time is
    // measured, 99 ms and 100 ms can be told apart reliably.
    void advance(std::chrono::milliseconds by) {
        time->advance(by);
        settle();
    }
    // Looks at the top dialog alone and gives null when none is open or another one covers it, so
    // it can be polled while the offer is still on its way.
    QWidget* choiceDialog() const {
        QWidget* top = navigator->topDialog();
        return top && top->objectName() == "backupSelectionDialog" ? top : nullptr;
    }
    void press(const char* name) {
        // Searches the top dialog and nothing below it, so a press also proves which dialog the
        // agent has in front of them.
        QWidget* top = navigator->topDialog();
        ASSERT_NE(top, nullptr);
        auto* button = top->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    QWidget* restoredDialog() const {
        QWidget* top = navigator->topDialog();
        return top && top->objectName() == "backupRestoredDialog" ? top : nullptr;
    }
    // Compares the whole message, level prefix included: "INFO: User cancelled backup restore"
    // matches, the same text without "INFO: " does not.
    static bool logged(CapturedLog& log, const std::string& message) {
        for (const LogRecord& record : log.records()) {
            if (record.message == message)
                return true;
        }
        return false;
    }

    std::shared_ptr<StartExitRecorder> exits = std::make_shared<StartExitRecorder>();
    // The first run's backup as listed before the damage; tests compare later backups with it,
    // restore it or delete its file.
    BackupInfo preCorruptionBackup;
    std::shared_ptr<StalledUserRepository> slowUserRead;
    // Set by startSlowly() alone and null after secondRun(), so finishStartUp() may follow only
    // the former. The window owns it through its layout.
    MyApp* app = nullptr;
};

TEST_F(RestoreAtStartTest, ASoundDocumentOffersNothing) {
    firstRun();
    CapturedLog log;
    secondRun(false);
    EXPECT_FALSE(prefsRestorePending);
    // Ten times the offer's delay of 100 ms, so an offer that was merely late would show up here.
    advance(std::chrono::seconds(1));
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_FALSE(logged(log, "INFO: Showing backup restore dialog"));
}

TEST_F(RestoreAtStartTest, ADamagedDocumentIsOfferedItsBackupAHundredMillisecondsAfterTheFirstFrame) {
    firstRun();
    secondRun(true);
    ASSERT_TRUE(prefsRestorePending);
    // 99 ms must show nothing; the 1 ms added below makes the full 100.
    advance(std::chrono::milliseconds(99));
    EXPECT_EQ(navigator->openDialogCount(), 0);
    advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return choiceDialog() != nullptr; }, 5000));
    EXPECT_TRUE(choiceDialog()->findChild<QRadioButton*>("backupOptionAutomatic")->isChecked());
    // A tap outside does not close it.
    QTest::mouseClick(navigator->topDialog()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    settle();
    EXPECT_NE(choiceDialog(), nullptr);
}

TEST_F(RestoreAtStartTest, RestoreBringsBackAgentAAndKeepsTheWaitingStampsAndTheBackup) {
    firstRun();
    secondRun(true);
    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(QTest::qWaitFor([this] { return choiceDialog() != nullptr; }, 5000));
    press("backupRestoreButton");
    ASSERT_TRUE(QTest::qWaitFor([this] { return restoredDialog() != nullptr; }, 5000));
    EXPECT_TRUE(prefsRestorePending) << "cleared once the agent closes the success dialog";
    press("backupRestoredCloseButton");
    EXPECT_EQ(exits->codes, std::vector<int>{0});
    EXPECT_TRUE(QTest::qWaitFor([] { return !prefsRestorePending; }, 5000));

    // The stamps live in the database, which a restore of the document leaves alone: the three of
    // the first run still wait.
    EXPECT_EQ(service<MyDatabase>()->countBarcodeAuditsWaitingForUpload(), 3);
    EXPECT_TRUE(QFile::exists(preCorruptionBackup.file));
    QFile document(documentPath());
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const Json restored = Json::parse(document.readAll().toStdString());
    ASSERT_TRUE(restored.contains("quorvel.current_user"));
    const Json& user = restored["quorvel.current_user"];
    // The agent may be stored as an object or as a string holding JSON; both forms are accepted,
    // so the test does not depend on which one the repository writes.
    const Json agent = user.is_string() ? Json::parse(user.get<std::string>()) : user;
    EXPECT_EQ(agent.value("login", ""), "a@venue.test");
}

TEST_F(RestoreAtStartTest, CancelClearsTheFlagAndALaterAutomaticBackupKeepsTheFormerOneRestorable) {
    firstRun();
    secondRun(true);
    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(QTest::qWaitFor([this] { return choiceDialog() != nullptr; }, 5000));
    CapturedLog log;
    press("backupCancelButton");
    EXPECT_FALSE(prefsRestorePending);
    EXPECT_TRUE(logged(log, "INFO: User cancelled backup restore"));

    // The agent sets the device up again; its automatic backup follows.
    runTask(service<UserRepositoryInterface>("keyValue")
                ->insert(User::fromJson(Json{{"login", "b@venue.test"}, {"id", "/api/users/2"}})));
    ASSERT_TRUE(runTask(store()->written()));
    // Moves on from the first run's time, so that the new backup is the later of the two.
    advance(std::chrono::seconds(5));
    service<BackupTriggerInterface>()->triggerBackup();
    advance(std::chrono::seconds(2));
    BackupManager backups(supportFolder(), time.get());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return runTask(backups.getBackupByType(BackupType::automatic)) != preCorruptionBackup; },
        5000));
    // A newer automatic backup must not push out the one from before the damage: after a mistaken
    // cancel it is the way back to agent A.
    ASSERT_TRUE(QFile::exists(preCorruptionBackup.file));
    EXPECT_TRUE(runTask(backups.restoreBackup(preCorruptionBackup)));
}

// The start-up outlasts the offer's 100 ms: the offer opens over the waiting screen, the first screen then
// replaces that screen and its dialogs, and the offer is made again over the first screen until answered.
TEST_F(RestoreAtStartTest, AnOfferOverASlowStartUpIsMadeAgainOnTheFirstScreen) {
    firstRun();
    startSlowly();

    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(QTest::qWaitFor([this] { return choiceDialog() != nullptr; }, 5000));
    EXPECT_FALSE(app->isInitializationDone());
    finishStartUp();
    EXPECT_EQ(navigator->currentRouteName(), "/login");
    EXPECT_TRUE(prefsRestorePending) << "the offer was closed, not answered";

    // The first screen starts a delay of its own, so the second offer needs another 100 ms.
    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(QTest::qWaitFor([this] { return choiceDialog() != nullptr; }, 5000));
    press("backupCancelButton");
    EXPECT_FALSE(prefsRestorePending);
    advance(std::chrono::seconds(1));
    EXPECT_EQ(navigator->openDialogCount(), 0);
}

// What happens in the window while the success dialog of a restore is shown.
enum class OverTheSuccessDialog { startUpShowsTheFirstScreen, serverEndsTheSession };

class RestoreSuccessDialogTest : public RestoreAtStartTest,
                                 public ::testing::WithParamInterface<OverTheSuccessDialog> {
protected:
    void happen(OverTheSuccessDialog what) {
        switch (what) {
        case OverTheSuccessDialog::startUpShowsTheFirstScreen:
            finishStartUp();
            break;
        // The notice of the ended session opens above the success dialog. press() finds its button
        // only because it is on top, and closing it must uncover the success dialog again.
        case OverTheSuccessDialog::serverEndsTheSession:
            service<ServerSessionEnd>()->notifyEnded();
            settle();
            press("sessionEndedOkButton");
            break;
        }
        EXPECT_EQ(navigator->currentRouteName(), "/login");
    }
};

// A restore answered over the waiting screen freezes the running store: whatever happens next in the window,
// the success dialog stays alone, and only its "Close", which ends the program, takes it away.
TEST_P(RestoreSuccessDialogTest, StaysUntilItsCloseEndsTheProgram) {
    firstRun();
    startSlowly();
    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(QTest::qWaitFor([this] { return choiceDialog() != nullptr; }, 5000));
    press("backupRestoreButton");
    ASSERT_TRUE(QTest::qWaitFor([this] { return restoredDialog() != nullptr; }, 5000));

    happen(GetParam());
    // The flag is still set until "Close", so a first screen that had just appeared would make its
    // offer within this second if the restore did not hold it back.
    advance(std::chrono::seconds(1));
    ASSERT_NE(restoredDialog(), nullptr);
    EXPECT_EQ(navigator->openDialogCount(), 1) << "nothing is offered over it";
    // Neither a click beside the dialog nor Escape may close it, as the agent would then go on
    // working with a store that no longer writes.
    QTest::mouseClick(navigator->topDialog()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClick(navigator->topDialog(), Qt::Key_Escape);
    settle();
    ASSERT_NE(restoredDialog(), nullptr);
    EXPECT_TRUE(exits->codes.empty());

    press("backupRestoredCloseButton");
    EXPECT_EQ(exits->codes, std::vector<int>{0});
    // When the server ended the session, the start-up is still waiting for the agent; the read is
    // released here, before the fixture is torn down. In the other case it was answered already
    // and this is a second call.
    slowUserRead->answer();
}

INSTANTIATE_TEST_SUITE_P(RestoreAtStart, RestoreSuccessDialogTest,
                         ::testing::Values(OverTheSuccessDialog::startUpShowsTheFirstScreen,
                                           OverTheSuccessDialog::serverEndsTheSession),
                         [](const ::testing::TestParamInfo<OverTheSuccessDialog>& info) {
                             // These names become part of the test names, which must be unique. A
                             // third enumerator would fall into the last branch and get the same
                             // name as the second, so it needs a branch of its own.
                             return info.param == OverTheSuccessDialog::startUpShowsTheFirstScreen
                                        ? "StartUpShowsTheFirstScreen"
                                        : "ServerEndsTheSession";
                         });

TEST_F(RestoreAtStartTest, AFailedRestoreIsLoggedShownAndClearsTheFlag) {
    firstRun();
    secondRun(true);
    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(QTest::qWaitFor([this] { return choiceDialog() != nullptr; }, 5000));
    // Removed only now, with the dialog already open: the choice was built while the file existed,
    // so "Restore" can still be pressed and fails when the file is needed.
    QFile::remove(preCorruptionBackup.file);
    CapturedLog log;
    press("backupRestoreButton");
    // After a failure the flag clears without a further dialog, whereas a successful restore keeps
    // it until "Close". The program runs on, so no exit code may be recorded.
    EXPECT_TRUE(QTest::qWaitFor([] { return !prefsRestorePending; }, 5000));
    EXPECT_TRUE(logged(log, "ERROR: Failed to restore backup"));
    auto* snack = window->findChild<SnackBar*>();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), "Error restoring backup");
    EXPECT_TRUE(exits->codes.empty());
}

} // namespace
} // namespace quorvel::test
