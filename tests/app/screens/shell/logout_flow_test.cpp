/*
 * Drives the log-out from a tap to its end and checks what the agent sees and what stays stored. A
 * tap first uploads the waiting stamps: if some remain or the upload cannot finish, a refusal
 * opens; otherwise a confirmation does, followed by a 100 ms pause and, with the security pop-up
 * on, the classic password. Only then are the user, token and gate dropped and the login shown.
 * The fake server's faults pick the path, and the virtual clock ends a held post. Tests that loop
 * over cases share one fixture, so their rounds reset what the last one left.
 */
#include "ui/shell/logout_flow.h"

#include "tests/app/screens/shell/logout_fixture.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/shell/dialog_overlay.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// The stamps of a device whose reads fail: its uploads fail.
class UnreadableStampsForLogout final : public BarcodeAuditRepositoryInterface {
    QCoro::Task<std::vector<BarcodeAudit>> findNotSynchronized() override {
        throw std::runtime_error("disk I/O error");
        // Never reached, but it makes this a coroutine, so the error travels in the task and is
        // thrown where it is awaited. Without it the call itself would throw.
        co_return {};
    }
};

bool hasAuthorization(const RecordedRequest& request) {
    return request.hasHeader("Authorization");
}

TEST_F(LogoutTest, AConfirmedLogOutForgetsTheAgentAndOpensTheLoginAfterThePause) {
    struct Case {
        const char* name;
        bool withGate;
        LogoutFlow::Moves moves; // the card's, or the side bar's
    };
    // The second case covers both the other way of moving and a key that is not there to delete:
    // the gate may be missing and the log-out must still succeed.
    const Case cases[] = {
        {"from the card", true, LogoutFlow::Moves::byRouteName},
        {"from the side bar, no gate chosen", false, LogoutFlow::Moves::builtOnTheSpot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setSecurityPopUpEnable(false);
        // Stored again each round, because the round before has logged the agent out.
        storeLoggedInAgent(c.withGate);
        pauses.clear();
        routesDuringPauses.clear();
        // Emptied so that the check for errors further down covers this round alone.
        log.records().clear();
        MenuDisconnectWidget* menuCard = showMenu();
        ASSERT_NE(menuCard, nullptr);
        EXPECT_EQ(cardLabel()->palette().color(QPalette::WindowText), CustomTheme::white);

        // The client sends the agent's token until the log-out.
        server.clearRequests();
        // Shows that this client does send the header while logged in; without it, the missing
        // header after the log-out would prove little.
        ASSERT_TRUE(run(client->testConnection()));
        ASSERT_TRUE(hasAuthorization(server.requests().back()));

        if (c.moves == LogoutFlow::Moves::byRouteName) {
            QTest::mouseClick(menuCard, Qt::LeftButton);
        } else {
            auto* foot = new QWidget(navigator->currentScreen());
            (new LogoutFlow(foot, logoutServices(), c.moves))->onTapWithSynchronizing();
        }
        DialogFrameWidget* confirmation = waitForDialog();
        ASSERT_NE(confirmation, nullptr);
        EXPECT_EQ(confirmation->title(), "WARNING");
        EXPECT_EQ(textOf(confirmation), "Are you sure you want to change user account?");
        EXPECT_EQ(buttonsOf(confirmation),
                  QStringList({"secondaryActionButton:Cancel", "mainActionButton:Confirm"}));
        press(confirmation, "mainActionButton");

        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentRouteName() == loginRoute; }, 5000));
        EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{100ms});
        EXPECT_EQ(routesDuringPauses, QStringList{menuRoute}) << "the login opens after the pause";
        EXPECT_EQ(navigator->openDialogCount(), 0);

        // Gone from the document on disk, and the rest kept.
        ASSERT_TRUE(run(keyValues->written()));
        // A second store opened on the same file after the pending write has ended, so the check
        // reads the disk and not the live store.
        const KeyValueStore onDisk(keyValues->documentPath());
        for (const char* key : {"current_user", "current_token", "selected_gate"}) {
            EXPECT_FALSE(onDisk.value(key).has_value()) << key;
        }
        EXPECT_TRUE(onDisk.value("selected_zone").has_value());
        EXPECT_FALSE(settings->getIsTutorialAlreadySeen());
        EXPECT_EQ(settings->getLastConnectedAccount(), "") << "the next login is a new connection";
        EXPECT_FALSE(settings->getAutomaticStamp());
        for (const LogRecord& record : log.records()) {
            EXPECT_NE(record.level, LogLevel::error) << record.message;
        }

        // No request goes out under the former agent's token.
        server.clearRequests();
        run(client->testConnection());
        ASSERT_FALSE(server.requests().empty());
        EXPECT_FALSE(hasAuthorization(server.requests().front()));
        // Logs the client in again: the next round expects it to send a token from the start.
        run(client->connect("agent@venue.test", "s3cret pass"));
    }
}

