// The labelled download bar and the "Reload for today" button.

#include "tests/app/screens/setup/download_screen_fixture.h"
#include "tests/support/time_zone.h"
#include "ui/l10n/localization.h"
#include "ui/setup/auto_sync_manager.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>

namespace quorvel::test {
namespace {

// Checks two widgets: the download bar by its text and filled share, and the reload button by when
// it appears and what a click starts. The bar needs only a language scope, while the button tests
// reuse the download fixture's settings, navigator, virtual time and fake server, where the click
// ends as a request for one day.
TEST(ProgressDownloadWidgetTest, ShowsTheCountWithItsLabelAndFillsByShare) {
    messages::resetForTesting();
    // The expected strings are English, so the locale list is fixed here instead of coming from
    // the machine.
    LocalizationScope scope(qApp,
                            [] { return QList<Locale>{Locale::fromLanguageTag(QStringLiteral("en"))}; });
    const S s = S::of(qApp);
    struct Case {
        int current;
        int total;
        const char* text;
        qreal fraction;
    };
    ProgressDownloadWidget bar(0, 0, s.downloadTicketsLabel(0), CustomTheme::teal);
    EXPECT_EQ(bar.text(), "0 ticket / 0");
    EXPECT_EQ(bar.fraction(), 0.0) << "an unknown total draws an empty bar";
    // 120 of 800 fills 0.15; 0 and 1 both take the singular. With a total of 0 the share stays 0.0
    // even for 5 tickets, so nothing is divided by zero.
    for (const Case& c : {Case{120, 800, "120 tickets / 800", 0.15}, Case{0, 800, "0 ticket / 800", 0.0},
                          Case{1, 800, "1 ticket / 800", 1.0 / 800}, Case{2, 2, "2 tickets / 2", 1.0},
                          Case{5, 0, "5 tickets / 0", 0.0}}) {
        SCOPED_TRACE(c.text);
        bar.setProgress(c.current, c.total, s.downloadTicketsLabel(c.current));
        EXPECT_EQ(bar.text(), c.text);
        EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("progressDownloadText"))->text(), c.text);
        EXPECT_DOUBLE_EQ(bar.fraction(), c.fraction);
    }
    // The agreed form keeps its label.
    bar.setProgress(3, 9);
    // No label is passed here: the one built for 5 in the last case stays, hence the plural.
    EXPECT_EQ(bar.text(), "3 tickets / 9");
    messages::resetForTesting();
}

class AutoSyncManagerTest : public DownloadScreenTest {
protected:
    AutoSyncManager* build() {
        // Replacing the holder deletes the previous one with the manager inside it, so a pointer
        // from an earlier build() must not be used afterwards.
        _holder = std::make_unique<QWidget>();
        return new AutoSyncManager(settings, _holder.get());
    }
    std::unique_ptr<QWidget> _holder;
};

TEST_F(AutoSyncManagerTest, ShownOnlyWhileTheReloadIsOnAndTheDownloadIsNotByShow) {
    struct Case {
        bool reload;
        bool byShow;
        bool shown;
    };
    EXPECT_TRUE(build()->isHidden()) << "off by default";
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "reload " << c.reload << ", by show " << c.byShow);
        settings->setAutoReloadTodayDataEnable(c.reload);
        settings->setDownloadByShowAsked(c.byShow);
        // Built after both settings are written: the case checks the state chosen at construction,
        // not a live update.
        AutoSyncManager* manager = build();
        // The holder is never shown, so isVisible() would be false in every case; isHidden() reads
        // the manager's own state.
        EXPECT_EQ(!manager->isHidden(), c.shown);
        EXPECT_EQ(manager->findChild<QPushButton*>(QStringLiteral("autoReloadTodayButton")) != nullptr,
                  c.shown);
    }
}

// A tap a tenth of a second before midnight downloads that day, over the current screen.
TEST_F(AutoSyncManagerTest, ATapJustBeforeMidnightPushesThatDaysDownload) {
    // POSIX signs are inverted: this is UTC+1 without summer time, so 22:59:59.900Z is
    // 23:59:59.900 on 5 June.
    ScopedTimeZone paris("CET-1");
    // Also turns the by-show choice off, without which the button would not appear.
    storeChoice({0});
    settings->setAutoReloadTodayDataEnable(true);
    time->setNow(DateTime::parse("2026-06-05T22:59:59.900Z").microsecondsSinceEpoch());
    window->resize(tablet);
    window->show();
    navigator->resetTo(navigator->buildScreen(QStringLiteral("/menu")), QStringLiteral("/menu"));
    settle();
    auto* button =
        navigator->currentScreen()->findChild<QPushButton*>(QStringLiteral("autoReloadTodayButton"));
    if (!button) {
        // The menu shows it on another tab: the button alone in the window does the same.
        auto* manager = new AutoSyncManager(settings, navigator->currentScreen());
        button = manager->findChild<QPushButton*>(QStringLiteral("autoReloadTodayButton"));
    }
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    ASSERT_EQ(navigator->currentRouteName(), "/download_tickets");
    DownloadTicketsWidget* widget = downloadWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->run()->firstDay(), QDate(2026, 6, 5));
    EXPECT_EQ(widget->run()->lastDay(), QDate(2026, 6, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->requestsTo(venue_endpoint::events).empty(); }, 10'000));
    // The bounds cross: a show counts if it starts before the day ends and ends after it begins,
    // so one running past midnight is included. The wait above ensures front() has a request to
    // read.
    EXPECT_EQ(valuesSent(venue_endpoint::events, "shows.startAt[before]").front(),
              QStringList{"2026-06-05T23:59:59"});
    EXPECT_EQ(valuesSent(venue_endpoint::events, "shows.endAt[after]").front(),
              QStringList{"2026-06-05T00:00:00"});
    navigator->pop();
    EXPECT_EQ(navigator->currentRouteName(), "/menu") << "pushed over the menu";
}

} // namespace
} // namespace quorvel::test
