/*
 * Drops the connection under an open screen and checks what follows: orange bars, the offline tag,
 * the warning dialog, its stored time, its sound and its vibration. The harness replaces clock,
 * sound player and vibration with recorders, so waits of minutes pass at once and calls can be
 * compared as lists of strings. Most scenarios run through one table, where a case arranges the
 * settings, opens the screen and plays its falls in order; the remaining tests cover sheets,
 * stacked screens, failures and assets. The bars change colour on a fall even when the alert is
 * held back.
 */
#include "tests/ui/shell/shell_harness.h"
#include "ui/common/bottom_sheet.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/common/warning_dialog_widget.h"
#include "ui/shell/bottom_nav_bar_widget.h"
#include "ui/shell/lost_connection_alert.h"
#include "ui/shell/offline_tag_widget.h"
#include "ui/shell/qt_alert_sound_player.h"
#include "ui/shell/side_nav_bar_widget.h"
#include "ui/theme/custom_theme.h"

#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

constexpr std::int64_t kAlertMinuteMs = 60'000;

// Works for both layouts: the bottom bar when there is one, otherwise the side bar. A screen with
// one of the two must be open.
QColor alertBarBackground(ShellHarness& shell) {
    if (auto* bottom = shell.find<BottomNavBarWidget>())
        return bottom->backgroundColor();
    return shell.find<SideNavBarWidget>()->backgroundColor();
}

// The cast yields null when no dialog is open or another kind is on top, so both count as not
// shown. The texts are the English ones, which a harness built without a language gives.
bool lostConnectionAlertShown(ShellHarness& shell) {
    auto* dialog = qobject_cast<WarningDialogWidget*>(shell.navigator->topDialog());
    return dialog && dialog->title() == "WARNING" &&
           dialog->findChild<QLabel*>("alertMessage")->text() ==
               "Server connection error:\n\nPlease verify your internet connection";
}

// One fall of the connection, some minutes after the start, with or without a dialog over the screen.
struct ConnectionFall {
    // Counted from the start of the case, not from the previous fall.
    int atMinute;
    bool dialogOver;
    // Whether this fall is expected to raise the alert.
    bool alert;
};

struct ConnectionAlertCase {
    const char* name;
    // Runs before the screen is opened; startMs is the harness clock at that moment, so a case can
    // store times relative to it.
    std::function<void(ShellHarness&, std::int64_t startMs)> arrange;
    std::vector<ConnectionFall> falls;
    std::vector<std::string> sounds; // what the player was asked, in order
};

// Plays the falls one after another on the same shell, so the alert time stored by one decides
// about the next. Each round goes online, moves the clock, drops the connection, checks, and then
// closes whatever dialog is left so that the next fall meets a clear screen.
void runConnectionFalls(ShellHarness& shell, const ConnectionAlertCase& c, std::int64_t start) {
    for (const ConnectionFall& fall : c.falls) {
        SCOPED_TRACE("fall at minute " + std::to_string(fall.atMinute));
        // Going online first makes the later setOnline(false) a real change, and shows that the
        // bar returns to white after the previous fall.
        shell.setOnline(true);
        EXPECT_EQ(alertBarBackground(shell), CustomTheme::white);
        // The clock takes microseconds while start is in milliseconds: a fall at minute 10 is
        // start + 600,000 ms, then times 1000.
        shell.time->setNow((start + fall.atMinute * kAlertMinuteMs) * 1000);
        // Read before the fall, so that a fall without an alert can be shown to leave the stored
        // time untouched.
        const std::int64_t storedBefore =
            shell.settings->getDisconnectAlertPopupLastAlert().millisecondsSinceEpoch();
        if (fall.dialogOver)
            shell.navigator->openDialog(new InfoDialogWidget({}, "Password", new QLabel("...")), true);
        shell.setOnline(false);

        EXPECT_EQ(alertBarBackground(shell), CustomTheme::orange);
        EXPECT_TRUE(shell.find<OfflineTagWidget>("offlineTag")->isVisible());
        EXPECT_EQ(lostConnectionAlertShown(shell), fall.alert);
        EXPECT_EQ(shell.settings->getDisconnectAlertPopupLastAlert().millisecondsSinceEpoch(),
                  fall.alert ? start + fall.atMinute * kAlertMinuteMs : storedBefore);
        if (lostConnectionAlertShown(shell)) {
            // Ok closes the alert.
            QTest::mouseClick(shell.navigator->topDialog()->findChild<QPushButton*>("warningActionButton"),
                              Qt::LeftButton);
            ShellHarness::settle();
            EXPECT_EQ(shell.navigator->openDialogCount(), 0);
        }
        // Closing the dialog that was over the screen does not raise the alert of that fall.
        shell.navigator->closeAllDialogs();
        ShellHarness::settle();
        EXPECT_EQ(shell.navigator->openDialogCount(), 0);
    }
}

