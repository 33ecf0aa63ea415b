/*
 * Opens real routes in a harness window and checks the frame drawn around them: which bars appear
 * at which width, that the content keeps its own space, and when the gauge item shows. A test
 * prepares settings and the stored user first, then opens a route, lets pending work settle and
 * looks widgets up by type or object name. The stored user arrives after the first build, so the
 * state before settling differs from the state after it, and two tests rely on that gap. The last
 * test writes pictures instead of checking layout.
 */
#include "tests/ui/shell/shell_harness.h"
#include "ui/common/app_version_widget.h"
#include "ui/shell/app_bar_desktop_widget.h"
#include "ui/shell/bottom_nav_bar_widget.h"
#include "ui/shell/nav_bar_action_button_widget.h"
#include "ui/shell/side_nav_bar_widget.h"
#include "ui/theme/custom_theme.h"

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(GlobalScreenTest, BarsFollowTheLayoutOfTheWindow) {
    struct Case {
        const char* route;
        QSize size;
        // Kept apart from topAndSideBars because the menu on a mobile window has neither kind of
        // bar.
        bool bottomBar;
        bool topAndSideBars;
    };
    const Case cases[] = {
        {"/settings", ShellHarness::mobile, true, false},
        {"/settings", ShellHarness::tablet, false, true},
        {"/settings", ShellHarness::desktop, false, true},
        // The menu asks for no bottom bar; wider, it has the side bar like every framed screen.
        {"/menu", ShellHarness::mobile, false, false},
        {"/menu", ShellHarness::desktop, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " at " + std::to_string(c.size.width()));
        // A fresh shell per case keeps bars built for one size from being found in the next.
        ShellHarness shell;
        shell.open(c.route, c.size);
        EXPECT_EQ(shell.find<BottomNavBarWidget>() != nullptr, c.bottomBar);
        EXPECT_EQ(shell.find<AppBarDesktopWidget>() != nullptr, c.topAndSideBars);
        EXPECT_EQ(shell.find<SideNavBarWidget>() != nullptr, c.topAndSideBars);
        auto* content = shell.find<QLabel>("content");
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->isVisible());
        // Nothing of the frame covers the content.
        if (auto* bottom = shell.find<BottomNavBarWidget>()) {
            // Both points are mapped to the screen's coordinates, since the widgets may have
            // different parents: the bar's top edge must lie at or below the content's bottom
            // edge.
            EXPECT_GE(bottom->mapTo(shell.screen(), QPoint(0, 0)).y(),
                      content->mapTo(shell.screen(), QPoint(0, content->height())).y());
            EXPECT_EQ(bottom->width(), c.size.width());
        }
        if (auto* side = shell.find<SideNavBarWidget>()) {
            EXPECT_EQ(side->width(), SideNavBarWidget::kWidth);
            EXPECT_EQ(shell.find<AppBarDesktopWidget>()->height(), AppBarDesktopWidget::kHeight);
            EXPECT_EQ(shell.find<AppBarDesktopWidget>()->width(), c.size.width());
            // Strictly greater: content starting exactly at the side bar's right edge would fail,
            // so some gap is required.
            EXPECT_GT(content->mapTo(shell.screen(), QPoint(0, 0)).x(), side->width());
        }
    }
}

TEST(GlobalScreenTest, PageBackgroundIsTheScreensGrey) {
    ShellHarness shell;
    GlobalScreen* screen = shell.open("/menu", ShellHarness::mobile);
    // Grabbing renders the screen into an image, so the check covers the painted colour and not
    // merely a palette or style value. The pixel sits near the top left corner, away from the
    // menu's own content.
    const QImage image = screen->grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 5), CustomTheme::background);
}

TEST(GlobalScreenTest, TheContentSurvivesAChangeOfLayout) {
    ShellHarness shell;
    shell.open("/settings", ShellHarness::mobile);
    // QPointer turns null when the label is deleted, so the checks after each resize tell a label
    // that was kept from one that was destroyed. Comparing it with a new lookup also rules out a
    // second copy.
    QPointer<QLabel> content = shell.find<QLabel>("content");
    ASSERT_TRUE(content);
    ASSERT_NE(shell.find<BottomNavBarWidget>(), nullptr);

    shell.window->resize(ShellHarness::desktop);
    // The bars are swapped by the time this returns; looking them up straight after the resize
    // could still find the old layout.
    ShellHarness::settle();
    ASSERT_TRUE(content);
    EXPECT_EQ(shell.find<QLabel>("content"), content.data());
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(shell.find<BottomNavBarWidget>(), nullptr);
    EXPECT_NE(shell.find<SideNavBarWidget>(), nullptr);

    shell.window->resize(ShellHarness::mobile);
    ShellHarness::settle();
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->isVisible());
    EXPECT_NE(shell.find<BottomNavBarWidget>(), nullptr);
}

