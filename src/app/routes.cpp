#include "app/routes.h"

#include "core/domain/enum/nav_item.h"
#include "ui/setup/downloaded_tickets_resume_screen.h"
#include "ui/setup/gate_choice_screen.h"
#include "ui/setup/login_screen.h"
#include "ui/setup/tutorial_screen.h"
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
        placeholderRoute(QStringLiteral("/access_config_choice"), true, true, NavItem::none),
        {QStringLiteral("/tutorial"), [](const QVariantMap&) { return new TutorialScreen; }},
        placeholderRoute(QStringLiteral("/event_choice"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/download_tickets"), true, true, NavItem::none),
        {QStringLiteral("/downloaded_tickets_resume"),
         [](const QVariantMap&) { return new DownloadedTicketsResumeScreen; }},
        {QStringLiteral("/menu"), [](const QVariantMap&) { return new MenuScreen; }},
        placeholderRoute(QStringLiteral("/settings"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/advanced_settings"), true, true, NavItem::none),
        {QStringLiteral("/infos"), [](const QVariantMap&) { return new InfosScreen; }},
        // The scan screen will place its bars itself; its placeholder has the bars the scan screen will show.
        placeholderRoute(QStringLiteral("/scan_tickets"), true, true, NavItem::none),
        {QStringLiteral("/gate_choice"), [](const QVariantMap&) { return new GateChoiceScreen; }},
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