TEST(LostConnectionAlertTest, FallsOfTheConnection) {
    const std::string warning = "assets/sounds/warning.ogg";
    // In the first case the fall at minute 10 is inside the 30 minutes and stays quiet. It does
    // not restart the wait either, since minute 30 alerts again, counted from minute 0. The sound
    // list covers the whole case: two alerts give two source and play pairs.
    const ConnectionAlertCase cases[] = {
        {"defaults: one alert per 30 minutes",
         [](ShellHarness&, std::int64_t) {},
         {{0, false, true}, {10, false, false}, {30, false, true}},
         {"source:" + warning, "play:" + warning, "source:" + warning, "play:" + warning}},
        {"a dialog over the screen", [](ShellHarness&, std::int64_t) {}, {{0, true, false}}, {}},
        {"last alert in the future",
         [](ShellHarness& shell, std::int64_t start) {
             // The last alert is put at minute 60, ahead of the clock. The default 30 minutes
             // count from there, so minute 89 is still quiet and minute 90 alerts.
             shell.settings->setDisconnectAlertPopupLastAlert(
                 DateTime::fromMillis(start + 60 * kAlertMinuteMs));
         },
         {{0, false, false}, {89, false, false}, {90, false, true}},
         {"source:" + warning, "play:" + warning}},
        {"alert switched off",
         [](ShellHarness& shell, std::int64_t) { shell.settings->setDisconnectAlertPopupEnable(false); },
         {{0, false, false}, {60, false, false}},
         {}},
        {"no sound",
         [](ShellHarness& shell, std::int64_t) { shell.settings->setDisconnectAlertPopupSoundType(0); },
         {{0, false, true}},
         {}},
        {"buzzer",
         [](ShellHarness& shell, std::int64_t) { shell.settings->setDisconnectAlertPopupSoundType(2); },
         {{0, false, true}},
         {"source:assets/sounds/buzzer.wav", "play:assets/sounds/buzzer.wav"}},
        {"alarm and a delay of 5 minutes",
         [](ShellHarness& shell, std::int64_t) {
             // With a delay of 5, minute 4 is quiet and minute 5 alerts: a fall exactly at the end
             // of the delay counts as late enough.
             shell.settings->setDisconnectAlertPopupSoundType(3);
             shell.settings->setDisconnectAlertPopupDelayBetweenTwoAlerts(5);
         },
         {{0, false, true}, {4, false, false}, {5, false, true}},
         {"source:assets/sounds/alarm.wav", "play:assets/sounds/alarm.wav", "source:assets/sounds/alarm.wav",
          "play:assets/sounds/alarm.wav"}},
        {"a sound type without a sound",
         [](ShellHarness& shell, std::int64_t) { shell.settings->setDisconnectAlertPopupSoundType(9); },
         {{0, false, true}},
         {}},
    };
    for (const QSize size : {ShellHarness::mobile, ShellHarness::desktop}) {
        for (const ConnectionAlertCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at width " + std::to_string(size.width()));
            ShellHarness shell;
            // Taken from the harness clock in whole milliseconds, the unit in which the alert time
            // is stored and compared.
            const std::int64_t start = shell.time->nowMicros() / 1000;
            c.arrange(shell, start);
            shell.open("/settings", size);
            runConnectionFalls(shell, c, start);
            EXPECT_EQ(*shell.sounds, c.sounds);
            // The harness device has no vibrator unless a test gives it one, so even a shown alert
            // must leave this list empty.
            EXPECT_TRUE(shell.vibration->calls.empty());
        }
    }
}

