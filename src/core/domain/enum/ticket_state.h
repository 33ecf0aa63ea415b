#pragma once

#include <array>
#include <string>

namespace quorvel {

// The filter of the ticket search, in the order the filter lists it.
enum class TicketState { valid, invalid, all, allWithoutStatus };

inline constexpr std::array kTicketStates{TicketState::valid, TicketState::invalid, TicketState::all,
                                          TicketState::allWithoutStatus};

inline std::string toString(TicketState state) {
    switch (state) {
    case TicketState::valid:
        return "TicketState.valid";
    case TicketState::invalid:
        return "TicketState.invalid";
    case TicketState::all:
        return "TicketState.all";
    case TicketState::allWithoutStatus:
        return "TicketState.allWithoutStatus";
    }
    return {};
}

} // namespace quorvel
