/*
 * Checks the bottom and side nav bars: their colours by connection state, where their items lead
 * by tap or key, and the foot item that changes between log-in and log-out. Most tests build a
 * harness, store the user and settings, open a framed route, and only then look up items by object
 * name. Input is followed by a settle so that the navigation it starts is done before the route or
 * the dialogs are checked. The border rule and the scan screen's items are tested on widgets built
 * directly.
 */
#include "tests/support/keyboard_reach.h"
#include "tests/ui/shell/shell_harness.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/shell/bottom_nav_bar_widget.h"
#include "ui/shell/logout_flow.h"
#include "ui/shell/nav_bar_action_button_widget.h"
#include "ui/shell/offline_tag_widget.h"
#include "ui/shell/side_nav_bar_widget.h"
#include "ui/theme/custom_theme.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// QColor equality compares alpha too, so this does not match an opaque black.
const QColor navTransparent(Qt::transparent);

// The bar is looked up by type because the screen size decides which one is there; the open screen
// must hold one of the two.
QColor navBarBackgroundOf(ShellHarness& shell) {
    if (auto* bottom = shell.find<BottomNavBarWidget>())
        return bottom->backgroundColor();
    return shell.find<SideNavBarWidget>()->backgroundColor();
}

QWidget* navBarOf(ShellHarness& shell) {
    if (auto* bottom = shell.find<BottomNavBarWidget>())
        return bottom;
    return shell.find<SideNavBarWidget>();
}

// ASSERT_NE leaves only this helper, so after a missing item the calling test still runs its own
// checks. The settle lets the tap take effect before those checks.
void tapNavItem(QWidget* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    ShellHarness::settle();
}

// The order of the fields matters: the tests fill them by position as background, icon, border.
struct NavItemColors {
    QColor background;
    QColor icon;
    QColor border;
};

NavItemColors navColorsOf(const NavBarActionButtonWidget* item) {
    return {item->backgroundColor(), item->iconColor(), item->borderColor()};
}

// Compares the three colours separately and names the item in each message, so a failure tells
// which part of which item is wrong.
void expectNavColors(const NavBarActionButtonWidget* item, const NavItemColors& expected) {
    ASSERT_NE(item, nullptr);
    const NavItemColors shown = navColorsOf(item);
    EXPECT_EQ(shown.background, expected.background) << item->objectName().toStdString() << " background";
    EXPECT_EQ(shown.icon, expected.icon) << item->objectName().toStdString() << " icon";
    EXPECT_EQ(shown.border, expected.border) << item->objectName().toStdString() << " border";
}

