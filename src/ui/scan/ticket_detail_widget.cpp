/*
 * Builds a bordered white tile: a head row with the title and an optional widget at its right,
 * then a column of rows. The constructor does the whole layout and sets the title text last,
 * through the same setter that callers use later to change it.
 */
#include "ui/scan/ticket_detail_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

TicketDetailWidget::TicketDetailWidget(const QString& title, const QList<QWidget*>& children,
                                       QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
    // The style sheet below selects by this object name, so the border and background stay off the
    // child widgets.
    setObjectName(QStringLiteral("ticketDetailSection"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#ticketDetailSection { background: white; border: 1px solid %1; "
                                 "border-radius: 5px; }")
                      .arg(CustomTheme::border.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    _title = new PlainLabel(this);
    _title->setObjectName(QStringLiteral("ticketDetailSectionTitle"));
    _title->setStyleSheet(QStringLiteral("font-weight: bold; color: %1; font-size: %2px;")
                              .arg(CustomTheme::textDark.name())
                              .arg(int(ResponsiveLayout::getResponsiveFontSize(parent ? parent : this, 15))));
    head->addWidget(_title, 1);
    if (trailing) {
        // A null trailing widget is skipped, whereas each child below must be non-null. Both are
        // reparented, so the tile deletes them with itself.
        trailing->setParent(this);
        head->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    column->addLayout(head);
    _rows = new QVBoxLayout;
    _rows->setSpacing(4);
    for (QWidget* child : children) {
        child->setParent(this);
        _rows->addWidget(child);
    }
    column->addLayout(_rows);
    setTitle(title);
}

void TicketDetailWidget::setTitle(const QString& title) {
    _title->setText(title);
}

} // namespace quorvel
