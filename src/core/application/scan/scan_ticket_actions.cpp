/*
 * Carries out what the agent does by hand on the ticket shown: stamping it, choosing and
 * confirming a zone rule, marking an entry down and validating an offline entry. Most actions run
 * as a chain of questions, where each handler records the step in the ScanRoad, opens the next
 * dialog and leaves the rest to the handler of its answer. Each of these handlers receives the
 * scan its button or dialog was made for and does nothing when that scan is no longer current, so
 * a late tap cannot act on the next ticket. Entries go through the survey flow, while refusals,
 * mark-downs and offline validations go straight to the writer.
 */
#include "core/application/scan/scan_ticket_actions.h"

#include "core/application/scan/scan_road.h"
#include "core/application/scan/scan_stamp.h"
#include "core/application/scan/scan_stamp_writer.h"
#include "core/application/scan/scan_survey_flow.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"

#include <QPointer>

namespace quorvel {

void ScanTicketActions::onTapStampButton(ScanId scan) {
    if (!_road.isCurrent(scan)) {
        log::w("ScanTicketsScreen - _onTapStampButton : the ticket shown for another scan is no longer on "
               "display");
        return;
    }
    const Scan& shown = _road.scan();
    if (!shown.currentTicket) {
        log::e("ScanTicketsScreen - _onTapStampButton error : _currentTicket are null");
        return;
    }
    const Ticket& ticket = *shown.currentTicket;
    // An external ticket takes its own path before the rules are looked at: no rule question and
    // no survey check is started from here. A missing read barcode is passed on as empty text.
    if (ticket.isScanExternal == true) {
        const std::string text = ticket.barcodeRead ? ticket.barcodeRead->value.value_or("") : "";
        _stampExternally(shown.scanId, text);
        return;
    }
    // A negative zoneRuleChosen means no rule is chosen yet. Offered {2, 5} asks which one;
    // offered {2} goes straight to the confirmation of rule 2; an empty or absent list, or a rule
    // already chosen, goes on to the stamp.
    const auto offered = ticket.idxZoneRulesWithRemainingPass.value_or(std::vector<std::int64_t>{});
    if (shown.zoneRuleChosen < 0 && offered.size() >= 2) {
        _road.ask(ScanQuestion::ruleChoice);
        _road.display().ticketQuestions().askZoneRule(shown.scanId, ticket, offered);
    } else if (shown.zoneRuleChosen < 0 && offered.size() == 1) {
        onSelectZoneRule(shown.scanId, offered.front(), false);
    } else {
        _surveyFlow.stampWithSurveyCheck(BarcodeAuditType::markedManual);
    }
}

// `index` is a position in the ticket's whole zoneRules list, not in the shorter list offered.
// With three rules, 0 to 2 can be confirmed. `fromPopup` tells whether a choice dialog is open and
// has to be closed.
void ScanTicketActions::onSelectZoneRule(ScanId scan, std::int64_t index, bool fromPopup) {
    if (!_road.isCurrent(scan)) {
        return;
    }
    _road.ruleChosen(index);
    // A survey answer of its own (create) stays with the entry; one that only qualifies the entry goes.
    const auto& option = _road.scan().surveyOptionChosen;
    if (option && SurveyManager::getSurveyActionType(*option) != SurveyActionType::create) {
        log::i("ScanTicketsScreen - Clearing price survey after rule selection to allow zone survey");
        _road.answerDropped();
    } else if (option) {
        log::i("ScanTicketsScreen - Preserving CREATE survey response during rule selection: " +
               option->value.value_or(""));
    }
    // The call closes whatever dialog is on top, so it has to come before the confirmation opens,
    // or it would close that one instead.
    if (fromPopup) {
        _road.display().closeTopDialog();
    }
    const auto& ticket = _road.scan().currentTicket;
    if (!ticket || !ticket->zoneRules || index < 0 || index >= std::int64_t(ticket->zoneRules->size())) {
        log::e("ScanTicketsScreen - _showConfirmZoneRuleChoiceDialog error : _currentTicket are null");
        return;
    }
    _road.ask(ScanQuestion::ruleConfirmation);
    _road.display().ticketQuestions().confirmZoneRule(scan, *ticket, index);
}

// Refusing drops the rule, so the next tap on the stamp button can ask again. Accepting changes
// nothing here; onAcceptZoneRuleChoiceButton does the stamping.
void ScanTicketActions::onZoneRuleConfirmationClosed(ScanId scan, bool accepted) {
    if (!_road.isCurrent(scan)) {
        return;
    }
    if (!accepted) {
        _road.ruleDropped();
    }
    _road.show();
}

void ScanTicketActions::onAcceptZoneRuleChoiceButton(ScanId scan) {
    if (!_road.isCurrent(scan) || !_road.scan().currentTicket) {
        return;
    }
    _road.ticketStatusSet(TicketStatus::valid);
    // A survey still waiting would make later stamps count as held, so it is cleared before the
    // entry is asked for.
    if (_road.state().isBlockingSurveyActive()) {
        log::i("ScanTicketsScreen - Clearing blocking survey state before stamping");
        _road.blockingSurveyCleared();
    }
    // An entry that carries a survey answer is written as a manual one; without an answer, the
    // confirmed rule makes it a forced one.
    const auto& option = _road.scan().surveyOptionChosen;
    const std::int64_t type = option ? BarcodeAuditType::markedManual : BarcodeAuditType::markedWithForce;
    log::i("ScanTicketsScreen - Stamping with audit type: " + std::to_string(type) +
           ", survey response: " + (option ? option->value.value_or("") : std::string("null")));
    // The survey is checked again on this path, so a blocking survey of the ticket can still hold
    // the entry after the rule was accepted.
    _surveyFlow.stampWithSurveyCheck(type);
}

// Turning the rule down is recorded as a refusal. The rule and any answer are dropped before the
// stamp is started, and the writer is called directly because a refusal waits for no survey.
void ScanTicketActions::onCancelZoneRuleChoiceButton(ScanId scan) {
    if (!_road.isCurrent(scan)) {
        return;
    }
    _road.ruleDropped();
    _road.ticketStatusSet(TicketStatus::refused);
    if (_road.scan().surveyOptionChosen) {
        log::i("ScanTicketsScreen - Cancelling rule selection after survey, clearing survey response");
        _road.answerDropped();
    }
    auto writing = _writer.stamp(BarcodeAuditType::noValidRules);
}

QCoro::Task<> ScanTicketActions::onTapMarkDown(ScanId scan) {
    // Reading the user suspends this coroutine, and the object may be destroyed meanwhile; `self`
    // is tested before any member is used again.
    QPointer<ScanTicketActions> self(this);
    // The mark-down is of the ticket the details showed: another one on display since gets none of it.
    if (!_road.isCurrent(scan)) {
        log::w("ScanTicketsScreen - mark down refused : the ticket it was asked for is no longer on display");
        co_return;
    }
    if (!_road.scan().currentTicket || _road.state().isBlockingSurveyActive()) {
        log::w("ScanTicketsScreen - mark down refused : no ticket on display, or a survey holds it");
        co_return;
    }
    // The role is checked where the mark-down runs, not only by the button's presence.
    auto users = _road.services().users;
    auto reading = users->findOne("");
    const auto user = co_await reading;
    if (!self) {
        co_return;
    }
    // The first check no longer counts after the wait: the agent may have scanned another ticket
    // while the user was read.
    if (!_road.isCurrent(scan) || !_road.scan().currentTicket) {
        log::w("ScanTicketsScreen - mark down refused : the ticket left the display while the user was read");
        co_return;
    }
    // A user that could not be found is treated like one without the role.
    if (!user || !user->isMarkDownRoleAllowed()) {
        log::w("ScanTicketsScreen - mark down refused : the user has no mark down role");
        co_return;
    }
    auto candidates =
        _road.services().scanTicketManager->getMarkableDownBarcodeAuditList(*_road.scan().currentTicket);
    // One candidate goes straight to its confirmation, two or more are offered as a choice first,
    // and none ends with a log line and no dialog.
    if (candidates.size() == 1) {
        _road.ask(ScanQuestion::markDownConfirmation);
        _road.display().ticketQuestions().confirmMarkDown(scan, candidates.front());
    } else if (!candidates.empty()) {
        _road.ask(ScanQuestion::markDownChoice);
        _road.display().ticketQuestions().askMarkDown(scan, *_road.scan().currentTicket,
                                                      std::move(candidates));
    } else {
        log::w("ScanTicketsScreen - mark down : no entry of the ticket on display can be marked down");
    }
}

// The second step when there were several candidates; from here on the path is the same as with a
// single one.
void ScanTicketActions::onSelectMarkDownChoice(ScanId scan, BarcodeAuditPtr stamp) {
    if (!_road.isCurrent(scan)) {
        return;
    }
    _road.ask(ScanQuestion::markDownConfirmation);
    _road.display().ticketQuestions().confirmMarkDown(scan, std::move(stamp));
}

void ScanTicketActions::onMarkDownAccepted(ScanId scan, BarcodeAuditPtr stamp) {
    if (!_road.isCurrent(scan)) {
        return;
    }
    if (!_road.scan().currentTicket) {
        log::e(
            "ScanTicketsScreen - _showConfirmCancelBarcodeAuditChoiceDialog error : _currentTicket are null");
        return;
    }
    // The status is set before the stamp is started. `stamp` is the earlier entry being marked
    // down, handed to the writer with the new record.
    _road.ticketStatusSet(TicketStatus::markedDown);
    auto writing = _writer.stamp(BarcodeAuditType::markedDown, std::move(stamp));
}

void ScanTicketActions::onTapValidateOfflineEntry(ScanId scan) {
    if (!_road.isCurrent(scan)) {
        return;
    }
    const Scan& shown = _road.scan();
    // Null when no ticket is shown; canValidateOfflineEntry is given that case together with the
    // flag for an entry already validated, and a refusal ends the tap silently.
    const Ticket* ticket = shown.currentTicket ? &*shown.currentTicket : nullptr;
    if (!ScanStamp::canValidateOfflineEntry(ticket, shown.isOfflineEntryValidated)) {
        return;
    }
    _road.offlineValidating();
    // The lambda captures nothing on purpose: it is destroyed when this method returns, while its
    // coroutine may still be waiting. Parameters are copied into the coroutine's frame and stay
    // valid, captures would not.
    auto validating = [](QPointer<ScanTicketActions> session, ScanId scan) -> QCoro::Task<> {
        auto writing = session->_writer.stamp(BarcodeAuditType::offlineAccepted);
        const bool written = co_await writing;
        // When another scan is on display by now, neither success nor failure is applied to it,
        // though the record may well have been written.
        if (!session || !session->_road.isCurrent(scan)) {
            co_return;
        }
        auto& road = session->_road;
        // A failed write ends the validating state and redraws, without the cue that a success
        // gives.
        if (!written) {
            road.offlineValidationFailed();
            road.show();
            co_return;
        }
        road.offlineValidated();
        road.show();
        road.hear(ScanCue::offlineValidated);
    };
    auto running = validating(QPointer<ScanTicketActions>(this), shown.scanId);
}

void ScanTicketActions::resetManualCounter() {
    _road.manualCounterReset();
    _road.show();
}

} // namespace quorvel
