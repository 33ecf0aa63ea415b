/*
 * Runs the two password dialogs and the secret code dialog through one table of user actions,
 * checking what each accepts, what it refuses and what it leaves in the log. A lock row supplies
 * the dialog, its texts and its configured hash; a scenario row supplies the action and the
 * outcome, and the first test crosses the two tables in a single window. Config, verifier and
 * reader are registered as services before a dialog opens. Hash checks are awaited as background
 * work, while pauses are recorded and move the test clock, so the order of events can be compared
 * exactly.
 */
#include "tests/support/background_work.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/editor_secret_code_dialog_widget.h"

#include "core/application/service/scan_reader_manager.h"
#include "core/config/deployment_config.h"
#include "infrastructure/security/bcrypt_password_hash_verifier.h"
#include "tests/support/bcrypt_test_hash.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/ui/common/common_widget_fixture.h"
#include "ui/common/snack_bar.h"
#include "ui/shell/dialog_overlay.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// The three texts differ, so a dialog that checked against another lock's hash would refuse its
// own text.
const std::string kLockClassic = "0412-classic";
const std::string kLockAdvanced = "9731-advanced";
const std::string kLockCode = "274953";

// The real verifier, counting the checks it was asked.
class CountingHashVerifier final : public PasswordHashVerifier {
public:
    // Counts before it delegates, so a check against an empty or malformed hash is counted as
    // well; the scenarios with such hashes expect one check and a refusal.
    bool verify(const std::string& text, const std::string& hash) const override {
        ++checks;
        return BcryptPasswordHashVerifier().verify(text, hash);
    }
    // Mutable because verify() is const, atomic because a check may run on a background thread
    // while the test reads or resets the count.
    mutable std::atomic<int> checks{0};
};

// One access lock: how its callers open its dialog and what it accepts.
struct AccessLock {
    const char* name;
    // Takes the callback for success and returns a new dialog, which open() then hands to the
    // navigator.
    std::function<LockDialogWidget*(std::function<void()>)> make;
    // Passed to openDialog(). It also decides how the tap outside scenario ends for this lock.
    bool closesOnOutsideTap;
    std::string own;   // the text this lock accepts
    std::string other; // another lock's text
    // A pointer to member, so that a scenario can overwrite the hash of whichever lock is under
    // test without knowing which one it is.
    std::string DeploymentConfig::*hash;
    const char* fieldLabel;
    const char* refusal;
    // The start of the lock's log lines. Both password levels share it, so the log alone does not
    // tell them apart.
    const char* logName;
};

// The password rows use one dialog class and differ only in level, texts and hash. The secret code
// row is the one that has to stay open on a tap outside.
const AccessLock kAccessLocks[] = {
    {"password, classic",
     [](std::function<void()> onSuccess) {
         return new CheckPasswordDialogWidget(std::move(onSuccess), PasswordLevel::classic);
     },
     true, kLockClassic, kLockAdvanced, &DeploymentConfig::classicPasswordHash, "Password",
     "Incorrect password", "CheckPasswordDialog"},
    {"password, advanced",
     [](std::function<void()> onSuccess) {
         return new CheckPasswordDialogWidget(std::move(onSuccess), PasswordLevel::advanced);
     },
     true, kLockAdvanced, kLockClassic, &DeploymentConfig::advancedPasswordHash, "Password",
     "Incorrect password", "CheckPasswordDialog"},
    {"secret code",
     [](std::function<void()> onSuccess) { return new EditorSecretCodeDialogWidget(std::move(onSuccess)); },
     false, kLockCode, kLockClassic, &DeploymentConfig::secretCodeHash, "Secret code", "Incorrect code",
     "EditorSecretCodeDialog"},
};

