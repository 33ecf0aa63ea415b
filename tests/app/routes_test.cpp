/*
 * Checks the route table, the lookup by name and the navigator against the real screens. The
 * fixture fills the service locator before each test, since the screens look their services up
 * there. Screens are then built straight from the table, by name or through a Navigator, and
 * routeOf turns the resulting widget back into a route name to compare. The last test looks
 * instead at the bars around each unguarded route at three window sizes.
 */
#include "app/routes.h"

#include "app/root_services.h"
#include "tests/app/injection_fixture.h"

#include "tests/support/capturing_log_printer.h"
#include "ui/common/keyboard_rule.h"
#include "ui/l10n/localization.h"
#include "ui/maintenance/barcode_audit_error_list_screen.h"
#include "ui/maintenance/logs_viewer_screen.h"
#include "ui/maintenance/test_screen.h"
#include "ui/scan/scan_tickets_screen.h"
#include "ui/settings/advanced_settings_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/setup/access_config_choice_screen.h"
#include "ui/setup/download_tickets_screen.h"
#include "ui/setup/downloaded_tickets_resume_screen.h"
#include "ui/setup/event_choice_screen.h"
#include "ui/setup/gate_choice_screen.h"
#include "ui/setup/login_screen.h"
#include "ui/setup/tutorial_screen.h"
#include "ui/shell/infos_screen.h"
#include "ui/shell/menu_screen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {
namespace {

// The route a built screen stands for.
QString routeOf(QWidget* screen) {
    // qobject_cast gives null for a null widget, so these checks need no guard of their own.
    if (qobject_cast<MenuScreen*>(screen))
        return QStringLiteral("/menu");
    if (qobject_cast<InfosScreen*>(screen))
        return QStringLiteral("/infos");
    if (qobject_cast<LogsViewerScreen*>(screen))
        return QStringLiteral("/logs_viewer");
    if (qobject_cast<BarcodeAuditErrorListScreen*>(screen))
        return QStringLiteral("/barcode_audit_error_list");
    if (qobject_cast<TestScreen*>(screen))
        return QStringLiteral("/test");
    if (qobject_cast<GateChoiceScreen*>(screen))
        return QStringLiteral("/gate_choice");
    if (qobject_cast<DownloadedTicketsResumeScreen*>(screen))
        return QStringLiteral("/downloaded_tickets_resume");
    if (qobject_cast<LoginScreen*>(screen))
        return QStringLiteral("/login");
    if (qobject_cast<TutorialScreen*>(screen))
        return QStringLiteral("/tutorial");
    if (qobject_cast<DownloadTicketsScreen*>(screen))
        return QStringLiteral("/download_tickets");
    if (qobject_cast<AccessConfigChoiceScreen*>(screen))
        return QStringLiteral("/access_config_choice");
    if (qobject_cast<EventChoiceScreen*>(screen))
        return QStringLiteral("/event_choice");
    // This screen is looked for among the descendants, as the built widget is a frame around it.
    // findChild does not test the widget itself and needs a real object, hence the null check.
    if (screen && screen->findChild<ScanTicketsScreen*>())
        return QStringLiteral("/scan_tickets");
    if (qobject_cast<SettingsScreen*>(screen))
        return QStringLiteral("/settings");
    if (qobject_cast<AdvancedSettingsScreen*>(screen))
        return QStringLiteral("/advanced_settings");
    // Null or an unknown widget gives an empty string, which equals no name in the table.
    return {};
}

// The screens look their services up as in the program: the whole start-up fill of the locator.
class RoutesTest : public InjectionTest {
protected:
    void SetUp() override {
        InjectionTest::SetUp();
        // A scope is made only when the application holds none yet. Otherwise the member stays
        // null and TearDown has nothing to release.
        if (!LocalizationScope::holdsScope(QCoreApplication::instance()))
            scope = std::make_unique<LocalizationScope>(QCoreApplication::instance(), [] {
                return QList<Locale>{Locale{"en", {}, std::nullopt}};
            });
        configure();
        // The windows built here take the keyboard as the program's does.
        KeyboardRule::apply();
    }
    void TearDown() override {
        // Released before the base class tears down, the reverse of the order in SetUp.
        scope.reset();
        InjectionTest::TearDown();
    }
    std::unique_ptr<LocalizationScope> scope;
};

TEST_F(RoutesTest, TheTableHoldsTheFifteenRoutesInOrderEachBuildingItsOwnScreen) {
    const QStringList expected = {"/login",
                                  "/access_config_choice",
                                  "/tutorial",
                                  "/event_choice",
                                  "/download_tickets",
                                  "/downloaded_tickets_resume",
                                  "/menu",
                                  "/settings",
                                  "/advanced_settings",
                                  "/infos",
                                  "/scan_tickets",
                                  "/gate_choice",
                                  "/barcode_audit_error_list",
                                  "/logs_viewer",
                                  "/test"};
    const QList<Route> routes = Routes::getRoutes();
    QStringList names;
    for (const Route& route : routes) {
        names << route.name;
        std::unique_ptr<QWidget> first(route.builder({}));
        // Both screens are alive at once. Were the first deleted before the second is built, the
        // second could get the same address and the comparison below would fail for no reason.
        std::unique_ptr<QWidget> second(route.builder({}));
        EXPECT_EQ(routeOf(first.get()), route.name);
        EXPECT_NE(first.get(), second.get()) << "a new screen at each build";
        // The screens built so far stand in their routes' places; the others say what they stand for.
        if (auto* message = first->findChild<QLabel*>("routePlaceholderMessage")) {
            EXPECT_TRUE(message->text().contains(route.name)) << message->text().toStdString();
        }
    }
    // Compares order and count as well as names, so a route added, dropped or moved fails here
    // even if it builds the right screen.
    EXPECT_EQ(names, expected);
}

TEST_F(RoutesTest, ANameOutsideTheTableGivesTheMenuComparedExactly) {
    struct Case {
        const char* name;
        const char* route;
    };
    // "/Menu" would give the menu even if case were ignored, so "/LOGIN" is the telling case: it
    // must give the menu, not the login screen. " /login" shows in the same way that spaces are
    // not trimmed. "/test" is in the table, yet asked by name it gives neither its own screen nor
    // the menu, so routeOf returns an empty string.
    const Case cases[] = {{"/menu", "/menu"},
                          {"/Menu", "/menu"},
                          {"/menu/", "/menu"},
                          {"", "/menu"},
                          {"/scan_tickets", "/scan_tickets"},
                          {"/LOGIN", "/menu"},
                          {"/login", "/login"},
                          {" /login", "/menu"},
                          {"/test", ""}};
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> screen(Routes::getRouteByName(QString::fromLatin1(c.name)));
        EXPECT_EQ(routeOf(screen.get()), QString::fromLatin1(c.route)) << c.name;
    }
}

