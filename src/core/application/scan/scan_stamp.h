#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/value_object/date_time.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// What a stamp of the scan screen is made of: the screen's state at the moment it stamps.
struct ScanStampContext {
    const Ticket* ticket = nullptr; // the ticket on display; none, or the placeholder of an unknown barcode
    std::int64_t idxZoneRuleChosen = -1;
    DevicePtr device;
    std::string barcode;
    std::string agent; // empty: none
    GatePtr gate;
    ZonePtr zone;
    SurveyOptionPtr surveyOption;
    DateTime now;
};

// The stamps of the scan screen without the screen: what is written, and what a written stamp changes on the
// ticket on display and on the manual counter.
class ScanStamp {
public:
    // The source of a stamp made on this device without a ticket source of its own.
    static constexpr std::int64_t deviceSource = 10;
    static constexpr std::int64_t maxManualCounter = 9'999'999;

    // The stamp of this type; `linked` is the entry a mark-down (type 4) cancels.
    static BarcodeAudit build(const ScanStampContext& context, std::int64_t type,
                              const BarcodeAudit* linked = nullptr);
    // What one write stores: the stamp, and for a mark-down the entry it cancels, linked to it.
    static std::vector<BarcodeAudit> batch(const ScanStampContext& context, std::int64_t type,
                                           const BarcodeAuditPtr& linked = nullptr);
    // Shows a written stamp on the ticket on display (passages, warning accepted) and gives the stamp's
    // outcome; `batch` is what was written. `idxZoneRuleChosen` takes the rule a mark-down gave back.
    static ResultDisplayStampStatus applyToTicket(Ticket& ticket, const std::vector<BarcodeAudit>& batch,
                                                  std::int64_t& idxZoneRuleChosen,
                                                  const BarcodeAuditPtr& linked = nullptr);
    // The outcome of a stamp of this type, with or without a ticket on display.
    static ResultDisplayStampStatus outcomeOf(std::int64_t type);
    // The manual counter after a stamp of this type: entries add one, mark-downs take one, within bounds.
    static std::int64_t countedManualCounter(std::int64_t counter, std::int64_t type);
    // The offline entry may be validated once, for the placeholder of an unknown barcode only.
    static bool canValidateOfflineEntry(const Ticket* ticket, bool alreadyValidated);
    // What an unknown barcode is displayed as.
    static Ticket placeholderTicket(const std::string& barcode);
};

} // namespace quorvel