class LockDialogsTest : public test::CommonWidgetTest {
public:
    void SetUp() override {
        CommonWidgetTest::SetUp();
        config = std::make_shared<DeploymentConfig>();
        config->classicPasswordHash = test::bcryptTestHash(kLockClassic, "$2a$");
        // One hash has the $2b$ prefix and the other two $2a$, so both bcrypt variants go through
        // the real verifier.
        config->advancedPasswordHash = test::bcryptTestHash(kLockAdvanced, "$2b$");
        config->secretCodeHash = test::bcryptTestHash(kLockCode, "$2a$");
        ServiceLocator::instance().registerSingleton<DeploymentConfig>(config);
        ServiceLocator::instance().registerSingleton<PasswordHashVerifier>(verifier);
        ServiceLocator::instance().registerSingleton<ScanReaderManager>(reader);
        shareRegisteredServices();
        // Stands in for a real wait: the length goes into the events and the test clock moves by
        // the same amount, so a pause of 100 ms leaves "pause 100" and costs no time.
        setPauseWithoutEventsForTesting([this](std::chrono::milliseconds duration) {
            events.push_back("pause " + std::to_string(duration.count()));
            time->advance(duration);
        });
    }

    // Opens the lock's dialog as its callers do.
    void open(const AccessLock& lock) {
        // Notes whether a dialog is still open at the moment of the call. Only "success after
        // close" is accepted later, which fixes the order of closing and calling back.
        dialog = lock.make([this] {
            events.push_back(navigator->openDialogCount() == 0 ? "success after close"
                                                               : "success while open");
        });
        navigator->openDialog(dialog, lock.closesOnOutsideTap);
        QCoreApplication::processEvents();
    }

    QLineEdit* field() const { return dialog->field(); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(name); }
    SnackBar* snackBar() const { return window->findChild<SnackBar*>("snackBar"); }
    void type(const std::string& text) { QTest::keyClicks(field(), QString::fromStdString(text)); }
    void tapOk() { QTest::mouseClick(button("mainActionButton"), Qt::LeftButton); }
    // The point (3, 3) lies in the overlay's corner, away from the dialog.
    void tapOutside() {
        QTest::mouseClick(window->findChild<DialogOverlay*>("dialogOverlay"), Qt::LeftButton, {},
                          QPoint(3, 3));
    }