TEST_F(LogoutTest, WithTheSecurityPopUpOnOnlyTheClassicPasswordLogsOut) {
    enum class Answer { advancedPassword, tapOutside, classicPassword };
    struct Case {
        const char* name;
        Answer answer;
        bool loggedOut;
    };
    const Case cases[] = {
        {"the advanced password", Answer::advancedPassword, false},
        {"a tap outside", Answer::tapOutside, false},
        {"the classic password", Answer::classicPassword, true},
    };
    // Set up once for all three rounds: the first two answers log nobody out, so the stored agent
    // is still there. The classic password comes last because it clears the agent's data.
    settings->setSecurityPopUpEnable(true);
    storeLoggedInAgent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pauses.clear();
        showMenu();
        QTest::mouseClick(card(), Qt::LeftButton);
        DialogFrameWidget* confirmation = waitForDialog();
        ASSERT_NE(confirmation, nullptr);
        press(confirmation, "mainActionButton");
        // The cast proves that the confirmation has given way to the password dialog; were it
        // still on top, this would be null.
        auto* password = qobject_cast<CheckPasswordDialogWidget*>(waitForDialog());
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->level(), PasswordLevel::classic);
        auto* overlay = qobject_cast<DialogOverlay*>(password->parentWidget());
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->closesOnOutsideTap());
        // The pause comes before the password dialog, so it has already been recorded here.
        EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{100ms});

        if (c.answer == Answer::tapOutside) {
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            QTest::keyClicks(password->findChild<QLineEdit*>(QStringLiteral("passwordField")),
                             c.answer == Answer::classicPassword ? classicPassword : advancedPassword);
            press(password, "mainActionButton");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->openDialogCount() == 0; }, 5000));
        if (c.loggedOut) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentRouteName() == loginRoute; }, 5000));
        } else {
            // Runs the event loop briefly, so that a log-out queued by the closing dialog would
            // have changed the route by now.
            QTest::qWait(1);
            EXPECT_EQ(navigator->currentRouteName(), menuRoute);
        }
        for (const char* key : {"current_user", "current_token", "selected_gate"}) {
            EXPECT_EQ(stored(key), !c.loggedOut) << key;
        }
        EXPECT_EQ(settings->getIsTutorialAlreadySeen(), !c.loggedOut);
        EXPECT_EQ(settings->getLastConnectedAccount().empty(), c.loggedOut);
        EXPECT_TRUE(stored("selected_zone"));
    }
}

TEST_F(LogoutTest, StampsLeftAfterTheUploadRefuseTheLogOut) {
    const Json refused{{"status", 422}, {"detail", "Ticket not valid for this zone"}};
    struct Case {
        const char* name;
        int waiting;
        bool unreadable;
        bool uploadUnderWay; // the card's own check is still uploading when the agent taps
        QString details;
    };
    const Case cases[] = {
        {"two refused", 2, false, false,
         "There is 2 Unsynchronized elements found while offline. Please reconnect and sync."},
        {"one refused", 1, false, false,
         "There is 1 unsynchronized element found while offline. Please reconnect and sync."},
        {"the upload fails", 0, true, false,
         "The upload of the unsynchronized elements is under way or has failed. Please reconnect and try "
         "again."},
        {"an upload under way", 1, false, true,
         "The upload of the unsynchronized elements is under way or has failed. Please reconnect and try "
         "again."},
    };
    // Runs on across the cases so no stamp repeats: the first uses 1 and 2, the second 3, the last
    // 4.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeLoggedInAgent();
        // Set before the menu is shown, because the card's manager takes the stamps when it is
        // built.
        managerStamps = c.unreadable ? std::make_shared<UnreadableStampsForLogout>() : makeLocalStamps();
        for (int i = 0; i < c.waiting; ++i) {
            seed(*managerStamps, {stamp(++number)});
        }
        server.clearFaults();
        server.clearRequests();
        // The refusal has to outlast two uploads, the card's own check and the one the tap starts.
        // The hang holds the first post, so that the upload is still running when the tap comes.
        server.addFault("POST", FakeStampEndpoints::stampPath,
                        c.uploadUnderWay ? Fault::hang() : Fault::json(422, refused).always());
        // Not showMenu(), which would wait for the upload to end; the held post ends only when the
        // clock is advanced below.
        navigator->replaceWith(menuRoute);
        if (c.uploadUnderWay) {
            ASSERT_TRUE(server.waitForRequests(1));
        } else {
            ASSERT_TRUE(waitForUploadsToEnd());
            EXPECT_EQ(cardLabel()->palette().color(QPalette::WindowText), CustomTheme::orange);
        }
        // False in all four cases, whether stamps were refused, could not be read or are still on
        // their way.
        EXPECT_EQ(card()->flow()->isSynchronizedFlag(), false);

        QTest::mouseClick(card(), Qt::LeftButton);
        DialogFrameWidget* refusal = waitForDialog();
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->title(), "WARNING");
        EXPECT_EQ(textOf(refusal), "Impossible to disconnect:\n" + c.details);
        EXPECT_EQ(buttonsOf(refusal),
                  QStringList({"secondaryActionButton:Visualize", "mainActionButton:Ok"}));
        press(refusal, "mainActionButton");
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_EQ(navigator->currentRouteName(), menuRoute);
        EXPECT_TRUE(stored("current_user"));
        EXPECT_TRUE(stored("current_token"));
        EXPECT_TRUE(settings->getIsTutorialAlreadySeen());

        if (c.uploadUnderWay) {
            time->advance(60s); // the held post times out; the stamp stays waiting
            ASSERT_TRUE(waitForUploadsToEnd());
            EXPECT_EQ(card()->flow()->stampsLeft(), 1);
        }
    }
    server.clearFaults();
}

