#include "app/routes.h"

#include "core/domain/enum/nav_item.h"
#include "ui/shell/route_placeholder_screen.h"

namespace quorvel {

namespace {

// The frame of a screen with its navigation bars; for now the screen's content alone.
QWidget* frameScreen(QWidget* content, bool showBottomBar, bool actionsEnabled, NavItem navItem) {
    (void)showBottomBar;
    (void)actionsEnabled;
    (void)navItem;
    return content;
}

// A route whose screen comes in a later version: its placeholder page, framed as the screen will be.
Route placeholderRoute(const QString& name, bool showBottomBar, bool actionsEnabled, NavItem navItem) {
    return {name, [name, showBottomBar, actionsEnabled, navItem](const QVariantMap&) {
                return frameScreen(new RoutePlaceholderScreen(name), showBottomBar, actionsEnabled, navItem);
            }};
}

} // namespace

QList<Route> Routes::getRoutes() {
    return {
        placeholderRoute(QStringLiteral("/login"), true, false, NavItem::connect),
        placeholderRoute(QStringLiteral("/access_config_choice"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/tutorial"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/event_choice"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/download_tickets"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/downloaded_tickets_resume"), true, true, NavItem::gauge),
        placeholderRoute(QStringLiteral("/menu"), false, true, NavItem::home),
        placeholderRoute(QStringLiteral("/settings"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/advanced_settings"), true, true, NavItem::none),
        placeholderRoute(QStringLiteral("/infos"), true, true, NavItem::none),
        // The scan screen builds its frame itself.
        {QStringLiteral("/scan_tickets"),
         [](const QVariantMap&) { return new RoutePlaceholderScreen(QStringLiteral("/scan_tickets")); }},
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
