/*
 * Draws a card with the current sort order and reports a left press or a key activation through
 * one callback. The label is set once in the constructor, so showing another order takes a new
 * card.
 */
#include "ui/setup/event_sort_filter_widget.h"

#include "ui/common/keyboard_activation.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/setup/event_filter_card.h"
#include "ui/setup/sort_event_by_label.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace quorvel {

EventSortFilterWidget::EventSortFilterWidget(SortEventBy sort, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("eventSortFilter"));
    QHBoxLayout* row = event_filter_card::setUp(*this);
    auto* icon = new PlainLabel(this);
    // The pixmap is drawn for the screen's pixel ratio, so that 22 logical pixels stay sharp on a
    // dense display.
    icon->setPixmap(svg_icon::pixmap(QStringLiteral("assets/icones/sort.svg"), 22, CustomTheme::textDark,
                                     devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* label = new PlainLabel(sort_event_by::label(S::of(this), sort), this);
    label->setObjectName(QStringLiteral("sortFilterLabel"));
    label->setStyleSheet(QStringLiteral("font-size: 18px;"));
    row->addWidget(label, 1);
    event_filter_card::addSquare(row, *this, QStringLiteral("assets/icones/arrow_down.svg"),
                                 QStringLiteral("sortFilterArrow"));
    keyboard_activation::enable(*this, [this] {
        if (_onTap)
            _onTap();
    });
}

// Acts on the press, not on the release. The callback comes last, so nothing here touches the card
// after the owner has reacted.
void EventSortFilterWidget::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && _onTap)
        _onTap();
}

} // namespace quorvel
