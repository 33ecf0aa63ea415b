#pragma once

#include <QString>

class QWidget;

namespace quorvel {

// The heading of a maintenance page: its title on the mobile layout, a breadcrumb of it on larger ones.
// objectNames: the title "pageTitle", the breadcrumb "pageBreadcrumb".
QWidget* maintenanceHeading(const QString& title, QWidget* parent);

} // namespace quorvel