// The gauge item needs the screen's leave, a stored user, a connection that is not new and the tickets
// downloaded; the frame reads the two settings in that order, and only while what comes before holds.
TEST(GlobalScreenTest, GaugeItemConditions) {
    struct Case {
        const char* route;
        bool userStored;
        bool newConnection;
        bool ticketsDownloaded;
        bool gauge;
        // Keys the frame is expected to read, in order. With a new connection the list stops at
        // the first key, because the answer is already no and the downloaded flag is not asked
        // for.
        std::vector<std::string> reads;
    };
    const std::string isNew = setting_key::isUserNewConnection;
    const std::string downloaded = setting_key::isTicketsDownloaded;
    // Starting from the first row, where the gauge shows, the next three each break one condition:
    // no user, a new connection, tickets not downloaded. The last two change the route: login
    // refuses the gauge with the same settings, the ticket summary allows it.
    const Case cases[] = {
        {"/settings", true, false, true, true, {isNew, downloaded}},
        {"/settings", false, false, true, false, {}},
        {"/settings", true, true, true, false, {isNew}},
        {"/settings", true, false, false, false, {isNew, downloaded}},
        {"/login", true, false, true, false, {}},
        {"/downloaded_tickets_resume", true, false, true, true, {isNew, downloaded}},
    };
    for (const QSize size : {ShellHarness::mobile, ShellHarness::desktop}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.route) + " user " + std::to_string(c.userStored) + " new " +
                         std::to_string(c.newConnection) + " downloaded " +
                         std::to_string(c.ticketsDownloaded) + " width " + std::to_string(size.width()));
            ShellHarness shell;
            if (c.userStored)
                shell.storeUser();
            shell.settings->setIsUserNewConnection(c.newConnection);
            shell.settings->setIsTicketsDownloaded(c.ticketsDownloaded);
            // Cleared after the setters and before opening, so the log holds what opening the
            // screen reads and nothing from the preparation.
            shell.storage->reads.clear();
            GlobalScreen* screen = shell.open(c.route, size);
            auto* gauge = shell.find<NavBarActionButtonWidget>("navGauge");
            // The item exists even when its conditions fail; it is hidden, not left out, which is
            // why visibility is tested and not presence.
            ASSERT_NE(gauge, nullptr);
            EXPECT_EQ(gauge->isVisible(), c.gauge);

            // Other parts of the screen may read other settings, so the log is narrowed to the two
            // keys that matter while their order is kept.
            std::vector<std::string> frameReads;
            for (const std::string& key : shell.storage->reads) {
                if (key == isNew || key == downloaded)
                    frameReads.push_back(key);
            }
            // One build before the stored user is known (no read), one redraw after it.
            EXPECT_EQ(frameReads, c.reads);
            EXPECT_EQ(screen->barActions(), c.gauge);
        }
    }
}

TEST(GlobalScreenTest, GaugeAppearsOnlyOnceTheStoredUserIsKnown) {
    ShellHarness shell;
    shell.allowGauge();
    shell.window->resize(ShellHarness::desktop);
    shell.window->show();
    // Navigates by hand instead of through shell.open, so that the frame can be inspected before
    // anything has settled.
    shell.navigator->resetTo(shell.navigator->buildScreen("/settings"), "/settings");
    // The first frame: the stored user is not read yet.
    auto* gauge = shell.find<NavBarActionButtonWidget>("navGauge");
    ASSERT_NE(gauge, nullptr);
    // Asks whether the item would show if its ancestors up to the screen were shown, so the result
    // does not depend on the window itself.
    EXPECT_FALSE(gauge->isVisibleTo(shell.screen()));
    ShellHarness::settle();
    EXPECT_TRUE(gauge->isVisibleTo(shell.screen()));
}

TEST(GlobalScreenTest, AScreenGoneBeforeTheStoredUserAnswersIsLeftAlone) {
    ShellHarness shell;
    auto held = std::make_shared<HeldUserRepository>(storedAgent());
    // The held repository answers only when released. It has to be registered before the window
    // services are built from the locator below, or the frame would get the harness's own
    // repository.
    ServiceLocator::instance().registerSingleton<UserRepositoryInterface>(held, "keyValue");
    // The frame reads the signed-in agent's store from the window.
    shell.navigator->setServices(ScreenHarness::windowServicesFromLocator());
    shell.open("/settings", ShellHarness::desktop);
    // Replaces the waiting screen and settles, so it is gone before release() delivers the user.
    // An answer that still touched the old screen would surface in the settle that follows.
    shell.navigator->resetTo(shell.navigator->buildScreen("/menu"), "/menu");
    ShellHarness::settle();
    held->release();
    ShellHarness::settle();
    EXPECT_EQ(shell.navigator->currentRouteName(), "/menu");
}

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes the frame at the three sizes, online and offline.
TEST(GlobalScreenTest, Screenshots) {
    if (ShellHarness::screenshotFolder().isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    for (const QSize size : ShellHarness::windowSizes) {
        for (const bool online : {true, false}) {
            ShellHarness shell;
            setAppVersionText("v 1.4.2");
            shell.allowGauge();
            shell.setOnline(online);
            GlobalScreen* screen = shell.open("/downloaded_tickets_resume", size);
            const QString name = QStringLiteral("bars-%1x%2-%3")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(online ? "online" : "offline");
            EXPECT_TRUE(ShellHarness::saveScreenshot(screen, name));
            // Only the online pass can still lose its connection. The alert lies over the screen,
            // so the whole window is saved, under the same name with "online" replaced by "alert".
            if (online) {
                // The lost-connection alert over the screen.
                shell.setOnline(false);
                EXPECT_TRUE(ShellHarness::saveScreenshot(shell.window.get(),
                                                         QString(name).replace("online", "alert")));
            }
        }
    }
}

} // namespace
} // namespace quorvel::test
