/*
 * Drives the menu as a user would, over the program's own routes, and compares what it shows with
 * short lists of names. A test stores user, zone, gates and settings first, then `openMenu()`
 * makes a visit and waits until the menu has read them; `tabs()` and `entries()` give the visible
 * state as strings, where "*" marks the current tab or an entry that needs a password. Tests with
 * parameters get a fresh fixture for each case, while the loops inside a test go on with the same
 * stores, settings and backup count.
 */
#include "tests/app/screens/shell/menu_fixture.h"

#include "core/application/http_client/server_session_end.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/main_action_button_with_icon_widget.h"
#include "ui/shell/menu_agent_widget.h"
#include "ui/shell/menu_scan_area_widget.h"
#include "ui/shell/session_end_notice.h"

#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <vector>

namespace quorvel::test {
namespace {

TEST_F(MenuTest, WithoutAUserTheMenuOffersOnlyTheSetupTabWithInformationAndConnect) {
    for (QSize size : {mobile, tablet}) {
        SCOPED_TRACE(size.width());
        openMenu(size);
        EXPECT_NE(find<MenuAgentWidget>(), nullptr);
        EXPECT_FALSE(menu()->isUserStored());
        EXPECT_EQ(menu()->currentTab(), MenuTab::setup);
        EXPECT_EQ(tabs(), QStringList{"menuTabSetup*"});
        // Neither entry has a "*", so both open without a password; a device without a user could
        // not reach the log-in otherwise.
        EXPECT_EQ(entries(), (QStringList{"/infos", "/login"}));
        EXPECT_FALSE(menu()->isScanAreaShown());
        // The area is not merely hidden: no such widget may be found on the screen.
        EXPECT_EQ(find<MenuScanAreaWidget>(), nullptr);
        // The breadcrumb names the tab, on tablet and desktop only.
        auto* breadcrumb = find<BreadcrumbWidget>();
        if (size == mobile) {
            EXPECT_EQ(breadcrumb, nullptr);
        } else {
            ASSERT_NE(breadcrumb, nullptr);
            EXPECT_EQ(breadcrumb->labels(), QStringList{"Setup"});
        }
    }
    // Goes on with the menu of the last pass, the tablet one.
    tapEntry("/login");
    EXPECT_EQ(route(), "/login");
}

TEST_F(MenuTest, TheSetupEntriesFollowTheRolesAndTheLayout) {
    using Roles = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        // An empty optional stores a user record without any "roles" key, which has to behave like
        // a user who may only scan.
        Roles roles;
        QStringList mobileEntries;
    };
    // The three possible lists on mobile. The order counts, and "*" shows that both settings
    // entries are locked even for an administrator.
    const QStringList all{"/tutorial", "/settings*", "/advanced_settings*", "/infos", "logout"};
    const QStringList settingsOnly{"/tutorial", "/settings*", "/infos", "logout"};
    const QStringList neither{"/tutorial", "/infos", "logout"};
    // The advanced settings role is enough for both settings entries, while the plain settings
    // role opens only its own. ROLE_SUPER_ADMIN needs no other role beside it.
    const Case cases[] = {
        {"admin", Roles{{"ROLE_SCAN", "ROLE_ADMIN"}}, all},
        {"super admin", Roles{{"ROLE_SUPER_ADMIN"}}, all},
        {"settings only", Roles{{"ROLE_SCAN", "ROLE_SCAN_UPDATE_SETTINGS"}}, settingsOnly},
        {"advanced settings", Roles{{"ROLE_SCAN_UPDATE_ADVANCED_SETTINGS"}}, all},
        {"scan only", Roles{{"ROLE_SCAN"}}, neither},
        {"no role list", std::nullopt, neither},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeUser(c.roles);
        for (QSize size : {mobile, tablet, desktop}) {
            SCOPED_TRACE(size.width());
            openMenu(size);
            // Each visit starts on the access tab again, although the pass before ended on the
            // setup tab.
            EXPECT_EQ(menu()->currentTab(), MenuTab::accessConfiguration);
            EXPECT_EQ(tabs(), (QStringList{"menuTabAccessConfiguration*", "menuTabSetup"}));
            pressTab("menuTabSetup");
            EXPECT_EQ(tabs(), (QStringList{"menuTabAccessConfiguration", "menuTabSetup*"}));
            // On tablet and desktop the side bar logs out: the list ends with Information.
            QStringList expected = c.mobileEntries;
            if (size != mobile)
                expected.removeAll("logout");
            EXPECT_EQ(entries(), expected);
        }
    }
}

TEST_F(MenuTest, AChangeOfLayoutMovesTheLogOutCardAndTheBreadcrumbWithoutANewVisit) {
    storeUser({{"ROLE_SCAN"}});
    openMenu(mobile);
    pressTab("menuTabSetup");
    // `last()` needs a list that is not empty, which holds here as the setup tab has entries for
    // any stored user.
    EXPECT_EQ(entries().last(), "logout");
    EXPECT_EQ(find<BreadcrumbWidget>(), nullptr);
    // Only the window changes, with no navigation, so the menu has to rearrange itself in place
    // and keep its current tab.
    window->resize(tablet);
    settle();
    EXPECT_EQ(entries(), (QStringList{"/tutorial", "/infos"}));
    ASSERT_NE(find<BreadcrumbWidget>(), nullptr);
    EXPECT_EQ(find<BreadcrumbWidget>()->labels(), QStringList{"Setup"});
    EXPECT_EQ(menu()->currentTab(), MenuTab::setup);
    window->resize(mobile);
    settle();
    EXPECT_EQ(entries().last(), "logout");
    // The one backup comes from `openMenu()`; two changes of layout have added none.
    EXPECT_EQ(backups->count, 1);
}

TEST_F(MenuTest, LockedEntriesAskForTheirOwnPasswordWhateverTheSecurityPopUpSetting) {
    storeUser({{"ROLE_ADMIN"}});
    struct Case {
        const char* entry;
        PasswordLevel level;
        const char* password;
        bool opens;
    };
    // Each level accepts its own password alone: the advanced one does not open the plain
    // settings, nor the other way round.
    const Case cases[] = {
        {"/settings", PasswordLevel::classic, classicPassword, true},
        {"/settings", PasswordLevel::classic, "wrong", false},
        {"/settings", PasswordLevel::classic, advancedPassword, false},
        {"/advanced_settings", PasswordLevel::advanced, advancedPassword, true},
        {"/advanced_settings", PasswordLevel::advanced, classicPassword, false},
    };
    // The setting is tried both ways, because the locked entries must ask in either case.
    for (bool popUp : {true, false}) {
        settings->setSecurityPopUpEnable(popUp);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + " " + c.password + (popUp ? " pop-up on" : " pop-up off"));
            openMenu(tablet);
            pressTab("menuTabSetup");
            tapEntry(c.entry);
            ASSERT_NE(passwordDialog(), nullptr);
            EXPECT_EQ(passwordDialog()->level(), c.level);
            EXPECT_EQ(route(), "/menu") << "nothing opens before the password";
            // Taken before the answer, to tell the same menu from a new one built on the same
            // route, which the route name alone would not show.
            QPointer<MenuWidget> before = menu();
            // Returns once no dialog is open. A wrong password closes the dialog too, so the
            // difference lies in the route that follows.
            answerPassword(c.password);
            EXPECT_EQ(route(), c.opens ? QString::fromLatin1(c.entry) : QStringLiteral("/menu"));
            if (!c.opens) {
                EXPECT_EQ(menu(), before.data()) << "a wrong password leaves the same menu";
                EXPECT_EQ(menu()->currentTab(), MenuTab::setup);
            }
        }
    }
}

