/*
 * Builds a row of small labels in a wrapping flow layout: a home icon, then a chevron and a text
 * for each entry. Everything happens in the constructor; the widgets belong to the breadcrumb, and
 * the label list is kept only to be read back. Icon and text sizes are worked out there once, from
 * the widget's responsive layout, so a different trail needs a new widget.
 */
#include "ui/common/breadcrumb_widget.h"

#include "ui/common/flow_layout.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/svg_icon.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>

namespace quorvel {

namespace {

constexpr int kBreadcrumbInset = 5;
constexpr int kBreadcrumbHomeSize = 24;
constexpr int kBreadcrumbChevronSize = 20;
constexpr int kBreadcrumbFontSize = 16;

QLabel* breadcrumbIcon(const QString& asset, qreal baseSize, const QString& name, QWidget* parent) {
    const int size = qRound(ResponsiveLayout::getResponsiveFontSize(parent, baseSize));
    auto* icon = new PlainLabel(parent);
    icon->setObjectName(name);
    // Drawn for the parent's pixel ratio, while the fixed size below stays in layout units.
    icon->setPixmap(svg_icon::pixmap(asset, size, CustomTheme::hintGrey, parent->devicePixelRatioF()));
    icon->setFixedSize(size, size);
    return icon;
}

} // namespace

BreadcrumbWidget::BreadcrumbWidget(const QStringList& labels, QWidget* parent)
    : QWidget(parent), _labels(labels) {
    setObjectName(QStringLiteral("breadcrumb"));
    auto* flow = new FlowLayout(this);
    flow->setContentsMargins(kBreadcrumbInset, 0, kBreadcrumbInset, 0);
    flow->addWidget(breadcrumbIcon(QStringLiteral("assets/icones/home_outline.svg"), kBreadcrumbHomeSize,
                                   QStringLiteral("breadcrumbHome"), this));
    QFont labelFont = font();
    // Scaled with the layout, like the page titles around it.
    labelFont.setPixelSize(qRound(ResponsiveLayout::getResponsiveFontSize(this, kBreadcrumbFontSize)));
    QPalette labelColours = palette();
    labelColours.setColor(QPalette::WindowText, CustomTheme::textDark);
    // The chevron goes in before its text, so two labels give five items: home, chevron, text,
    // chevron, text. An empty list leaves the home icon alone.
    for (const QString& text : labels) {
        flow->addWidget(breadcrumbIcon(QStringLiteral("assets/icones/chevron_right.svg"),
                                       kBreadcrumbChevronSize, QStringLiteral("breadcrumbChevron"), this));
        auto* label = new PlainLabel(text, this);
        label->setObjectName(QStringLiteral("breadcrumbLabel"));
        label->setFont(labelFont);
        label->setPalette(labelColours);
        flow->addWidget(label);
    }
    // As wide as its place; as high as its lines need at that width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

} // namespace quorvel