TEST_F(RoutesTest, TheNavigatorShowsAndLogsTheRouteItOpens) {
    QWidget window;
    Navigator navigator(&window);
    navigator.setRoutes(Routes::getRoutes(), QString::fromLatin1(Routes::fallbackRoute));
    // Capturing has to begin before the first replaceWith, whose message is looked for below.
    CapturedLog log;
    navigator.replaceWith("/gate_choice");
    EXPECT_EQ(routeOf(navigator.currentScreen()), "/gate_choice");
    // The trailing slash makes this a name outside the table, so the navigator takes the fallback
    // route given to setRoutes.
    navigator.replaceWith("/menu/");
    EXPECT_EQ(routeOf(navigator.currentScreen()), "/menu");
    bool shown = false;
    // Any record may match, so other messages logged on the way do not matter.
    for (const auto& record : log.records())
        shown = shown || record.message == "Navigator - show /gate_choice";
    EXPECT_TRUE(shown);
}

TEST_F(RoutesTest, EachRouteIsFramedByTheBarsOfTheWindowsLayout) {
    struct Size {
        int width;
        int height;
        bool wide; // tablet or desktop: top bar and side bar
    };
    // At 1000 wide, "/login" must have the bottom bar alone and "/menu" no bar at all. At 1280 and
    // 1920 both must have the top and side bars and no bottom bar.
    const Size sizes[] = {{1000, 700, false}, {1280, 720, true}, {1920, 1080, true}};
    for (const Size& size : sizes) {
        QWidget window;
        window.resize(size.width, size.height);
        Navigator navigator(&window);
        navigator.setRoutes(Routes::getRoutes(), QString::fromLatin1(Routes::fallbackRoute));
        navigator.setServices(lookUpWindowServices());
        window.show();
        for (const Route& route : Routes::getRoutes()) {
            if (route.guard)
                continue; // a locked route opens past its password only
            SCOPED_TRACE(route.name.toStdString() + " at " + std::to_string(size.width));
            navigator.replaceWith(route.name);
            QWidget* screen = navigator.currentScreen();
            // Stops the test here, as the searches below would go through a null pointer.
            ASSERT_NE(screen, nullptr);
            // Lets the events queued by the change of screen run before the bars are looked for.
            QCoreApplication::processEvents();
            // findChild also finds hidden widgets, so these three checks are about whether a bar
            // exists in the screen, not whether it is visible.
            const bool bottomBar = screen->findChild<QWidget*>("bottomNavBar") != nullptr;
            const bool sideBar = screen->findChild<QWidget*>("sideNavBar") != nullptr;
            const bool topBar = screen->findChild<QWidget*>("appBarDesktop") != nullptr;
            EXPECT_EQ(sideBar, size.wide);
            EXPECT_EQ(topBar, size.wide);
            // The menu alone goes without the bottom bar on the mobile layout.
            EXPECT_EQ(bottomBar, !size.wide && route.name != "/menu");
        }
    }
}

} // namespace
} // namespace quorvel::test
