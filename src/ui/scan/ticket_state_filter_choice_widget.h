#pragma once

#include "core/domain/enum/ticket_state.h"
#include "ui/scan/ticket_search_choice_list.h"

namespace quorvel {

// The picker of the status filter of the manual search's list.
class TicketStateFilterChoiceWidget : public TicketSearchChoiceList {
    Q_OBJECT
public:
    TicketStateFilterChoiceWidget(TicketState ticketStateFilter, std::function<void(TicketState)> onChanged,
                                  QWidget* parent = nullptr);

    // The label naming a filter, on the picker and on its button.
    static QString labelOf(TicketState state);
};

} // namespace quorvel