TEST_F(MenuTest, UnlockedEntriesOpenTheirRouteAtOnceAndALockedOneClosesOnAnOutsideTap) {
    storeUser({{"ROLE_ADMIN"}});
    for (const char* entry : {"/tutorial", "/infos"}) {
        openMenu(mobile);
        pressTab("menuTabSetup");
        tapEntry(entry);
        EXPECT_EQ(navigator->openDialogCount(), 0);
        EXPECT_EQ(route(), entry);
    }
    openMenu(mobile);
    pressTab("menuTabSetup");
    tapEntry("/settings");
    ASSERT_NE(passwordDialog(), nullptr);
    // The backdrop's corner is outside the dialog.
    QWidget* overlay = navigator->topDialog()->parentWidget();
    // The point is relative to the backdrop, the dialog's parent, so (2, 2) is its upper left
    // corner and the click lands beside the dialog.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_EQ(route(), "/menu");
}

// The fields are in the order of the rows below. The area is expected only with a user, with
// tickets downloaded and without a new connection: {true, true, false} gives true.
struct ScanAreaCase {
    bool user;
    bool downloaded;
    bool newConnection;
    bool shown;
};

// A class of its own is needed to add the parameter to the menu fixture; SetUp and TearDown then
// run anew for each row.
class MenuScanAreaTest : public MenuTest, public testing::WithParamInterface<ScanAreaCase> {};

