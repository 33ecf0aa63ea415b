/*
 * Drives the password dialog from opening to closing, with real bcrypt hashes checked in the
 * background. The fixture registers configuration, verifier and scan reader first and then shares
 * them, and a test that replaces a service has to share again before it opens the dialog. After a
 * confirmation, a test waits for the background check and then for the events that bring its
 * result back. Callbacks write to a list or to counters, so that order and number of calls can be
 * compared.
 */
#include "tests/support/background_work.h"
#include "ui/common/check_password_dialog_widget.h"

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
#include <QSemaphore>
#include <QToolButton>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

const std::string kClassicPassword = "0412-classic";
const std::string kAdvancedPassword = "9731-advanced";

class CheckPasswordDialogTest : public test::CommonWidgetTest {
public:
    void SetUp() override {
        CommonWidgetTest::SetUp();
        auto config = std::make_shared<DeploymentConfig>();
        // The two hashes are made with different bcrypt prefixes, so the tests cover both forms.
        config->classicPasswordHash = test::bcryptTestHash(kClassicPassword, "$2a$");
        config->advancedPasswordHash = test::bcryptTestHash(kAdvancedPassword, "$2b$");
        ServiceLocator::instance().registerSingleton<DeploymentConfig>(config);
        ServiceLocator::instance().registerSingleton<PasswordHashVerifier>(
            std::make_shared<BcryptPasswordHashVerifier>());
        reader = std::make_shared<ScanReaderManager>();
        ServiceLocator::instance().registerSingleton<ScanReaderManager>(reader);
        shareRegisteredServices();
        // Records the pause and moves the test clock on instead of really waiting, so the pause
        // takes its place in the order of events.
        setPauseWithoutEventsForTesting([this](std::chrono::milliseconds duration) {
            events.push_back("pause " + std::to_string(duration.count()));
            time->advance(duration);
        });
    }

    // Opens the dialog as its callers do: built without a parent, closable by a tap outside.
    CheckPasswordDialogWidget* open(PasswordLevel level) {
        dialog = new CheckPasswordDialogWidget(
            [this] {
                // Notes whether a dialog was still open at the moment of the callback, which is
                // how the tests see that closing comes before success.
                events.push_back(navigator->openDialogCount() == 0 ? "success after close"
                                                                   : "success while open");
            },
            level);
        navigator->openDialog(dialog, true);
        QCoreApplication::processEvents();
        return dialog;
    }

    QLineEdit* field() const { return dialog->findChild<QLineEdit*>("passwordField"); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(name); }
    // Gives null when no snack bar is present, and a test relies on that to show that no message
    // came up.
    SnackBar* snackBar() const { return window->findChild<SnackBar*>("snackBar"); }

    // What every lock shares (texts, hashes, Cancel, a tap outside, the snack bar) is in
    // lock_dialogs_test.cpp.
    void type(const std::string& text) { QTest::keyClicks(field(), QString::fromStdString(text)); }

    // Lets every check that was started end and its result reach the dialog.
    static void settleChecks() {
        // The order matters: the worker has to finish before its result can be posted, so settling
        // the events first could miss it.
        test::waitForBackgroundWork(5000);
        // The finished check reaches the dialog through a few posted events; a busy machine needs every round.
        test::ScreenHarness::settle();
    }

    bool waitClosed() {
        return waitUntil([this] { return navigator->openDialogCount() == 0; });
    }

    std::shared_ptr<ScanReaderManager> reader;
    // Becomes null by itself when the dialog is destroyed, so a closed dialog leaves no dangling
    // pointer here.
    QPointer<CheckPasswordDialogWidget> dialog;
    std::vector<std::string> events;
};

// Holds each check until the test lets it go, so that the test decides what happens meanwhile.
class HeldPasswordHashVerifier final : public PasswordHashVerifier {
public:
    // Signals that the check has begun, blocks the calling thread until a permit arrives, and then
    // gives the real answer. The right password would therefore still succeed if nothing had
    // cancelled it.
    bool verify(const std::string& text, const std::string& hash) const override {
        started.release();
        go.acquire();
        return BcryptPasswordHashVerifier().verify(text, hash);
    }
    // Both semaphores are mutable because verify() is const and still has to change them.
    mutable QSemaphore started;
    mutable QSemaphore go;
};

