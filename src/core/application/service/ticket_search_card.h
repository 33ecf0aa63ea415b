#pragma once

#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/ticket.h"

namespace quorvel {

// A result card of the manual search as decided: its ticket and the verdict its stripe shows.
struct TicketSearchCard {
    Ticket ticket;
    ResultDisplayStatus verdict = ResultDisplayStatus::notValid;
};

} // namespace quorvel