TEST_P(MenuScanAreaTest, TheScanAreaShowsOnlyForAReadyDevice) {
    const ScanAreaCase c = GetParam();
    if (c.user)
        storeUser();
    // Both settings are written before the menu opens, as it decides on the area from what it
    // finds on its visit.
    settings->setIsTicketsDownloaded(c.downloaded);
    settings->setIsUserNewConnection(c.newConnection);
    openMenu(mobile);
    EXPECT_EQ(menu()->isScanAreaShown(), c.shown);
    EXPECT_EQ(find<QPushButton>("scanButton") != nullptr, c.shown);
}

// The first row meets all conditions, the next three each break a single one, and the last breaks
// two at once.
INSTANTIATE_TEST_SUITE_P(Conditions, MenuScanAreaTest,
                         testing::Values(ScanAreaCase{true, true, false, true},
                                         ScanAreaCase{true, true, true, false},
                                         ScanAreaCase{true, false, false, false},
                                         ScanAreaCase{false, true, false, false},
                                         ScanAreaCase{true, false, true, false}));

TEST_F(MenuTest, TheScanButtonTakesTheFocusAndStandsByTheLayout) {
    makeReady();
    for (QSize size : {mobile, tablet, desktop}) {
        SCOPED_TRACE(size.width());
        openMenu(size);
        // `hasFocus()` is true only in the active window, so without this the focus check below
        // could fail with the focus in the right place.
        QApplication::setActiveWindow(window.get());
        settle();
        auto* area = find<MenuScanAreaWidget>();
        ASSERT_NE(area, nullptr);
        auto* scan = area->scanButton();
        EXPECT_EQ(scan->size(), QSize(300, 75));
        EXPECT_EQ(scan->label(), "Scan");
        EXPECT_TRUE(scan->hasFocus())
            << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() + " " +
                                            window->focusWidget()->metaObject()->className()
                                      : "none");
        // The button's rectangle in the menu's coordinates, as its own position is relative to its
        // direct parent.
        const QRect onMenu(scan->mapTo(menu(), QPoint(0, 0)), scan->size());
        EXPECT_TRUE(menu()->rect().contains(onMenu));
        EXPECT_GE(onMenu.bottom(), menu()->height() - 40) << "at the bottom";
        // On mobile the button's centre may be 20 pixels off the middle: on a menu 400 wide,
        // between 180 and 220. On the wider layouts its right edge must be within 60 pixels of the
        // menu's.
        if (size == mobile)
            EXPECT_LE(std::abs(onMenu.center().x() - menu()->width() / 2), 20) << "centred";
        else
            EXPECT_GE(onMenu.right(), menu()->width() - 60) << "at the right";
        // A tab press leaves the focus on the scan button.
        pressTab("menuTabSetup");
        // Looked up again instead of using `scan`, so the check holds whether or not the change of
        // tab has built the button anew.
        EXPECT_TRUE(find<QPushButton>("scanButton")->hasFocus())
            << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() + " " +
                                            window->focusWidget()->metaObject()->className()
                                      : "none");
    }
}

TEST_F(MenuTest, TheScanAreaNeverHidesTheLastEntry) {
    makeReady();
    // Takes the place of the plain user from `makeReady()`, since an administrator has the longest
    // list of entries.
    storeUser({{"ROLE_ADMIN"}});
    // The first size is wide but only 420 high, so there the list has little room above the
    // button.
    for (QSize size : {QSize(1000, 420), mobile, tablet, desktop}) {
        SCOPED_TRACE(size.width());
        openMenu(size);
        pressTab("menuTabSetup");
        auto* scroll = find<QScrollArea>("menuScroll");
        // Scrolled to the end, the last entry is as high as it can get; if the button covers it
        // now, the user has no way to see it.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
        auto* list = find<QWidget>("menuEntries");
        QWidget* last = list->layout()->itemAt(list->layout()->count() - 1)->widget();
        // The lower edge of the last entry in the menu's coordinates. It may touch the top of the
        // button but not pass it.
        const int lastBottom = last->mapTo(menu(), QPoint(0, last->height())).y();
        auto* scan = find<QPushButton>("scanButton");
        const int scanTop = scan->mapTo(menu(), QPoint(0, 0)).y();
        EXPECT_LE(lastBottom, scanTop);
    }
}