// Online the current item is teal with a white icon, the others outlined in light grey with a dark icon;
// offline all are outlined in red, the current one red with an amber icon, and the bar turns orange with
// the offline tag. The painted pixels follow.
TEST(NavBarsTest, ColoursFollowTheOnlineState) {
    for (const QSize size : {ShellHarness::mobile, ShellHarness::desktop}) {
        SCOPED_TRACE(size.width());
        ShellHarness shell;
        // Stored before the screen opens, because the gauge is expected to be visible as soon as
        // it is shown.
        shell.allowGauge();
        shell.open("/downloaded_tickets_resume", size);
        auto* gauge = shell.find<NavBarActionButtonWidget>("navGauge");
        auto* home = shell.find<NavBarActionButtonWidget>("navHome");
        ASSERT_TRUE(gauge && home && gauge->isVisible());

        expectNavColors(gauge, {CustomTheme::teal, CustomTheme::white, CustomTheme::teal});
        expectNavColors(home, {navTransparent, CustomTheme::textDark, CustomTheme::border});
        EXPECT_EQ(navBarBackgroundOf(shell), CustomTheme::white);
        EXPECT_FALSE(shell.find<OfflineTagWidget>("offlineTag")->isVisible());
        // The branches ask the screen which bar it holds rather than deducing it from the size.
        // Only the bottom bar has its height checked, as it differs between online and offline.
        if (auto* bottom = shell.find<BottomNavBarWidget>()) {
            EXPECT_EQ(bottom->height(), BottomNavBarWidget::kOnlineHeight);
        }
        // The getters could be right while the painting is not, so a pixel is read too: 3 in from
        // the left edge, at half the height.
        EXPECT_EQ(gauge->grab().toImage().pixelColor(3, gauge->height() / 2), CustomTheme::teal);

        shell.setOnline(false);
        expectNavColors(gauge, {CustomTheme::red, CustomTheme::amber, CustomTheme::red});
        expectNavColors(home, {navTransparent, CustomTheme::red, CustomTheme::red});
        EXPECT_EQ(navBarBackgroundOf(shell), CustomTheme::orange);
        // The pointer is kept to check, once back online, that this same tag is hidden again.
        QWidget* tag = shell.find<OfflineTagWidget>("offlineTag");
        EXPECT_TRUE(tag->isVisible());
        EXPECT_EQ(qobject_cast<QLabel*>(tag)->text(), "UNCONNECTED");
        // The tag sits under the home item on the bottom bar, above it on the side bar.
        const int tagY = tag->mapTo(shell.screen(), QPoint(0, 0)).y();
        // Both positions are mapped to the screen, since y values relative to different parents
        // could not be compared.
        const int homeY = home->mapTo(shell.screen(), QPoint(0, 0)).y();
        if (auto* bottom = shell.find<BottomNavBarWidget>()) {
            EXPECT_GT(tagY, homeY);
            EXPECT_EQ(bottom->height(), BottomNavBarWidget::kOfflineHeight);
        } else {
            EXPECT_LT(tagY, homeY);
        }
        const QImage bar = navBarOf(shell)->grab().toImage();
        // Two pixels in from the bottom right corner, where the bar's own background is expected
        // rather than an item.
        EXPECT_EQ(bar.pixelColor(bar.width() - 2, bar.height() - 2), CustomTheme::orange);
        EXPECT_EQ(gauge->grab().toImage().pixelColor(3, gauge->height() / 2), CustomTheme::red);

        // Coming back online must undo the offline look on the same widgets, without opening the
        // screen again.
        shell.setOnline(true);
        expectNavColors(gauge, {CustomTheme::teal, CustomTheme::white, CustomTheme::teal});
        EXPECT_EQ(navBarBackgroundOf(shell), CustomTheme::white);
        EXPECT_FALSE(tag->isVisible());
    }
}

// The cases fix an order of precedence. A given border wins: blue stays blue on teal. Otherwise a
// red icon makes the border red, even on an orange background. Otherwise a transparent background
// gets the light grey border, and a filled one gets a border of its own colour, so orange with a
// white icon gives orange.
TEST(NavBarsTest, ItemBorderRule) {
    struct Case {
        QColor background;
        QColor icon;
        // nullopt leaves the border to be worked out from the other two colours.
        std::optional<QColor> given;
        QColor border;
    };
    const Case cases[] = {
        {CustomTheme::teal, CustomTheme::white, QColor(Qt::blue), QColor(Qt::blue)},
        {navTransparent, CustomTheme::red, std::nullopt, CustomTheme::red},
        {CustomTheme::orange, CustomTheme::red, std::nullopt, CustomTheme::red},
        {navTransparent, CustomTheme::textDark, std::nullopt, CustomTheme::border},
        {CustomTheme::orange, CustomTheme::white, std::nullopt, CustomTheme::orange},
    };
    for (const Case& c : cases) {
        NavBarActionButtonWidget item("assets/icones/home.svg", {}, c.background, c.icon, c.given);
        EXPECT_EQ(item.borderColor(), c.border) << c.background.name().toStdString();
    }
}

TEST(NavBarsTest, ItemsMoveToTheirScreens) {
    struct Case {
        QSize size;
        const char* item;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {ShellHarness::mobile, "navHome", "/settings", "/menu"},
        {ShellHarness::mobile, "navGauge", "/settings", "/downloaded_tickets_resume"},
        {ShellHarness::desktop, "navHome", "/settings", "/menu"},
        {ShellHarness::desktop, "navGauge", "/menu", "/downloaded_tickets_resume"},
        {ShellHarness::tablet, "navLogin", "/settings", "/login"},
    };
    // A new harness for each case keeps the route and the stored user of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " from " + c.from);
        ShellHarness shell;
        shell.allowGauge();
        // allowGauge() has just stored a user, and the log-in item is the foot item only without
        // one, so the user is removed before the screen opens.
        if (std::string(c.item) == "navLogin")
            shell.run(shell.users->remove(storedAgent()));
        shell.open(c.from, c.size);
        tapNavItem(shell.find<NavBarActionButtonWidget>(c.item));
        EXPECT_EQ(shell.navigator->currentRouteName(), c.to);
        // screen() gives null for anything but a framed screen, so this also checks that the move
        // ended on one.
        EXPECT_NE(shell.screen(), nullptr);
    }
}