TEST_F(LogoutTest, VisualizeOpensTheUnsentStampsAndCancelOrOkChangeNothing) {
    storeLoggedInAgent();
    // managerStamps points to localStamps unless a test replaces it, so the card's manager finds
    // this stamp.
    seed(*localStamps, {stamp(1)});
    server.addFault("POST", FakeStampEndpoints::stampPath, Fault::json(422, {{"status", 422}}).always());
    showMenu();
    QTest::mouseClick(card(), Qt::LeftButton);
    DialogFrameWidget* refusal = waitForDialog();
    ASSERT_NE(refusal, nullptr);
    press(refusal, "secondaryActionButton");
    EXPECT_EQ(navigator->currentRouteName(), unsentStampsRoute);
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_TRUE(stored("current_user"));

    // Nothing waits any more: the confirmation, then Cancel.
    server.clearFaults();
    // Uploads the stamp without the card; the new card shown next then finds nothing waiting and
    // its label is white.
    ASSERT_EQ(run(makeManager()->uploadBarcodeAudit()), 0);
    showMenu();
    EXPECT_EQ(cardLabel()->palette().color(QPalette::WindowText), CustomTheme::white);
    QTest::mouseClick(card(), Qt::LeftButton);
    DialogFrameWidget* confirmation = waitForDialog();
    ASSERT_NE(confirmation, nullptr);
    press(confirmation, "secondaryActionButton");
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_EQ(navigator->currentRouteName(), menuRoute);
    // Cancel ends the flow before the pause, which only Confirm leads to.
    EXPECT_TRUE(pauses.empty());
    for (const char* key : {"current_user", "current_token", "selected_gate", "selected_zone"}) {
        EXPECT_TRUE(stored(key)) << key;
    }
    EXPECT_TRUE(settings->getIsTutorialAlreadySeen());
    EXPECT_TRUE(card()->flow()->isSynchronizedFlag());
    EXPECT_EQ(card()->flow()->stampsLeft(), 0);
}

TEST_F(LogoutTest, AScreenClosedWhileItsUploadIsHeldPostsEachStampOnceAndShowsNothing) {
    storeLoggedInAgent();
    // Shown before the stamps are seeded, so the card's own check has nothing to send and the
    // posts below come from the tap.
    showMenu();
    seed(*localStamps, {stamp(1), stamp(2)});
    server.clearRequests();
    // The first post waits until the client gives it up; the second is accepted.
    server.addFault("POST", FakeStampEndpoints::stampPath, Fault::hang());

    QTest::mouseClick(card(), Qt::LeftButton);
    ASSERT_TRUE(server.waitForRequests(1));
    // Destroys the card in the middle of its upload. The upload has to run on without it, and its
    // end must not open a dialog.
    delete navigator->currentScreen();
    time->advance(60s);
    ASSERT_TRUE(waitForUploadsToEnd());
    QTest::qWait(1); // anything the upload's end posted

    const auto posts = server.requestsTo(FakeStampEndpoints::stampPath);
    ASSERT_EQ(posts.size(), 2u);
    // Two posts with different keys: the one that timed out was not sent again, and the second
    // stamp still went out. The server then holds one record, for the accepted stamp.
    EXPECT_NE(FakeStampEndpoints::keyOf(posts[0].json()), FakeStampEndpoints::keyOf(posts[1].json()));
    EXPECT_EQ(endpoints.records().size(), 1u);
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_TRUE(stored("current_user"));
}

} // namespace
} // namespace quorvel::test