// `previousScreen` is what the settings must hold after the press. The test writes "/before"
// first, so that value means the press left it alone. The names become part of the test names,
// where GoogleTest allows only letters, digits and underscores.
struct ScanButtonCase {
    const char* name;
    bool gateStored;
    int localGates;
    bool countFails;
    const char* route;
    const char* previousScreen;
};

class MenuScanButtonTest : public MenuTest, public testing::WithParamInterface<ScanButtonCase> {};

TEST_P(MenuScanButtonTest, TheScanButtonGoesToTheScanOrFirstToTheGateChoice) {
    const ScanButtonCase c = GetParam();
    makeReady();
    if (c.gateStored)
        storeGate();
    addLocalGates(c.localGates);
    // Replaces the local gates before the menu opens, so the count asked for later throws.
    if (c.countFails)
        ServiceLocator::instance().registerSingleton<GateRepositoryInterface>(
            std::make_shared<UncountableGates>(), "database");
    settings->setPreviousScreen("/before");
    openMenu(tablet);
    auto* scan = find<QPushButton>("scanButton");
    ASSERT_NE(scan, nullptr);
    QTest::mouseClick(scan, Qt::LeftButton);
    // The route changes only after the gates have been looked up, which does not happen within the
    // click, so the test waits for the menu to be left.
    EXPECT_TRUE(QTest::qWaitFor([this] { return route() != "/menu"; }, 5000));
    EXPECT_EQ(route(), c.route);
    EXPECT_EQ(settings->getPreviousScreen(), c.previousScreen);
}

// A stored gate leads straight to the scan, even with two local gates to choose from. Without one,
// a single local gate is enough for the choice, and the way back is set to the tickets summary. No
// gates and a failed count both end at the scan.
INSTANTIATE_TEST_SUITE_P(
    Gates, MenuScanButtonTest,
    testing::Values(
        ScanButtonCase{"gate_stored", true, 2, false, "/scan_tickets", "/before"},
        ScanButtonCase{"local_gates", false, 2, false, "/gate_choice", "/downloaded_tickets_resume"},
        ScanButtonCase{"one_local_gate", false, 1, false, "/gate_choice", "/downloaded_tickets_resume"},
        ScanButtonCase{"no_gate", false, 0, false, "/scan_tickets", "/before"},
        ScanButtonCase{"count_fails", false, 0, true, "/scan_tickets", "/before"}),
    [](const testing::TestParamInfo<ScanButtonCase>& info) { return std::string(info.param.name); });

struct AccessTabCase {
    const char* name;
    bool zone;
    bool gate;
    int localGates;
    QStringList expected;
};

class MenuAccessTabTest : public MenuTest, public testing::WithParamInterface<AccessTabCase> {};

TEST_P(MenuAccessTabTest, TheAccessTabShowsTheCardsAsTheyReport) {
    // A reference is enough here, as the parameter outlives the test body.
    const AccessTabCase& c = GetParam();
    storeUser();
    if (c.zone)
        storeZone();
    if (c.gate)
        storeGate();
    addLocalGates(c.localGates);
    openMenu(mobile);
    // The cards report one after the other, so the list may pass through shorter states; the test
    // waits for the final one and prints what it had if that never comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries() == c.expected; }, 2000))
        << entries().join(",").toStdString();
    // The cards keep their place and their state across a change of tab.
    QPointer<MenuZoneWidget> zone = find<MenuZoneWidget>();
    pressTab("menuTabSetup");
    pressTab("menuTabAccessConfiguration");
    EXPECT_EQ(entries(), c.expected);
    // Had the tab change destroyed the card, the QPointer would be null and differ from the new
    // one. The zone card is in every expected list, so this never compares two nulls.
    EXPECT_EQ(find<MenuZoneWidget>(), zone.data()) << "the same card";
}

