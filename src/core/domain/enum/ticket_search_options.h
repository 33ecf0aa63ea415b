#pragma once

#include <string>

namespace quorvel {

// The fields a manual ticket search looks in. The setting of the default filter stores 0 for "last choice"
// and 1 + the option's position for an option.
enum class TicketSearchOptions { all, name, barcode, mail, subNumber };

inline std::string toString(TicketSearchOptions option) {
    switch (option) {
    case TicketSearchOptions::all:
        return "TicketSearchOptions.all";
    case TicketSearchOptions::name:
        return "TicketSearchOptions.name";
    case TicketSearchOptions::barcode:
        return "TicketSearchOptions.barcode";
    case TicketSearchOptions::mail:
        return "TicketSearchOptions.mail";
    case TicketSearchOptions::subNumber:
        return "TicketSearchOptions.subNumber";
    }
    return {};
}

} // namespace quorvel
