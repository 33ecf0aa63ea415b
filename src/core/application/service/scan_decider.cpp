/*
 * Turns the ticket on display, or a survey answer alone, into a stamp decision and routes that
 * decision. decideAndShow prepares the shared road state, runs decide and redraws; the caller then
 * passes the returned decision to stamp, which writes it directly or through the survey flow.
 * Besides returning the decision, decide leaves the zone rule, the auto-stamp mark and the offline
 * flags in the road state, so it has to run before the redraw.
 */
#include "core/application/service/scan_decider.h"

#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_road.h"
#include "core/application/service/scan_stamp_writer.h"
#include "core/application/service/scan_survey_flow.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "core/platform/log.h"

namespace quorvel {

ScanStampDecision ScanDecider::decideAndShow(bool forceStamp) {
    _road.state.resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    _surveyFlow.dropSurveyOfReplacedTicket();
    // Set before the redraw, since the display is built from the phase: a LookupFailed left from
    // an earlier scan would still be shown.
    _road.state.phase = scan_phase::Decided{};
    const ScanStampDecision decision = decide(forceStamp);
    _road.show();
    return decision;
}

ScanStampDecision ScanDecider::decide(bool forceStamp) {
    _road.state.resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    auto& ticket = _road.state.currentTicket;
    bool needToStamp = false;
    std::int64_t type = BarcodeAuditType::unknown;
    // The verdict the signal plays; the display decides its own from the state.
    ResultDisplayStatus verdict = ResultDisplayStatus::notValid;
    const bool external = ticket && ticket->isScanExternal == true;
    // A chosen answer outranks the ticket's own status. With a ticket, the true set here is taken
    // back at the return and only the type markedManual is left; without one, the answer itself is
    // stamped as surveyAnswer.
    if (_road.state.surveyOptionChosen) {
        needToStamp = true;
        type = ticket ? BarcodeAuditType::markedManual : BarcodeAuditType::surveyAnswer;
        if (ticket) {
            verdict = SurveyManager::getTicketDisplayStatus(&*ticket, _road.state.surveyOptionChosen.get(),
                                                            *_road.services.scanTicketManager);
        }
    } else if (!ticket) {
        log::e("ScanTicketsScreen - _displayCurrentTicket error : _currentTicket and surveyOption are null");
    } else if (ticket->status == TicketStatus::unknown) {
        verdict = ResultDisplayStatus::notValid;
        // The external check answered for the server: its unknown barcode is not this device's to stamp.
        needToStamp = !external;
        if (_road.services.connection->isDegradedMode()) {
            type = BarcodeAuditType::unknownOffline;
            _road.state.isOfflineEntryValidationShown =
                !external && _road.services.settings->offlineEntryValidationEnable();
            _road.state.isOfflineEntryValidated = false;
        } else {
            type = BarcodeAuditType::unknown;
            _road.state.isOfflineEntryValidationShown = false;
        }
    } else {
        const auto decision = _road.services.scanTicketManager->statusChecker(
            *ticket, _road.setup.gate.get(), 0, _road.state.zoneRuleChosen, false);
        // The rule is stored and passed in again at the next decide; -1 is kept when the check
        // names none.
        _road.state.zoneRuleChosen = decision.idxZoneRule.value_or(-1);
        needToStamp = decision.needToStamp;
        type = decision.auditType.value_or(0);
        verdict = _road.services.scanTicketManager->getResultDisplay(*ticket);
        // Automatic stamping can turn a "no stamp" from the check into a stamp, but only for a
        // valid, scanned ticket. The same ticket chosen by hand gets isAutoStamped false and
        // needToStamp false, whatever the check said.
        _road.state.isAutoStamped = _road.services.settings->automaticStamp() &&
                                    verdict == ResultDisplayStatus::valid && !_road.state.isChosenByHand;
        if (_road.state.isAutoStamped) {
            needToStamp = true;
        }
        if (_road.state.isChosenByHand) {
            needToStamp = false;
        } else if (verdict == ResultDisplayStatus::warning) {
            _road.signal(ResultDisplayStatus::warning);
        }
    }
    if (external && !_road.state.surveyOptionChosen) {
        // The server recorded it, or was asked only to check it.
        needToStamp = false;
        // The only place forceStamp counts: it has an external ticket signalled and marked as
        // stamped even with the setting off. Otherwise a valid one stays silent.
        if (_road.services.settings->automaticStamp() || forceStamp) {
            _road.signal(verdict);
            _road.state.isAutoStamped = true;
        } else {
            if (ticket->status != TicketStatus::valid) {
                _road.signal(verdict);
            }
            _road.state.isAutoStamped = false;
        }
    }
    // An answer chosen with a ticket on display is the survey flow's to stamp.
    return {needToStamp && !(ticket && _road.state.surveyOptionChosen), type};
}

void ScanDecider::stamp(const ScanStampDecision& decision) {
    if (!decision.needToStamp) {
        return;
    }
    if (_road.state.isBlockingSurveyActive()) {
        log::i("ScanTicketsScreen - Stamp blocked due to active blocking survey");
        _road.state.phase = scan_phase::HeldBySurvey{};
        return;
    }
    // Only a valid ticket with an entry type takes the survey check. An answer without a ticket,
    // or an unknown ticket, goes straight to the writer.
    const auto& ticket = _road.state.currentTicket;
    // A refusal never waits for a survey.
    if (!ticket || ticket->status != TicketStatus::valid || !BarcodeAuditType::isEntry(decision.type)) {
        // Nothing waits for the writer here, so a return from this method does not prove that the
        // stamp is written.
        auto writing = _writer.stamp(decision.type);
    } else {
        _surveyFlow.stampWithSurveyCheck(decision.type);
    }
}

} // namespace quorvel
