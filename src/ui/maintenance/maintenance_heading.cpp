/*
 * Builds the page heading by handing ResponsiveLayout factories instead of finished widgets: one
 * makes the styled title label, the other a breadcrumb holding the title as its one entry.
 */
#include "ui/maintenance/maintenance_heading.h"

#include "ui/common/breadcrumb_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>

namespace quorvel {

QWidget* maintenanceHeading(const QString& title, QWidget* parent) {
    // The title is captured by value, here and in the breadcrumb factory, so either can still be
    // called after this function has returned and the caller's string is gone.
    const auto titleLabel = [title](QWidget* at) -> QWidget* {
        auto* label = new PlainLabel(title, at);
        label->setObjectName(QStringLiteral("pageTitle"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700; color: %1;")
                                 .arg(CustomTheme::textDark.name()));
        return label;
    };
    const auto breadcrumb = [title](QWidget* at) -> QWidget* {
        auto* crumbs = new BreadcrumbWidget({title}, at);
        crumbs->setObjectName(QStringLiteral("pageBreadcrumb"));
        return crumbs;
    };
    auto* heading = new ResponsiveLayout(titleLabel, breadcrumb, breadcrumb, parent);
    heading->setObjectName(QStringLiteral("maintenanceHeading"));
    return heading;
}

} // namespace quorvel
