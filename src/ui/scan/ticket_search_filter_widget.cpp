/*
 * Builds the two buttons of the filter row, which share one look and one press handler and differ
 * in text, icon and object name. Each runs its callback on the press rather than on the completed
 * click.
 */
#include "ui/scan/ticket_search_filter_widget.h"

#include "ui/l10n/s.h"

#include <QIcon>

namespace quorvel {

TicketSearchFilterWidget::TicketSearchFilterWidget(const QString& text, const QString& icon,
                                                   std::function<void()> onTap, QWidget* parent)
    : QPushButton(text, parent) {
    setIcon(QIcon(icon));
    setLayoutDirection(Qt::RightToLeft); // the icon after the text
    setMinimumHeight(40);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("QPushButton { background: white; border: 1px solid #BDBDBD; border-radius: 6px; "
                       "padding: 6px 12px; font-size: 14px; color: #333333; }"));
    // Space also emits `pressed`, so the keyboard opens the picker the same way. The button is
    // raised before the callback runs, as that call may open the sheet.
    connect(this, &QPushButton::pressed, this, [this, onTap = std::move(onTap)] {
        // The press is the whole tap: a picker's sheet takes the release, which would leave the button down.
        setDown(false);
        if (onTap) {
            onTap();
        }
    });
}

// The constructor is private, so buttons come from these two functions. A null parent leaves the
// button to the caller to own.
TicketSearchFilterWidget* TicketSearchFilterWidget::searchOption(std::function<void()> onTap,
                                                                 QWidget* parent) {
    auto* button = new TicketSearchFilterWidget(
        S().searchOption(), QStringLiteral(":/assets/icones/sort.svg"), std::move(onTap), parent);
    button->setObjectName(QStringLiteral("ticketSearchFilterButton"));
    return button;
}

// The label is set once here; a later change of filter does not reach the button by itself.
TicketSearchFilterWidget*
TicketSearchFilterWidget::ticketState(const QString& label, std::function<void()> onTap, QWidget* parent) {
    auto* button = new TicketSearchFilterWidget(label, QStringLiteral(":/assets/icones/arrow_down.svg"),
                                                std::move(onTap), parent);
    button->setObjectName(QStringLiteral("ticketStateFilterButton"));
    return button;
}

} // namespace quorvel
