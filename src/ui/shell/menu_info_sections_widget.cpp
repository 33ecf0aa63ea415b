/*
 * Lays out a titled section on a white rounded card: the constructor stacks the heading and the
 * content, and paintEvent() draws the background beneath them.
 */
#include "ui/shell/menu_info_sections_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr qreal kInfoSectionRadius = 10;
// Larger than the corner radius of 10, so the content stays clear of the rounded corners.
constexpr int kInfoSectionPadding = 16;
constexpr qreal kInfoSectionTitleSize = 17;

} // namespace

MenuInfoSectionsWidget::MenuInfoSectionsWidget(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), _title(title), _content(content) {
    setObjectName(QStringLiteral("menuInfoSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInfoSectionPadding, kInfoSectionPadding, kInfoSectionPadding,
                               kInfoSectionPadding);
    column->setSpacing(8);
    auto* heading = new PlainLabel(title, this);
    heading->setObjectName(QStringLiteral("menuInfoSectionTitle"));
    QFont headingFont = heading->font();
    // setPixelSize() takes whole pixels, so the responsive size is rounded: 18.4 gives 18 and 18.5
    // gives 19.
    headingFont.setPixelSize(qRound(ResponsiveLayout::getResponsiveFontSize(parent, kInfoSectionTitleSize)));
    headingFont.setBold(true);
    heading->setFont(headingFont);
    QPalette colours = heading->palette();
    colours.setColor(QPalette::WindowText, CustomTheme::textDark);
    heading->setPalette(colours);
    column->addWidget(heading);
    // Without content the section is its heading alone; content that is given becomes this
    // widget's child and is deleted with it.
    if (content) {
        content->setParent(this);
        column->addWidget(content);
    }
    // Maximum keeps the section from growing taller than its size hint, so a surrounding layout
    // gives spare height to something else.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void MenuInfoSectionsWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kInfoSectionRadius, kInfoSectionRadius);
    painter.fillPath(card, CustomTheme::white);
}

} // namespace quorvel
