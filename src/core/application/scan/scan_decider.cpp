/*
 * Turns the current scan into one decision: whether to stamp, with which audit type, and what the
 * caller should keep. The first matching case wins: a chosen survey answer, no ticket, an unknown
 * ticket, then a ticket to be checked. A second step then corrects the result for tickets the
 * external check answered, so its changes must come after the first. The scan itself is not
 * modified, as the status check works on a copy.
 */
#include "core/application/scan/scan_decider.h"

#include "core/application/scan/scan_road.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "core/platform/log.h"

namespace quorvel {

// `forceStamp` counts only for an external ticket without a survey answer; elsewhere it changes
// nothing.
ScanDecision ScanDecider::decide(bool forceStamp) const {
    const Scan& scan = _road.scan();
    const auto& services = _road.services();
    ScanDecision decision;
    const std::optional<Ticket>& shown = scan.currentTicket;
    bool needToStamp = false;
    std::int64_t type = BarcodeAuditType::unknown;
    ResultDisplayStatus verdict = ResultDisplayStatus::notValid;
    const bool external = shown && shown->isScanExternal == true;
    // An answer takes precedence over the ticket's status, which is not checked here. An answer
    // alone ends as {true, surveyAnswer}; with a ticket the last step turns that into {false,
    // markedManual}.
    if (scan.surveyOptionChosen) {
        needToStamp = true;
        type = shown ? BarcodeAuditType::markedManual : BarcodeAuditType::surveyAnswer;
    } else if (!shown) {
        log::e("ScanTicketsScreen - _displayCurrentTicket error : _currentTicket and surveyOption are null");
    } else if (shown->status == TicketStatus::unknown) {
        verdict = ResultDisplayStatus::notValid;
        // The external check answered for the server: its unknown barcode is not this device's to stamp.
        needToStamp = !external;
        if (services.connection->isDegradedMode()) {
            type = BarcodeAuditType::unknownOffline;
            decision.offlineValidationShown = !external && services.settings->offlineEntryValidationEnable();
            decision.offlineValidationReset = true;
        } else {
            type = BarcodeAuditType::unknown;
            decision.offlineValidationShown = false;
        }
    } else {
        // The check keeps the ticket as it decided it.
        Ticket ticket = *shown;
        const auto checked = services.scanTicketManager->statusChecker(ticket, _road.setup().gate.get(), 0,
                                                                       scan.zoneRuleChosen, false);
        // -1 rather than an empty field, because an empty one would leave an earlier scan's rule
        // in place.
        decision.zoneRule = checked.idxZoneRule.value_or(-1);
        needToStamp = checked.needToStamp;
        type = checked.auditType.value_or(0);
        // Read after the check and from the same copy, before that copy is moved into the
        // decision.
        verdict = services.scanTicketManager->getResultDisplay(ticket);
        decision.ticket = std::move(ticket);
        const bool autoStamped = services.settings->automaticStamp() &&
                                 verdict == ResultDisplayStatus::valid && !scan.isChosenByHand;
        decision.autoStamped = autoStamped;
        if (autoStamped) {
            needToStamp = true;
        }
        // Cannot undo an automatic stamp, which already excludes tickets chosen by hand. A warning
        // on such a ticket is not counted either.
        if (scan.isChosenByHand) {
            needToStamp = false;
        } else if (verdict == ResultDisplayStatus::warning) {
            ++decision.timesHeard;
        }
    }
    if (external && !scan.surveyOptionChosen) {
        // The server recorded it, or was asked only to check it.
        needToStamp = false;
        // The unknown case leaves no checked copy, hence the fallback to the ticket on display.
        const Ticket& ticket = decision.ticket ? *decision.ticket : *shown;
        if (services.settings->automaticStamp() || forceStamp) {
            // Adds to the count above: a scanned external ticket with a warning verdict goes from
            // 1 to 2.
            ++decision.timesHeard;
            decision.autoStamped = true;
        } else {
            if (ticket.status != TicketStatus::valid) {
                ++decision.timesHeard;
            }
            decision.autoStamped = false;
        }
    }
    // An answer chosen with a ticket on display is the survey flow's to stamp.
    decision.stamp = {needToStamp && !(shown && scan.surveyOptionChosen), type};
    return decision;
}

} // namespace quorvel