    // Lets every check that was started end and its answer reach the dialog.
    static void settleChecks() {
        test::waitForBackgroundWork(5000);
        // Handling one event can queue another, so a single pass might stop before the answer has
        // had its full effect.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<DeploymentConfig> config;
    std::shared_ptr<CountingHashVerifier> verifier = std::make_shared<CountingHashVerifier>();
    std::shared_ptr<ScanReaderManager> reader = std::make_shared<ScanReaderManager>();
    // Becomes null when the dialog is destroyed, which lets the test prove that a closed dialog is
    // really deleted.
    QPointer<LockDialogWidget> dialog;
    // Pauses and success callbacks in the order they happened. A refusal or a cancel has to leave
    // it empty.
    std::vector<std::string> events;
};

// The outcome staysOpen holds only for a lock that ignores taps outside; for the others the test
// turns it into nothing.
enum class LockOutcome { success, refused, nothing, staysOpen };

struct LockScenario {
    const char* name;
    // Runs with the dialog open and its field focused, and need not wait for the check it starts.
    std::function<void(LockDialogsTest&, const AccessLock&)> act;
    LockOutcome outcome;
    int checks; // checks the verifier was asked
};

// Three locks times twelve scenarios make 36 runs in the same window, so each run has to end with
// no dialog, no snack bar and the lock's hash put back.
TEST_F(LockDialogsTest, EachLockAcceptsItsOwnTextOnlyAndCallsBackAfterClosingAndThePause) {
    const LockScenario scenarios[] = {
        {"own text, Ok",
         [](LockDialogsTest& t, const AccessLock& lock) {
             t.type(lock.own);
             t.tapOk();
         },
         LockOutcome::success, 1},
        {"own text, Enter",
         [](LockDialogsTest& t, const AccessLock& lock) {
             t.type(lock.own);
             QTest::keyClick(t.field(), Qt::Key_Return);
         },
         LockOutcome::success, 1},
        {"another lock's text",
         [](LockDialogsTest& t, const AccessLock& lock) {
             t.type(lock.other);
             t.tapOk();
         },
         LockOutcome::refused, 1},
        {"own text with a character more",
         [](LockDialogsTest& t, const AccessLock& lock) {
             // A comparison that looked only at the beginning of the text would accept this one.
             t.type(lock.own + "0");
             t.tapOk();
         },
         LockOutcome::refused, 1},
        {"empty field", [](LockDialogsTest& t, const AccessLock&) { t.tapOk(); }, LockOutcome::refused, 1},
        {"reader text replaces a wrong typed text",
         [](LockDialogsTest& t, const AccessLock& lock) {
             // Nothing is tapped here: the reader text must both replace the field and confirm it.
             // Were it appended to "wrong", the check would fail.
             t.type("wrong");
             t.reader->emitBarcode(QString::fromStdString(lock.own));
         },
         LockOutcome::success, 1},
        {"reader text replaces the right typed text",
         [](LockDialogsTest& t, const AccessLock& lock) {
             // The mirror case: if the typed text were checked instead of the reader's, this would
             // succeed.
             t.type(lock.own);
             t.reader->emitBarcode(QStringLiteral("wrong"));
         },
         LockOutcome::refused, 1},
        {"Ok, Enter and a reader text at once: one check",
         [](LockDialogsTest& t, const AccessLock& lock) {
             // The first Ok submits the right text. Success with a count of one shows that the
             // later Enter, reader text and second Ok neither start a check nor change the text
             // already submitted.
             t.type(lock.own);
             t.tapOk();
             QTest::keyClick(t.field(), Qt::Key_Return);
             t.reader->emitBarcode(QStringLiteral("wrong"));
             t.tapOk();
         },
         LockOutcome::success, 1},
        {"empty configured hash",
         [](LockDialogsTest& t, const AccessLock& lock) {
             (*t.config).*lock.hash = "";
             // The hash was replaced after the dialog opened, so a refusal of the right text also
             // shows that the hash is read at the time of the check.
             t.type(lock.own);
             t.tapOk();
         },
         LockOutcome::refused, 1},
        {"malformed configured hash",
         [](LockDialogsTest& t, const AccessLock& lock) {
             (*t.config).*lock.hash = "$2a$10$short";
             // The prefix and cost look like bcrypt, but the rest is too short for a salt and
             // digest. The verifier is still asked once, and the user sees an ordinary refusal.
             t.type(lock.own);
             t.tapOk();
         },
         LockOutcome::refused, 1},
        {"Cancel",
         [](LockDialogsTest& t, const AccessLock& lock) {
             // The right text is typed but never confirmed, so even a correct password must not
             // lead to a check.
             t.type(lock.own);
             QTest::mouseClick(t.button("secondaryActionButton"), Qt::LeftButton);
         },
         LockOutcome::nothing, 0},
        {"tap outside",
         [](LockDialogsTest& t, const AccessLock& lock) {
             t.type(lock.own);
             t.tapOutside();
         },
         LockOutcome::staysOpen, 0},
    };
    for (const AccessLock& lock : kAccessLocks) {
        for (const LockScenario& scenario : scenarios) {
            SCOPED_TRACE(std::string(lock.name) + ": " + scenario.name);
            events.clear();
            verifier->checks = 0;
            // Kept because two scenarios overwrite the hash. It is restored at the end of the run
            // and also searched for in the log, where the replaced value, possibly empty, would
            // match anything.
            const std::string ownHash = (*config).*lock.hash;
            // Starts before the dialog opens, because the reader line logged on opening is
            // expected as the first record.
            test::CapturedLog log;
            open(lock);
            ASSERT_EQ(QApplication::focusWidget(), field());
            scenario.act(*this, lock);
            LockOutcome expected = scenario.outcome;
            // For example, a tap outside closes a password dialog and so counts as nothing, while
            // the secret code dialog keeps staysOpen.
            if (expected == LockOutcome::staysOpen && lock.closesOnOutsideTap)
                expected = LockOutcome::nothing;
            settleChecks();
            EXPECT_EQ(verifier->checks.load(), scenario.checks);
            // Once the dialog is shown to be still open, Cancel closes it, so that the checks
            // below apply to this case too.
            if (expected == LockOutcome::staysOpen) {
                EXPECT_EQ(navigator->openDialogCount(), 1);
                QTest::mouseClick(button("secondaryActionButton"), Qt::LeftButton);
                expected = LockOutcome::nothing;
            }
            EXPECT_EQ(navigator->openDialogCount(), 0);
            if (expected == LockOutcome::success) {
                // The pause comes first and the callback second; a callback made before the pause
                // would swap the two entries.
                EXPECT_EQ(events, (std::vector<std::string>{"pause 100", "success after close"}));
                EXPECT_EQ(snackBar(), nullptr);
            } else if (expected == LockOutcome::nothing) {
                EXPECT_TRUE(events.empty());
                EXPECT_EQ(snackBar(), nullptr);
            } else {
                // A refusal closes the dialog as well, without pause or callback, and tells the
                // user through the snack bar alone.
                EXPECT_TRUE(events.empty());
                SnackBar* bar = snackBar();
                ASSERT_NE(bar, nullptr);
                EXPECT_TRUE(bar->isVisible());
                EXPECT_EQ(bar->text(), lock.refusal);
                EXPECT_EQ(bar->background(), CustomTheme::orange);
                // Takes the clock to one millisecond before the end: 3999 + 1 = 4000 ms, so the
                // bar must last exactly four seconds.
                time->advance(3999ms);
                EXPECT_TRUE(bar->isVisible());
                time->advance(1ms);
                // Deletions requested with deleteLater() have to be delivered explicitly here, or
                // the bar could still be found.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(snackBar(), nullptr);
            }
            // A text read once the dialog closed goes nowhere.
            reader->emitBarcode(QString::fromStdString(lock.own));
            settleChecks();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(dialog.isNull());
            // The count has not moved since the scenario, so the late reader text started no
            // check.
            EXPECT_EQ(verifier->checks.load(), scenario.checks);
            // Nothing typed or configured reaches the log.
            ASSERT_FALSE(log.records().empty());
            EXPECT_EQ(log.records().front().message, std::string(lock.logName) + " Init Barcode Reader");
            for (const LogRecord& record : log.records()) {
                for (const std::string& secret : {kLockClassic, kLockAdvanced, kLockCode, ownHash}) {
                    EXPECT_EQ(record.message.find(secret), std::string::npos);
                    EXPECT_EQ(record.error.find(secret), std::string::npos);
                }
            }
            (*config).*lock.hash = ownHash;
        }
    }
}

TEST_F(LockDialogsTest, EachLockOpensWithItsLabelTheTextHiddenAndLogsItsReaderStream) {
    for (const AccessLock& lock : kAccessLocks) {
        SCOPED_TRACE(lock.name);
        open(lock);
        EXPECT_EQ(dialog->title(), "Security");
        EXPECT_EQ(dialog->findChild<QLabel*>("passwordLabel")->text(), lock.fieldLabel);
        EXPECT_EQ(field()->text(), "");
        EXPECT_EQ(field()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(dialog->isTextVisible());
        EXPECT_EQ(field()->width(), 560); // 70 % of the window
        // Begins after opening, which leaves the reader's opening line out and makes exactly two
        // records the right count.
        test::CapturedLog log;
        emit reader->streamError(QStringLiteral("device lost"));
        emit reader->streamDone();
        ASSERT_EQ(log.records().size(), 2u);
        EXPECT_EQ(log.records()[0].level, LogLevel::error);
        EXPECT_EQ(log.records()[0].message, std::string(lock.logName) + " - ScanReaderManager stream error");
        EXPECT_EQ(log.records()[0].error, "device lost");
        EXPECT_EQ(log.records()[1].level, LogLevel::info);
        EXPECT_EQ(log.records()[1].message, std::string(lock.logName) + " - ScanReaderManager stream done");
        // The dialog has to be gone before the next lock opens; if it still listened to the
        // reader, its lines would be added to the next two.
        QTest::mouseClick(button("secondaryActionButton"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace quorvel
