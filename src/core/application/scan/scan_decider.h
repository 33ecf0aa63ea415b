#pragma once

#include "core/domain/model/ticket.h"

#include <cstdint>
#include <optional>

namespace quorvel {

class ScanRoad;

// The stamp a decision asks for: the writer's, or the survey check's before an entry.
struct ScanStampDecision {
    bool needToStamp = false;
    std::int64_t type = 0;
};

// What the decision of the ticket on display (or of a survey answer alone) found: the stamp it asks for, and
// what the road keeps of it. A field left empty leaves the state as it is.
struct ScanDecision {
    ScanStampDecision stamp;
    // The ticket as its status was checked.
    std::optional<Ticket> ticket;
    // The rule the check chose (-1: none).
    std::optional<std::int64_t> zoneRule;
    // Whether the offline validation of an unknown barcode is offered; `offlineValidationReset`: it is not
    // yet validated.
    std::optional<bool> offlineValidationShown;
    bool offlineValidationReset = false;
    std::optional<bool> autoStamped;
    // How many times the decision is signalled: a warning, and again a ticket the external check answered.
    int timesHeard = 0;
};

// Decides the ticket on display (or a survey answer alone) for the chosen gate and the settings. It only
// reads: what it decided is kept, shown and stamped by the caller.
class ScanDecider {
public:
    explicit ScanDecider(const ScanRoad& road) : _road(road) {}

    // `forceStamp`: the external check recorded the entry (the stamp button): it is signalled as automatic.
    ScanDecision decide(bool forceStamp = false) const;

private:
    const ScanRoad& _road;
};

} // namespace quorvel
