/*
 * Shows the period and the order as they were when the card was built. It has no setters: the
 * owner makes a new card when either changes. Mouse and keyboard both end in the same action,
 * which may be empty.
 */
#include "ui/setup/event_global_filter_widget.h"

#include "ui/common/keyboard_activation.h"
#include "ui/common/plain_label.h"
#include "ui/l10n/localization.h"
#include "ui/setup/event_filter_card.h"
#include "ui/setup/sort_event_by_label.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorvel {

EventGlobalFilterWidget::EventGlobalFilterWidget(const QDateTime& first, const QDateTime& last,
                                                 SortEventBy sort, std::function<void()> onTap,
                                                 QWidget* parent)
    : QFrame(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("eventGlobalFilter"));
    // setUp reads the object name for its style, so the name is set just before.
    QHBoxLayout* row = event_filter_card::setUp(*this);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* period = new PlainLabel(event_filter_card::periodText(this, first, last), this);
    period->setObjectName(QStringLiteral("globalFilterPeriod"));
    period->setStyleSheet(QStringLiteral("font-size: 16px;"));
    auto* order = new PlainLabel(sort_event_by::label(S::of(this), sort), this);
    order->setObjectName(QStringLiteral("globalFilterSort"));
    // The colour here overrides the dark one that setUp gives to labels; the period line above
    // keeps the dark one.
    order->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(CustomTheme::teal.name()));
    lines->addWidget(period);
    lines->addWidget(order);
    // The stretch gives the texts all spare width, which pushes the square added next to the right
    // edge.
    row->addLayout(lines, 1);
    event_filter_card::addSquare(row, *this, QStringLiteral("assets/icones/sort.svg"),
                                 QStringLiteral("globalFilterSquare"));
    keyboard_activation::enable(*this, [this] {
        if (_onTap)
            _onTap();
    });
}

// The action comes last because the event list answers it by replacing this card, which is then
// only waiting to be deleted.
void EventGlobalFilterWidget::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

} // namespace quorvel
