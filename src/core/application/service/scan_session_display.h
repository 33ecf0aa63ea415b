#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/value_object/date_time.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Which scan an outcome or a question belongs to: a new one for every ticket (or none) that takes the screen.
using ScanId = std::uint64_t;

// Why the session refuses or fails without a decision: the display warns the agent.
enum class ScanWarning {
    searchPending,    // a lookup waits: the barcode given is ignored
    lookupFailed,     // the lookup broke: nothing was decided or written
    stampWriteFailed, // the stamp could not be written: nothing was saved
};

// What the scan session asks of the screen. Every question names its scan; its answer goes back to the
// session with that name, which ignores an answer of a scan that is no longer on display.
class ScanSessionDisplay {
public:
    virtual ~ScanSessionDisplay() = default;

    // The session's state changed: show it.
    virtual void showState() = 0;
    // `barcode`: the barcode of the lookup under way, for a search pending.
    virtual void showWarning(ScanWarning warning, const std::string& barcode) = 0;
    // The sound and vibration of a result.
    virtual void playSignal(ResultDisplayStatus verdict, ResultDisplayStampStatus stamp) = 0;
    virtual void closeTopDialog() = 0;

    virtual void askTicketChoice(ScanId scan, std::vector<Ticket> tickets, const std::string& barcode,
                                 bool online) = 0;
    // `offered`: the indexes of the ticket's rules with passages left.
    virtual void askZoneRule(ScanId scan, const Ticket& ticket, std::vector<std::int64_t> offered) = 0;
    virtual void confirmZoneRule(ScanId scan, const Ticket& ticket, std::int64_t index) = 0;
    virtual void askMarkDown(ScanId scan, const Ticket& ticket, BarcodeAuditList candidates) = 0;
    virtual void confirmMarkDown(ScanId scan, BarcodeAuditPtr stamp) = 0;
    // An older subscription was stamped in place of the one scanned.
    virtual void tellOlderSubscriptionStamped() = 0;
    // An older subscription is still valid: completes once the agent has closed the message.
    virtual QCoro::Task<> tellOlderSubscriptionStillValid(std::optional<DateTime> validityEnd) = 0;
    // Whether the gate chosen is the one of this door.
    virtual void confirmGate(const Gate& gate) = 0;
    // A blocking survey holds the entry: on a phone it opens over the screen until answered.
    virtual void holdForBlockingSurvey() = 0;
    virtual void dropBlockingSurvey() = 0;
};

} // namespace quorvel
