#pragma once

#include <cstdint>

namespace quorvel {

// The codes of Ticket::status: what the server sent, or what the scan decided.
struct TicketStatus {
    static constexpr std::int64_t valid = 0;
    static constexpr std::int64_t canceled = 1;
    static constexpr std::int64_t unknown = 2; // the placeholder of a barcode nobody knows
    static constexpr std::int64_t noRules = 3;
    static constexpr std::int64_t noValidRules = 4; // passages left, but no rule open now
    static constexpr std::int64_t allPassed = 5;
    static constexpr std::int64_t priceExcluded = 6;
    // 7 is never produced: shown as an unknown status.
    static constexpr std::int64_t refused = 8;
    static constexpr std::int64_t markedDown = 9;
    static constexpr std::int64_t refunded = 10;
    static constexpr std::int64_t gateExcluded = 11;
    static constexpr std::int64_t incorrectValidityPeriod = 12;
    static constexpr std::int64_t minInterval = 13;     // admitted, with a warning
    static constexpr std::int64_t warningPassages = 14; // admitted, with a warning

    // Taken back by the seller: cancelled or refunded.
    static constexpr bool isWithdrawn(std::int64_t status) {
        return status == canceled || status == refunded;
    }
    // Refused by the zone's rules, the price or the gate: shown as "not valid".
    static constexpr bool isRefusedByRules(std::int64_t status) {
        return status == noRules || status == noValidRules || status == priceExcluded || status == refused ||
               status == gateExcluded;
    }
};

} // namespace quorvel
