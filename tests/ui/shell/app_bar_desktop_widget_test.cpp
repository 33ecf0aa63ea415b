/*
 * Checks the desktop top bar against a hand-driven clock: the harness's time object is passed in
 * both as time source and as timer source, so the clock label changes when a test advances it, not
 * when real time passes. One test reads the label across a year change, the other counts timers
 * around the bar's lifetime.
 */
#include "tests/support/time_zone.h"
#include "tests/ui/shell/shell_harness.h"
#include "ui/shell/app_bar_desktop_widget.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// 2026-12-31 23:59:30 in Paris.
constexpr std::int64_t kNewYearsEveMicros = 1'798'757'970'000'000;

TEST(AppBarDesktopWidgetTest, ClockShowsTheLocalDateAndMinuteInTheLanguage) {
    // Paris is one hour ahead of UTC in winter, so this instant is 22:59:30 UTC and a label left
    // in UTC would read 22:59.
    ScopedTimeZone paris("Europe/Paris");
    struct Case {
        const char* language;
        const char* shown;
        const char* nextMinute;
    };
    for (const Case& c : {Case{"en", "12/31/26 - 23:59", "01/01/27 - 00:00"},
                          Case{"fr", "31/12/26 - 23:59", "01/01/27 - 00:00"}}) {
        SCOPED_TRACE(c.language);
        ShellHarness shell(c.language);
        shell.time->setNow(kNewYearsEveMicros);
        AppBarDesktopWidget bar(shell.time, shell.time);
        EXPECT_EQ(bar.clockText(), c.shown);
        EXPECT_TRUE(bar.findChild<QLabel*>("clockTime")->styleSheet().contains("bold"));
        // Seconds pass without a visible change; the next minute shows.
        shell.time->advance(std::chrono::seconds(20));
        EXPECT_EQ(bar.clockText(), c.shown);
        // 23:59:30 plus 20 and then 10 seconds lands exactly on midnight, so day, month and year
        // roll over together.
        shell.time->advance(std::chrono::seconds(10));
        EXPECT_EQ(bar.clockText(), c.nextMinute);
    }
}

TEST(AppBarDesktopWidgetTest, OneTimerPerBarStoppedWithIt) {
    ShellHarness shell;
    // Counted after the harness is built, so timers it may already hold do not disturb the
    // comparison.
    const int before = shell.time->activeTimerCount();
    {
        AppBarDesktopWidget bar(shell.time, shell.time);
        EXPECT_EQ(shell.time->activeTimerCount(), before + 1);
        EXPECT_EQ(bar.height(), AppBarDesktopWidget::kHeight);
        EXPECT_EQ(bar.findChild<QLabel*>("appBarTitle")->text(), "Quorvel");
        EXPECT_FALSE(bar.findChild<QLabel*>("appBarLogo")->pixmap().isNull());
    }
    EXPECT_EQ(shell.time->activeTimerCount(), before);
}

} // namespace
} // namespace quorvel::test
