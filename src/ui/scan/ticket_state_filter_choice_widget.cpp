/*
 * Offers the four ticket states as a list of labels and reports the one picked as a TicketState.
 * The base list works with row indexes, so the constructor casts the current state to an index and
 * the callback casts the index back.
 */
#include "ui/scan/ticket_state_filter_choice_widget.h"

#include "ui/l10n/s.h"

namespace quorvel {

QString TicketStateFilterChoiceWidget::labelOf(TicketState state) {
    const S s;
    switch (state) {
    case TicketState::valid:
        return s.ticketStatusFilterActive();
    case TicketState::invalid:
        return s.ticketStatusFilterInactive();
    case TicketState::all:
        return s.ticketStatusFilterAll();
    case TicketState::allWithoutStatus:
        return s.ticketStatusFilterAllWithoutStatus();
    }
    return {};
}

// The labels must stand in the numeric order of TicketState, as both casts rely on it: a label
// moved alone would preselect and report another state.
TicketStateFilterChoiceWidget::TicketStateFilterChoiceWidget(TicketState ticketStateFilter,
                                                             std::function<void(TicketState)> onChanged,
                                                             QWidget* parent)
    : TicketSearchChoiceList(
          S().filterStatus(),
          {labelOf(TicketState::valid), labelOf(TicketState::invalid), labelOf(TicketState::all),
           labelOf(TicketState::allWithoutStatus)},
          static_cast<int>(ticketStateFilter),
          [onChanged = std::move(onChanged)](int index) {
              // An empty std::function would throw when called, so a picker built without a
              // callback reports nothing.
              if (onChanged) {
                  onChanged(static_cast<TicketState>(index));
              }
          },
          QStringLiteral("ticketStateRow"), parent) {
    setObjectName(QStringLiteral("ticketStateFilterChoice"));
}

} // namespace quorvel