TEST(NavBarsTest, BottomBarOffersTheScanScreensItems) {
    ShellHarness shell;
    std::vector<std::string> taps;
    // The bar stands outside the harness window but still takes its connection services from it.
    const auto connection = NavBarConnectionState::Services::fromWindow(shell.navigator->services());
    BottomNavBarWidget bar(
        connection, NavItem::search, true, true, true, [&] { taps.push_back("search"); }, true,
        [&] { taps.push_back("survey"); }, [&] { taps.push_back("surveyLog"); });
    bar.resize(1000, 60);
    bar.show();
    const char* order[] = {"navHome", "navGauge", "navSurvey", "navSearch", "navSurveyLog"};
    // Starting at -1 lets the first item sit at x = 0 while each later one must be strictly
    // further right.
    int lastX = -1;
    for (const char* name : order) {
        auto* item = bar.findChild<NavBarActionButtonWidget*>(name);
        ASSERT_NE(item, nullptr) << name;
        const int x = item->mapTo(&bar, QPoint(0, 0)).x();
        EXPECT_GT(x, lastX) << name;
        lastX = x;
    }
    expectNavColors(bar.findChild<NavBarActionButtonWidget*>("navSearch"),
                    {CustomTheme::teal, CustomTheme::white, CustomTheme::teal});
    // The taps come in another order than the constructor takes the actions (search, survey,
    // surveyLog), so an action tied to the wrong item shows up in the record.
    for (const char* name : {"navSurvey", "navSearch", "navSurveyLog"})
        tapNavItem(bar.findChild<NavBarActionButtonWidget*>(name));
    EXPECT_EQ(taps, (std::vector<std::string>{"survey", "search", "surveyLog"}));

    // Without them, and without actions: home alone; a missing action does nothing.
    BottomNavBarWidget plain(connection, NavItem::none, false, false);
    EXPECT_EQ(plain.findChild<NavBarActionButtonWidget*>("navSearch"), nullptr);
    EXPECT_EQ(plain.findChild<NavBarActionButtonWidget*>("navSurvey"), nullptr);
    // This bar is never shown, so isVisible() would be false whatever its setting. isVisibleTo()
    // asks whether the gauge would appear if the bar did.
    EXPECT_FALSE(plain.findChild<NavBarActionButtonWidget*>("navGauge")->isVisibleTo(&plain));
}

// The login screen: no user, the log-in item current; orange while online and not synchronised.
TEST(NavBarsTest, SideBarFootItem) {
    ShellHarness shell;
    shell.allowGauge();
    // Takes away the user stored by allowGauge() while keeping its settings.
    shell.run(shell.users->remove(storedAgent()));
    shell.open("/login", ShellHarness::desktop);
    auto* login = shell.find<NavBarActionButtonWidget>("navLogin");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(shell.find<NavBarActionButtonWidget>("navLogout"), nullptr);
    // The settings allow the gauge, yet it stays hidden: there is no user, and this route is
    // framed with its actions disabled.
    EXPECT_FALSE(shell.find<NavBarActionButtonWidget>("navGauge")->isVisible());
    EXPECT_EQ(login->iconAsset(), "assets/icones/connect.svg");
    expectNavColors(login, {CustomTheme::orange, CustomTheme::white, CustomTheme::orange});

    auto* flow = shell.find<SideNavBarWidget>()->findChild<LogoutFlow*>();
    ASSERT_NE(flow, nullptr);
    // The signal is emitted by hand, so the bar's reaction is tested without running a
    // synchronization. The item is recoloured in place, which is why the same pointer serves for
    // the checks that follow.
    emit flow->synchronizationChanged(true);
    expectNavColors(login, {CustomTheme::teal, CustomTheme::white, CustomTheme::teal});
    emit flow->synchronizationChanged(false);
    expectNavColors(login, {CustomTheme::orange, CustomTheme::white, CustomTheme::orange});
    // Offline the orange gives way to the offline colours.
    shell.setOnline(false);
    expectNavColors(login, {CustomTheme::red, CustomTheme::amber, CustomTheme::red});
}

