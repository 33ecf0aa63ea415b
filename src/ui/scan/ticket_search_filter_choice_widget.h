#pragma once

#include "core/domain/enum/ticket_search_options.h"
#include "ui/scan/ticket_search_choice_list.h"

namespace quorvel {

// The picker of the search option, shown in a bottom sheet.
class TicketSearchFilterChoiceWidget : public TicketSearchChoiceList {
    Q_OBJECT
public:
    TicketSearchFilterChoiceWidget(TicketSearchOptions ticketSearchOption,
                                   std::function<void(TicketSearchOptions)> onChanged,
                                   QWidget* parent = nullptr);
};

} // namespace quorvel