TEST_F(CheckPasswordDialogTest, CancelDuringTheCheckWins) {
    auto verifier = std::make_shared<HeldPasswordHashVerifier>();
    ServiceLocator::instance().registerSingleton<PasswordHashVerifier>(verifier);
    // Shares the services again, since the fixture did so while the ordinary verifier was
    // registered.
    shareRegisteredServices();
    open(PasswordLevel::classic);
    type(kClassicPassword);
    QTest::mouseClick(button("mainActionButton"), Qt::LeftButton);
    // Takes the permit of the first check and so makes sure that it is running before the test
    // goes on; without this, Cancel could come before the check.
    ASSERT_TRUE(verifier->started.tryAcquire(1, 5000));
    // A second confirmation while the check runs starts no second check.
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::mouseClick(button("secondaryActionButton"), Qt::LeftButton);
    ASSERT_EQ(navigator->openDialogCount(), 0);
    // Two permits, so that an unexpected second check would also run to its end and show up in the
    // count below instead of blocking the wait.
    verifier->go.release(2);
    settleChecks();
    // The only expected start was taken above, so 0 left means that no second check began.
    EXPECT_EQ(verifier->started.available(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(snackBar(), nullptr);
}

TEST_F(CheckPasswordDialogTest, OpensHiddenWithTheFieldFocusedAndTheEyeTogglesTheText) {
    // Capturing starts before the dialog opens, because the first record is written while it is
    // being set up.
    test::CapturedLog log;
    open(PasswordLevel::classic);
    EXPECT_EQ(dialog->title(), "Security");
    EXPECT_EQ(dialog->findChild<QLabel*>("passwordLabel")->text(), "Password");
    EXPECT_EQ(button("secondaryActionButton")->text(), "Cancel");
    EXPECT_EQ(button("mainActionButton")->text(), "Ok");
    EXPECT_EQ(field()->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), field());
    EXPECT_EQ(field()->echoMode(), QLineEdit::Password);
    // The window is 800 wide, and 70 % of that is 560.
    EXPECT_EQ(field()->width(), 560); // 70 % of the window

    auto* eye = dialog->findChild<QToolButton*>("visibilityButton");
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_TRUE(dialog->isTextVisible());
    EXPECT_EQ(field()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(QApplication::focusWidget(), field());

    ASSERT_FALSE(log.records().empty());
    EXPECT_EQ(log.records().front().level, LogLevel::info);
    EXPECT_EQ(log.records().front().message, "CheckPasswordDialog Init Barcode Reader");
}

TEST_F(CheckPasswordDialogTest, ReaderStreamErrorsAndEndAreLoggedAndTheDialogStaysUsable) {
    open(PasswordLevel::classic);
    // Starts after opening, which keeps the set-up message out and leaves exactly the two records
    // of the stream.
    test::CapturedLog log;
    emit reader->streamError(QStringLiteral("device lost"));
    emit reader->streamDone();
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0].level, LogLevel::error);
    EXPECT_EQ(log.records()[0].message, "CheckPasswordDialog - ScanReaderManager stream error");
    EXPECT_EQ(log.records()[0].error, "device lost");
    EXPECT_EQ(log.records()[1].level, LogLevel::info);
    EXPECT_EQ(log.records()[1].message, "CheckPasswordDialog - ScanReaderManager stream done");

    type(kClassicPassword);
    QTest::keyClick(field(), Qt::Key_Enter);
    ASSERT_TRUE(waitClosed());
    // The pause is recorded before the success callback, and that callback already finds no dialog
    // open.
    EXPECT_EQ(events, (std::vector<std::string>{"pause 100", "success after close"}));
}

TEST_F(CheckPasswordDialogTest, TheGuardedActionRunsOnceAfterTheRightPasswordOnly) {
    int valid = 0;
    int closed = 0;
    auto* from = new QPushButton("Change gate", window.get());
    // Opens the guard afresh for a level. ASSERT_TRUE inside the lambda leaves only the lambda,
    // not the whole test.
    const auto openGuard = [&](PasswordLevel level) {
        dialog = qobject_cast<CheckPasswordDialogWidget*>(openPasswordDialog(
            from, level, [&valid] { ++valid; }, [&closed] { ++closed; }));
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->level(), level);
    };

    openGuard(PasswordLevel::classic);
    type("0000");
    QTest::mouseClick(button("mainActionButton"), Qt::LeftButton);
    settleChecks();
    EXPECT_EQ(valid, 0);
    // A wrong password also ends the dialog: the closing callback has run, the guarded action has
    // not.
    EXPECT_EQ(closed, 1);

    // The other level's password opens nothing either.
    openGuard(PasswordLevel::advanced);
    type(kClassicPassword);
    QTest::keyClick(field(), Qt::Key_Return);
    settleChecks();
    EXPECT_EQ(valid, 0);

    openGuard(PasswordLevel::classic);
    type(kClassicPassword);
    QTest::mouseClick(button("mainActionButton"), Qt::LeftButton);
    // A second confirmation right after the click; the action must still run only once.
    QTest::keyClick(field(), Qt::Key_Return);
    settleChecks();
    EXPECT_EQ(valid, 1);
    // Three dialogs opened so far and three closings, whether or not the password was right.
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(navigator->openDialogCount(), 0);

    // A tap outside closes it without the action.
    openGuard(PasswordLevel::classic);
    // The point (3, 3) is in the overlay's corner, away from the dialog.
    QTest::mouseClick(window->findChild<DialogOverlay*>("dialogOverlay"), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(closed, 4);

    // This widget stands outside the window that holds the navigator, so no dialog can be opened
    // from it and the result is null.
    QWidget alone;
    EXPECT_EQ(openPasswordDialog(&alone, PasswordLevel::classic, [&valid] { ++valid; }), nullptr);
}

} // namespace
} // namespace quorvel
