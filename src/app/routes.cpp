/*
 * Holds the table that maps route names to screens and finds a screen by name. Each entry carries
 * a builder that resolves the screen's services and creates the widget when it is called, so
 * making the table builds no screen and looks up no service. An entry may also carry a guard,
 * which receives the opening as a function and decides when to run it. Direct lookup by name
 * refuses guarded entries and falls back to the menu for unknown names.
 */
#include "app/routes.h"

#include "app/choice_services.h"
#include "app/maintenance_services.h"
#include "app/menu_services.h"
#include "app/scan_services.h"
#include "app/settings_services.h"
#include "app/setup_services.h"
#include "core/domain/enum/nav_item.h"
#include "ui/common/check_password_dialog_widget.h"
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
#include "ui/shell/global_screen.h"
#include "ui/shell/infos_screen.h"
#include "ui/shell/menu_screen.h"
#include "ui/shell/route_names.h"

namespace quorvel {

namespace {

// Does not open the page itself: the opening is handed to the password dialog, set to the advanced
// level. As long as the dialog does not call it, the page is not built.
void advancedPasswordGuard(Navigator& navigator, std::function<void()> open) {
    navigator.openDialog(new CheckPasswordDialogWidget(std::move(open), PasswordLevel::advanced), true);
}

} // namespace

QList<Route> Routes::getRoutes() {
    // The services functions are called inside the builders on purpose. Called while the table is
    // made, they would resolve every page's services each time a single route is looked up.
    return {
        {QString(RouteName::login), [](const QVariantMap&) { return new LoginScreen(loginServices()); }},
        {QString(RouteName::accessConfigChoice),
         [](const QVariantMap&) { return new AccessConfigChoiceScreen(zoneChoiceServices()); }},
        {QString(RouteName::tutorial),
         [](const QVariantMap&) { return new TutorialScreen(tutorialServices()); }},
        {QString(RouteName::eventChoice),
         [](const QVariantMap&) { return new EventChoiceScreen(eventChoiceServices()); }},
        {QString(RouteName::downloadTickets),
         [](const QVariantMap& arguments) {
             // The one builder that passes its arguments on; the others ignore them. Opened
             // through getRouteByName, this screen gets an empty map.
             return new DownloadTicketsScreen(downloadServices(), arguments);
         }},
        {QString(RouteName::downloadedTicketsResume),
         [](const QVariantMap&) { return new DownloadedTicketsResumeScreen(resumeServices()); }},
        {QString(RouteName::menu), [](const QVariantMap&) { return new MenuScreen(menuServices()); }},
        {QString(RouteName::settings),
         [](const QVariantMap&) { return new SettingsScreen(settingsServices()); }},
        {QString(RouteName::advancedSettings),
         [](const QVariantMap&) { return new AdvancedSettingsScreen(advancedSettingsServices()); }},
        {QString(RouteName::infos), [](const QVariantMap&) { return new InfosScreen(infosServices()); }},
        {QString(RouteName::scanTickets),
         [](const QVariantMap&) {
             // The scan screen is wrapped in its frame here, and the frame is what the route
             // returns, because its bars still have to be placed after construction.
             auto* frame =
                 new GlobalScreen(new ScanTicketsScreen(scanTicketsServices()), true, true, NavItem::none);
             // The agent looks at the gauge and goes on scanning.
             frame->placeScanScreenBars();
             return frame;
         }},
        {QString(RouteName::gateChoice),
         [](const QVariantMap&) { return new GateChoiceScreen(gateChoiceServices()); }},
        {QString(RouteName::barcodeAuditErrorList),
         [](const QVariantMap&) { return new BarcodeAuditErrorListScreen(unsentStampsServices()); }},
        {QString(RouteName::logsViewer),
         [](const QVariantMap&) { return new LogsViewerScreen(logsViewerServices()); }},
        // The developers' page can log in over the agent's session, stamp and show every table: it opens only
        // after the advanced password.
        {QString(RouteName::test), [](const QVariantMap&) { return new TestScreen(testsPageServices()); },
         advancedPasswordGuard},
    };
}

// Returns a newly created widget without a parent, which the caller takes over, or null. Callers
// must handle null: the name "test" route, for example, is found but has a guard, so nothing is
// built.
QWidget* Routes::getRouteByName(const QString& name) {
    const QList<Route> routes = getRoutes();
    for (const Route& route : routes) {
        // A locked route is never built past its guard.
        if (route.name == name)
            return route.guard ? nullptr : route.builder({});
    }
    // Reached only when no entry had the name. The menu has no guard, so it can be built directly;
    // a guard added to it would be passed over here.
    for (const Route& route : routes) {
        if (route.name == QLatin1String(fallbackRoute))
            return route.builder({});
    }
    // Reached only if the fallback route itself is taken out of the table.
    return nullptr;
}

} // namespace quorvel