// Each screen starts from the flag as it finds it: a fall before it was shown raises nothing.
TEST(LostConnectionAlertTest, AScreenOpenedOfflineStartsOrangeWithoutAlert) {
    for (const QSize size : {ShellHarness::mobile, ShellHarness::tablet}) {
        ShellHarness shell;
        // The order matters: the connection is lost before the screen exists, so the screen sees
        // no change from online to offline.
        shell.setOnline(false);
        shell.open("/settings", size);
        EXPECT_EQ(alertBarBackground(shell), CustomTheme::orange);
        EXPECT_TRUE(shell.find<OfflineTagWidget>("offlineTag")->isVisible());
        EXPECT_EQ(shell.navigator->openDialogCount(), 0);

        // Coming back online is a change the screen does see, but it only resets the colours and
        // the tag.
        shell.setOnline(true);
        EXPECT_EQ(alertBarBackground(shell), CustomTheme::white);
        EXPECT_FALSE(shell.find<OfflineTagWidget>("offlineTag")->isVisible());
        EXPECT_EQ(shell.navigator->openDialogCount(), 0);
        EXPECT_TRUE(shell.sounds->empty());
    }
}

TEST(LostConnectionAlertTest, OutsideTapClosesTheAlert) {
    ShellHarness shell;
    shell.open("/settings", ShellHarness::mobile);
    shell.setOnline(false);
    ASSERT_TRUE(lostConnectionAlertShown(shell));
    // The click goes to the widget around the dialog, close to its corner, so it lands outside the
    // dialog itself.
    QTest::mouseClick(shell.navigator->topDialog()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    ShellHarness::settle();
    EXPECT_EQ(shell.navigator->openDialogCount(), 0);
}

TEST(LostConnectionAlertTest, VibrationOfADeviceThatHasOne) {
    {
        ShellHarness shell;
        shell.vibration->vibrator = true;
        // With custom patterns supported, the whole vibration is a single call. The clock is not
        // advanced in this block, yet the sound has already been played.
        shell.vibration->custom = true;
        shell.open("/settings", ShellHarness::mobile);
        shell.setOnline(false);
        EXPECT_TRUE(lostConnectionAlertShown(shell));
        EXPECT_EQ(shell.vibration->calls,
                  (std::vector<std::string>{"pattern 0 500 100 500 100 500 100 500 100 500 @255"}));
        EXPECT_EQ(shell.sounds->back(), "play:assets/sounds/warning.ogg");
    }
    {
        // Plain pulses, 100 ms apart; the sound comes after the last.
        ShellHarness shell;
        // The custom flag stays unset here, so the alert falls back to separate pulses driven by
        // the clock.
        shell.vibration->vibrator = true;
        shell.open("/settings", ShellHarness::mobile);
        const std::int64_t start = shell.time->nowMicros() / 1000;
        shell.setOnline(false);
        EXPECT_TRUE(lostConnectionAlertShown(shell));
        EXPECT_EQ(shell.vibration->calls.size(), 1u);
        // At this point one pulse has gone out and the sound may be loaded but not played. Testing
        // for empty first keeps back() off an empty list.
        EXPECT_TRUE(shell.sounds->empty() || shell.sounds->back().starts_with("source:"));
        // The first pulse came at 0 ms, so 400 ms more brings those at 100, 200, 300 and 400: five
        // in total, followed by the sound.
        shell.time->advance(std::chrono::milliseconds(400));
        std::vector<std::string> expected;
        for (int pulse = 0; pulse < 5; ++pulse)
            expected.push_back("pulse at " + std::to_string(start + pulse * 100));
        EXPECT_EQ(shell.vibration->calls, expected);
        EXPECT_EQ(shell.sounds->back(), "play:assets/sounds/warning.ogg");
    }
}

// A sound that cannot play ends in silence: the dialog shows and the alert time is stored.
TEST(LostConnectionAlertTest, AFailingSoundIsSwallowed) {
    ShellHarness shell;
    // Set before the fall, since the player is asked to play while the alert is being raised.
    shell.soundFails = true;
    shell.open("/settings", ShellHarness::desktop);
    shell.setOnline(false);
    EXPECT_TRUE(lostConnectionAlertShown(shell));
    EXPECT_EQ(shell.settings->getDisconnectAlertPopupLastAlert().millisecondsSinceEpoch(),
              shell.time->nowMicros() / 1000);
}

// The alert belongs to the screen on top: a screen under another one stays quiet.
TEST(LostConnectionAlertTest, ScreenUnderAnotherRaisesNothing) {
    ShellHarness shell;
    shell.open("/settings", ShellHarness::mobile);
    shell.navigator->push("/menu");
    ShellHarness::settle();
    shell.setOnline(false);
    EXPECT_EQ(shell.navigator->openDialogCount(), 0);
}

// A sheet (the ticket's details, a selector) is not the navigator's, yet the agent works in it: a fall
// while it is open raises no alert, then or after it closes. The next fall, with nothing open, does.
TEST(LostConnectionAlertTest, AFallWhileASheetIsOpenRaisesNoAlertThenOrLater) {
    for (const QSize size : {ShellHarness::mobile, ShellHarness::desktop}) {
        SCOPED_TRACE(size.width());
        ShellHarness shell;
        shell.open("/settings", size);
        // A QPointer, because the sheet may be deleted once it closes. The later check that it is
        // still set shows that the fall did not close it.
        QPointer<BottomSheet> sheet =
            BottomSheet::open(new QLabel(QStringLiteral("Choose")), shell.navigator->currentScreen());
        ShellHarness::settle();
        shell.setOnline(false);
        EXPECT_EQ(alertBarBackground(shell), CustomTheme::orange);
        ASSERT_TRUE(sheet);
        sheet->reject();
        ShellHarness::settle();
        // Moves the clock on after the sheet has closed, so that an alert merely postponed by the
        // sheet would have time to appear.
        shell.time->advance(std::chrono::minutes(1));
        ShellHarness::settle();
        EXPECT_EQ(shell.navigator->openDialogCount(), 0);
        EXPECT_TRUE(shell.sounds->empty());

        // Only one minute has passed, well inside the default 30. The alert still shows, which
        // means the fall under the sheet stored no alert time.
        shell.setOnline(true);
        shell.setOnline(false);
        EXPECT_TRUE(lostConnectionAlertShown(shell));
    }
}

// Type 0 means silence, and a number past the last known type also gives an empty path instead of
// some default sound.
TEST(LostConnectionAlertTest, SoundAssets) {
    EXPECT_EQ(LostConnectionAlert::soundAssetFor(0), "");
    EXPECT_EQ(LostConnectionAlert::soundAssetFor(1), "assets/sounds/warning.ogg");
    EXPECT_EQ(LostConnectionAlert::soundAssetFor(2), "assets/sounds/buzzer.wav");
    EXPECT_EQ(LostConnectionAlert::soundAssetFor(3), "assets/sounds/alarm.wav");
    EXPECT_EQ(LostConnectionAlert::soundAssetFor(4), "");
    for (const char* asset :
         {"assets/sounds/warning.ogg", "assets/sounds/buzzer.wav", "assets/sounds/alarm.wav"}) {
        // The prefix makes Qt look in the resources built into the program, so an asset left out
        // of them fails here. The size check catches a file that is there but nearly empty.
        QFile file(QStringLiteral(":/") + asset);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << asset;
        EXPECT_GT(file.size(), 1000) << asset;
    }
}

} // namespace
} // namespace quorvel::test
