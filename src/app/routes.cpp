#include "app/routes.h"

#include "core/domain/enum/nav_item.h"
#include "ui/scan/scan_tickets_screen.h"
#include "ui/settings/advanced_settings_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/setup/login_screen.h"
#include "ui/setup/tutorial_screen.h"
#include "ui/setup/download_tickets_screen.h"
#include "ui/setup/access_config_choice_screen.h"
#include "ui/setup/event_choice_screen.h"
#include "ui/setup/downloaded_tickets_resume_screen.h"
#include "ui/shell/global_screen.h"
#include "ui/shell/infos_screen.h"
#include "ui/shell/menu_screen.h"
#include "ui/shell/route_placeholder_screen.h"

namespace quorvel {

namespace {

// A route whose screen comes in a later version: its placeholder page, framed as the screen will be.
Route placeholderRoute(const QString& name, bool showBottomBar, bool actionsEnabled, NavItem navItem) {
    return {name, [name, showBottomBar, actionsEnabled, navItem](const QVariantMap&) {
                return new GlobalScreen(new RoutePlaceholderScreen(name), showBottomBar, actionsEnabled,
                                        navItem);
            }};
}

} // namespace

QList<Route> Routes::getRoutes() {
    return {
        {QStringLiteral("/login"), [](const QVariantMap&) { return new LoginScreen; }},
        {QStringLiteral("/tutorial"), [](const QVariantMap&) { return new TutorialScreen; }},
        {QStringLiteral("/download_tickets"),
         [](const QVariantMap& arguments) { return new DownloadTicketsScreen(arguments); }},
        {QStringLiteral("/access_config_choice"),
         [](const QVariantMap&) { return new AccessConfigChoiceScreen; }},
        {QStringLiteral("/event_choice"), [](const QVariantMap&) { return new EventChoiceScreen; }},
        {QStringLiteral("/downloaded_tickets_resume"),
         [](const QVariantMap&) { return new DownloadedTicketsResumeScreen; }},
        {QStringLiteral("/menu"), [](const QVariantMap&) { return new MenuScreen; }},
        {QStringLiteral("/settings"), [](const QVariantMap&) { return new SettingsScreen; }},
        {QStringLiteral("/advanced_settings"), [](const QVariantMap&) { return new AdvancedSettingsScreen; }},
        {QStringLiteral("/infos"), [](const QVariantMap&) { return new InfosScreen; }},
        {QStringLiteral("/scan_tickets"),
         [](const QVariantMap&) {
             return new GlobalScreen(new ScanTicketsScreen, true, true, NavItem::none);
         }},
        placeholderRoute(QStringLiteral("/gate_choice"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/barcode_audit_error_list"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/logs_viewer"), true, true, NavItem::none),
    };
}

QWidget* Routes::getRouteByName(const QString& name) {
    const QList<Route> routes = getRoutes();
    for (const Route& route : routes) {
        if (route.name == name)
            return route.builder({});
    }
    for (const Route& route : routes) {
        if (route.name == QLatin1String(fallbackRoute))
            return route.builder({});
    }
    return nullptr;
}

} // namespace quorvel
