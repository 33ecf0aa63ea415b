#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

// The codes of BarcodeAudit::type: what a stamp records.
struct BarcodeAuditType {
    static constexpr std::int64_t unknown = 0; // barcode not recognised, online
    static constexpr std::int64_t marked = 1;
    static constexpr std::int64_t markedWithForce = 2;
    static constexpr std::int64_t markedWithCheck = 3;
    static constexpr std::int64_t markedDown = 4; // cancels an earlier entry
    // 5 is never produced; in an external check's answer it reads as a refusal.
    static constexpr std::int64_t markedManual = 6;
    static constexpr std::int64_t noRules = 7;
    static constexpr std::int64_t noValidRules = 8;
    static constexpr std::int64_t allPassed = 9;
    static constexpr std::int64_t priceExcluded = 10;  // also for a gate exclusion
    static constexpr std::int64_t ticketCanceled = 11; // also for a refunded ticket
    static constexpr std::int64_t barcodeCanceled = 12;
    static constexpr std::int64_t minInterval = 13;
    static constexpr std::int64_t expired = 14;
    static constexpr std::int64_t unknownOffline = 20;
    static constexpr std::int64_t offlineAccepted = 21;
    static constexpr std::int64_t surveyAnswer = 30;
    static constexpr std::int64_t checkExternal = 40;

    // The entries: the only stamps that count as a passage, in every count of the system.
    static constexpr std::array<std::int64_t, 4> entryTypes{marked, markedWithForce, markedWithCheck,
                                                            markedManual};

    static constexpr bool isEntry(std::int64_t type) {
        for (const auto entry : entryTypes) {
            if (entry == type) {
                return true;
            }
        }
        return false;
    }
};

} // namespace quorvel