// Until a synchronization is reported the log-out item is orange, with a dark icon where the
// log-in item has a white one. Once it is reported the item looks like any other that is not
// current.
TEST(NavBarsTest, SideBarShowsLogOutWhileAUserIsStored) {
    ShellHarness shell;
    shell.storeUser();
    shell.open("/settings", ShellHarness::desktop);
    auto* logout = shell.find<NavBarActionButtonWidget>("navLogout");
    ASSERT_NE(logout, nullptr);
    EXPECT_EQ(logout->iconAsset(), "assets/icones/exit.svg");
    expectNavColors(logout, {CustomTheme::orange, CustomTheme::textDark, CustomTheme::orange});
    emit shell.find<SideNavBarWidget>()->findChild<LogoutFlow*>()->synchronizationChanged(true);
    expectNavColors(logout, {navTransparent, CustomTheme::textDark, CustomTheme::border});
}

// Before the stored user is known the foot item is the log-in item, but a tap on it must not open the
// login screen with a user still stored.
TEST(NavBarsTest, FootTapBeforeTheStoredUserAnswersDoesNothing) {
    ShellHarness shell;
    // Its read stays pending until release(), which holds the bar in the state before the answer
    // for as long as the test needs.
    auto held = std::make_shared<HeldUserRepository>(storedAgent());
    // Registered under the key the harness used for its own user store, and before the window's
    // services are read again below; otherwise the bar would get the store that answers at once.
    ServiceLocator::instance().registerSingleton<UserRepositoryInterface>(held, "keyValue");
    // The frame reads the signed-in agent's store from the window.
    shell.navigator->setServices(ScreenHarness::windowServicesFromLocator());
    shell.open("/settings", ShellHarness::desktop);
    tapNavItem(shell.find<NavBarActionButtonWidget>("navLogin"));
    EXPECT_EQ(shell.navigator->currentRouteName(), "/settings");

    // The answer replaces the foot item, so both names are looked up afresh instead of keeping the
    // pointer from before.
    held->release();
    ShellHarness::settle();
    EXPECT_EQ(shell.find<NavBarActionButtonWidget>("navLogin"), nullptr);
    EXPECT_NE(shell.find<NavBarActionButtonWidget>("navLogout"), nullptr);
}

TEST(NavBarsTest, FootTapAfterAFailedReadOpensTheLogin) {
    ShellHarness shell;
    // The JSON is cut off after the colon, so reading the user fails. Unlike a pending read, a
    // failed one settles the matter: no user is known, and the tap may open the login.
    shell.store->setValue("current_user", "{\"login\":");
    shell.open("/settings", ShellHarness::desktop);
    tapNavItem(shell.find<NavBarActionButtonWidget>("navLogin"));
    EXPECT_EQ(shell.navigator->currentRouteName(), "/login");
}

// The side bar by keyboard: its items are reached by Tab with their ring, and Enter or Space works them as a
// tap does: home and the gauge move, log-out starts its flow (here refused: the upload cannot reach the
// server, and the refusal is a dialog).
TEST(NavBarsTest, SideBarItemsByKeyboard) {
    struct Case {
        const char* item;
        Qt::Key key;
        // The route expected after the key. Log-out expects the starting route, as its refusal
        // leaves the screen where it was and only adds the dialog.
        const char* route;
        int dialogs;
    };
    const Case cases[] = {
        {"navHome", Qt::Key_Return, "/menu", 0},
        {"navGauge", Qt::Key_Space, "/downloaded_tickets_resume", 0},
        {"navLogout", Qt::Key_Return, "/settings", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ShellHarness shell;
        shell.allowGauge();
        shell.open("/settings", ShellHarness::desktop);
        // Qt gives keyboard focus only within an active window, so the window is activated and
        // waited for before any Tab.
        QApplication::setActiveWindow(shell.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window.get()));
        auto* item = shell.find<NavBarActionButtonWidget>(c.item);
        ASSERT_NE(item, nullptr);
        // The walk by Tab needs a widget to start from, and a newly opened screen may have given
        // the focus to none.
        if (QApplication::focusWidget() == nullptr)
            shell.screen()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(reachByTab(*item));
        EXPECT_TRUE(showsFocusRing(*item));
        // The key goes straight to the item; that a user can get there was shown by the Tab walk
        // above.
        QTest::keyClick(item, c.key);
        ShellHarness::settle();
        EXPECT_EQ(shell.navigator->currentRouteName(), c.route);
        EXPECT_EQ(shell.navigator->openDialogCount(), c.dialogs);
    }
}

} // namespace
} // namespace quorvel::test