// The zone card is in all rows. The gate card needs a stored gate or at least one local gate, and
// the events card a stored zone: no zone with one local gate gives "zone" and "gate" without
// "events".
INSTANTIATE_TEST_SUITE_P(
    Cards, MenuAccessTabTest,
    testing::Values(AccessTabCase{"zone_and_gate", true, true, 0, {"zone", "gate", "events"}},
                    AccessTabCase{"zone_local_gates_only", true, false, 3, {"zone", "gate", "events"}},
                    AccessTabCase{"zone_no_gate_anywhere", true, false, 0, {"zone", "events"}},
                    AccessTabCase{"nothing_chosen_yet", false, false, 0, {"zone"}},
                    AccessTabCase{"no_zone_local_gates", false, false, 1, {"zone", "gate"}}),
    [](const testing::TestParamInfo<AccessTabCase>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, EachVisitAsksForOneBackupAfterTheUserIsRead) {
    storeUser();
    openMenu(mobile);
    EXPECT_EQ(backups->count, 1);
    pressTab("menuTabSetup");
    window->resize(tablet);
    settle();
    EXPECT_EQ(backups->count, 1) << "rebuilds are not visits";
    // Leaves the menu, which must not ask for a backup; only the next `openMenu()` raises the
    // count to 2.
    navigator->replaceWith("/infos");
    settle();
    EXPECT_EQ(backups->count, 1);
    openMenu(tablet);
    EXPECT_EQ(backups->count, 2);
}

TEST_F(MenuTest, BeforeTheUserIsReadThePageShowsOnlyTheSetupButtonAndNoEntry) {
    storeUser();
    window->resize(mobile);
    window->show();
    // Done by hand because `openMenu()` would wait until the user is read, and the state before
    // that is what counts here. No event may be processed until the checks below are done.
    navigator->resetTo(navigator->buildScreen(QStringLiteral("/menu")), QStringLiteral("/menu"));
    // Built, not yet shown a frame: nothing read.
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->currentTab(), MenuTab::accessConfiguration);
    // The access tab is already current but its button is not there yet, so no name has a "*".
    EXPECT_EQ(tabs(), QStringList{"menuTabSetup"});
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return menu()->isOpened(); }, 5000));
    EXPECT_EQ(tabs(), (QStringList{"menuTabAccessConfiguration*", "menuTabSetup"}));
}

TEST_F(MenuTest, Screenshots) {
    if (screenshotFolder().isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    makeReady();
    // The administrator and the stored gate fill both tabs with as many entries and cards as these
    // stores allow.
    storeUser({{"ROLE_ADMIN"}});
    storeGate();
    for (QSize size : windowSizes) {
        openMenu(size);
        QApplication::setActiveWindow(window.get());
        // Size and tab go into the name, as in "menu-400x800-access", so no picture overwrites
        // another.
        const QString name = QStringLiteral("menu-%1x%2").arg(size.width()).arg(size.height());
        EXPECT_TRUE(saveScreenshot(name + "-access"));
        pressTab("menuTabSetup");
        EXPECT_TRUE(saveScreenshot(name + "-setup"));
    }
}

// The window destroyed with a dialog open over the menu, as the program's end destroys it: the dialog's
// closing reaches nothing of the menu or the navigator already gone (the sanitizer build sees any touch),
// opens nothing, and the next window's menu opens as before.
TEST_F(MenuTest, TheWindowDestroyedUnderAnOpenDialogLeavesTheGoneMenuAlone) {
    storeUser({{"ROLE_ADMIN"}});
    // Declared before the cases because one of them holds it by reference; it has to outlive each
    // window destroyed in the loop.
    ServerSessionEnd sessionEnd;
    struct Case {
        const char* name;
        // Opens the dialog over a menu just shown. An ASSERT that fails inside leaves only this
        // function, and the window is still destroyed afterwards.
        std::function<void()> open;
    };
    const std::vector<Case> cases{
        {"password of a locked entry",
         [this] {
             pressTab("menuTabSetup");
             tapEntry("/settings");
             ASSERT_NE(passwordDialog(), nullptr);
         }},
        {"session ended by the server",
         [this, &sessionEnd] {
             new SessionEndNotice(sessionEnd, *navigator);
             sessionEnd.notifyEnded();
             settle();
             ASSERT_NE(navigator->topDialog(), nullptr);
             EXPECT_EQ(navigator->topDialog()->objectName(), "sessionEndedDialog");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the window from SetUp. Each case ends with `window` null, so the
        // next has to build its own before it can open a menu.
        if (!window)
            buildMenuWindow();
        openMenu(tablet);
        c.open();
        destroyWindowWithDialogsOpen();
        EXPECT_EQ(window, nullptr);
    }
    // A last window after both cases shows that nothing of the destroyed ones remains: the menu
    // opens and no dialog is counted as open.
    buildMenuWindow();
    ASSERT_NE(openMenu(tablet), nullptr);
    EXPECT_EQ(navigator->openDialogCount(), 0);
}

} // namespace
} // namespace quorvel::test
