/*
 * Widens a radio button's click area to its full rectangle.
 */
#include "ui/scan/ticket_search_choice_row.h"

namespace quorvel {

TicketSearchChoiceRow::TicketSearchChoiceRow(const QString& label, QWidget* parent)
    : QRadioButton(label, parent) {
    setCursor(Qt::PointingHandCursor);
}

// Without this, QRadioButton ignores clicks on the empty space after its text.
bool TicketSearchChoiceRow::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

} // namespace quorvel
