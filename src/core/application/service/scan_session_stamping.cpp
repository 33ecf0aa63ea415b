// The scan session's stamps and the agent's actions on the ticket on display.
#include "core/application/service/scan_session.h"

#include "core/application/service/scan_stamp.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"

#include <QPointer>

namespace quorvel {

// Saves the whole batch in one repository call and reports the outcome as a bool: a std::exception
// becomes false plus a warning, so callers need no try block. The batch must hold at least one
// stamp, since the failure path reads batch.front(). It is taken by value so that it lives until
// the write ends.
QCoro::Task<bool> ScanSession::_writeStamps(std::vector<BarcodeAudit> batch) {
    QPointer<ScanSession> self(this);
    auto stamps = _services.stamps;
    try {
        auto writing = stamps->insertOrUpdateAll(batch);
        co_await writing;
    } catch (const std::exception& error) {
        log::e("ScanTicketsScreen - _stampTicket error : the stamp of " + batch.front().barcode.value_or("") +
                   " could not be saved",
               error.what());
        // The session may have been destroyed while the write ran. The log line above reads only
        // what the coroutine owns; _display belongs to the session.
        if (self) {
            _display.showWarning(ScanWarning::stampWriteFailed, batch.front().barcode.value_or(""));
        }
        co_return false;
    }
    co_return true;
}

// Builds the stamps from _state, writes them, then updates the counter, the ticket and the screen.
// The result says whether the stamps were saved, not whether the screen shows them. QCoro tasks
// start at the call, so _state is read before a caller that does not await gets control back. Set
// the zone rule, the survey answer and the ticket status beforehand.
QCoro::Task<bool> ScanSession::_stampTicket(std::int64_t type, BarcodeAuditPtr linked) {
    QPointer<ScanSession> self(this);
    auto settings = _services.settings;
    _clearManualBarcode();
    // The stamp is this scan's, whatever is on display when its write completes.
    const ScanId scan = _state.scanId;
    ScanStampContext context;
    // Points into _state rather than at a copy, so it is good only until the first co_await, after
    // which another scan may replace the ticket. ScanStamp::batch is its last reader here.
    context.ticket = _state.currentTicket ? &*_state.currentTicket : nullptr;
    context.idxZoneRuleChosen = _state.zoneRuleChosen;
    context.device = _device;
    context.barcode = _state.barcode;
    context.agent = settings->agent();
    context.gate = _gate;
    context.zone = std::make_shared<Zone>(_zone);
    context.surveyOption = _state.surveyOptionChosen;
    context.now = DateTime::now(*_services.clock);
    const auto batch = ScanStamp::batch(context, type, linked);
    // Committed before anything is shown or counted: a stamp on display is a stamp on disk.
    auto writing = _writeStamps(batch);
    const bool written = co_await writing;
    if (!self) {
        co_return written;
    }
    if (!written) {
        // If another scan came on display during the write, its isAutoStamped flag is left alone;
        // the warning was already given by _writeStamps.
        if (_isCurrent(scan)) {
            _state.isAutoStamped = false;
            _show();
        }
        co_return false;
    }
    // Tests the option kept in context, because _state may by now hold another scan's choice. The
    // reload is not awaited: the log redraws itself when the entries arrive.
    if (type == BarcodeAuditType::surveyAnswer && context.surveyOption) {
        auto reloading = _loadSurveyHistoryFromDatabase();
    }
    // The counter counts the device's entries, whichever scan is on display.
    const auto counted = ScanStamp::countedManualCounter(settings->scanManualCounter(), type);
    if (counted != settings->scanManualCounter()) {
        settings->setScanManualCounter(counted);
    }
    _state.manualCounter = settings->scanManualCounter();
    // What follows changes the result shown for one scan, so a stamp that finishes late stops
    // here. It still returns true, since the write succeeded.
    if (!_isCurrent(scan)) {
        log::i("ScanTicketsScreen - the stamp of " + context.barcode +
               " is saved; another scan is on display and keeps its own result");
        _show();
        co_return true;
    }
    // Without a ticket there is nothing to apply the batch to, and a survey answer takes its
    // outcome from the type alone. Both branches return true because the batch is already saved.
    if (!_state.currentTicket) {
        if (_state.surveyOptionChosen) {
            _state.resultDisplayStampStatusResult = ScanStamp::outcomeOf(type);
            _animateStamp(ResultDisplayStatus::valid);
        } else {
            log::e(
                "ScanTicketsScreen - _stampTicket error : _currentTicket and _surveyOptionChosen are null");
        }
        _show();
        co_return true;
    }
    _state.resultDisplayStampStatusResult =
        ScanStamp::applyToTicket(*_state.currentTicket, batch, _state.zoneRuleChosen, linked);
    const auto verdict = _services.scanTicketManager->getResultDisplay(*_state.currentTicket);
    _show();
    _animateStamp(verdict);
    if (_state.isOlderSubscription &&
        _state.resultDisplayStampStatusResult == ResultDisplayStampStatus::valid) {
        _state.isOlderSubscription = false;
        _display.tellOlderSubscriptionStamped();
    }
    co_return true;
}

// Chooses between an external stamp, a question about the zone rule and a direct stamp. With no
// rule chosen (-1), offered rules {1, 4} open the choice, {4} goes straight to the confirmation of
// rule 4, and an empty list goes on to stamping. So does a rule already chosen, whatever the list
// holds.
void ScanSession::onTapStampButton(ScanId scan) {
    if (!_isCurrent(scan)) {
        log::w("ScanTicketsScreen - _onTapStampButton : the ticket shown for another scan is no longer on "
               "display");
        return;
    }
    if (!_state.currentTicket) {
        log::e("ScanTicketsScreen - _onTapStampButton error : _currentTicket are null");
        return;
    }
    const Ticket& ticket = *_state.currentTicket;
    if (ticket.isScanExternal == true) {
        const std::string text = ticket.barcodeRead ? ticket.barcodeRead->value.value_or("") : "";
        auto external = _stampExternal(_state.scanId, text, true);
        return;
    }
    const auto offered = ticket.idxZoneRulesWithRemainingPass.value_or(std::vector<std::int64_t>{});
    if (_state.zoneRuleChosen < 0 && offered.size() >= 2) {
        _ask(ScanQuestion::ruleChoice);
        _display.askZoneRule(_state.scanId, ticket, offered);
    } else if (_state.zoneRuleChosen < 0 && offered.size() == 1) {
        onSelectZoneRule(_state.scanId, offered.front(), false);
    } else {
        _stampTicketWithSurveyAnalysis(BarcodeAuditType::markedManual);
    }
}

// Takes index as a position in ticket->zoneRules and asks for confirmation; nothing is stamped
// here. The scan id is the one the question was asked for, so an answer arriving after a new scan
// is ignored.
void ScanSession::onSelectZoneRule(ScanId scan, std::int64_t index, bool fromPopup) {
    if (!_isCurrent(scan)) {
        return;
    }
    _state.zoneRuleChosen = index;
    // A survey answer of its own (create) stays with the entry; one that only qualifies the entry goes.
    const auto& option = _state.surveyOptionChosen;
    if (option && SurveyManager::getSurveyActionType(*option) != SurveyActionType::create) {
        log::i("ScanTicketsScreen - Clearing price survey after rule selection to allow zone survey");
        _state.surveyOptionChosen = nullptr;
    } else if (option) {
        log::i("ScanTicketsScreen - Preserving CREATE survey response during rule selection: " +
               option->value.value_or(""));
    }
    if (fromPopup) {
        // Done before confirmZoneRule, while the top dialog is still the one the agent chose in.
        _display.closeTopDialog();
    }
    const auto& ticket = _state.currentTicket;
    if (!ticket || !ticket->zoneRules || index < 0 || index >= std::int64_t(ticket->zoneRules->size())) {
        log::e("ScanTicketsScreen - _showConfirmZoneRuleChoiceDialog error : _currentTicket are null");
        return;
    }
    _ask(ScanQuestion::ruleConfirmation);
    _display.confirmZoneRule(scan, *ticket, index);
}

// A refusal restores -1, no rule chosen, so the next tap on the stamp button looks at the offered
// rules again: onTapStampButton tests for a negative value.
void ScanSession::onZoneRuleConfirmationClosed(ScanId scan, bool accepted) {
    if (!_isCurrent(scan)) {
        return;
    }
    if (!accepted) {
        _state.zoneRuleChosen = -1;
    }
    _show();
}

void ScanSession::onAcceptZoneRuleChoiceButton(ScanId scan) {
    if (!_isCurrent(scan) || !_state.currentTicket) {
        return;
    }
    _state.currentTicket->status = TicketStatus::valid;
    if (_state.isBlockingSurveyActive()) {
        log::i("ScanTicketsScreen - Clearing blocking survey state before stamping");
        // Survey, held barcode and phase are reset together, so that no phase says the entry is
        // held once its survey is gone.
        _state.blockingSurvey.reset();
        _state.heldBarcode.clear();
        _state.phase = scan_phase::Decided{};
    }
    const auto& option = _state.surveyOptionChosen;
    const std::int64_t type = option ? BarcodeAuditType::markedManual : BarcodeAuditType::markedWithForce;
    log::i("ScanTicketsScreen - Stamping with audit type: " + std::to_string(type) +
           ", survey response: " + (option ? option->value.value_or("") : std::string("null")));
    _stampTicketWithSurveyAnalysis(type);
}

// A cancelled choice is recorded too, as noValidRules. The rule, the survey answer and the status
// are changed before _stampTicket, which takes them from _state at the call; done afterwards, the
// stamp would carry the dropped choice.
void ScanSession::onCancelZoneRuleChoiceButton(ScanId scan) {
    if (!_isCurrent(scan)) {
        return;
    }
    _state.zoneRuleChosen = -1;
    if (_state.currentTicket) {
        _state.currentTicket->status = TicketStatus::refused;
    }
    if (_state.surveyOptionChosen) {
        log::i("ScanTicketsScreen - Cancelling rule selection after survey, clearing survey response");
        _state.surveyOptionChosen = nullptr;
    }
    auto writing = _stampTicket(BarcodeAuditType::noValidRules);
}

// Checks the scan, the ticket and the user's role, then offers the stamps that can be marked down.
// Nothing is written until onMarkDownAccepted. While a blocking survey waits, the request is
// ignored.
QCoro::Task<> ScanSession::onTapMarkDown(ScanId scan) {
    QPointer<ScanSession> self(this);
    // The mark-down is of the ticket the details showed: another one on display since gets none of it.
    if (!_isCurrent(scan)) {
        log::w("ScanTicketsScreen - mark down refused : the ticket it was asked for is no longer on display");
        co_return;
    }
    if (!_state.currentTicket || _state.isBlockingSurveyActive()) {
        co_return;
    }
    // The role is checked where the mark-down runs, not only by the button's presence.
    auto users = _services.users;
    auto reading = users->findOne("");
    const auto user = co_await reading;
    // Reading the user suspends, so the session, the scan and the ticket are checked again before
    // _state is used.
    if (!self || !_isCurrent(scan) || !_state.currentTicket) {
        co_return;
    }
    if (!user || !user->isMarkDownRoleAllowed()) {
        log::w("ScanTicketsScreen - mark down refused : the user has no mark down role");
        co_return;
    }
    auto candidates = _services.scanTicketManager->getMarkableDownBarcodeAuditList(*_state.currentTicket);
    // One candidate goes straight to the confirmation, two or more are listed first, and none ends
    // without a question.
    if (candidates.size() == 1) {
        _ask(ScanQuestion::markDownConfirmation);
        _display.confirmMarkDown(scan, candidates.front());
    } else if (!candidates.empty()) {
        _ask(ScanQuestion::markDownChoice);
        _display.askMarkDown(scan, *_state.currentTicket, std::move(candidates));
    }
}

void ScanSession::onSelectMarkDownChoice(ScanId scan, BarcodeAuditPtr stamp) {
    if (!_isCurrent(scan)) {
        return;
    }
    _ask(ScanQuestion::markDownConfirmation);
    _display.confirmMarkDown(scan, std::move(stamp));
}

// Records the mark-down of the stamp the agent confirmed. That stamp travels as linked, both into
// ScanStamp::batch and into applyToTicket.
void ScanSession::onMarkDownAccepted(ScanId scan, BarcodeAuditPtr stamp) {
    if (!_isCurrent(scan)) {
        return;
    }
    if (!_state.currentTicket) {
        log::e(
            "ScanTicketsScreen - _showConfirmCancelBarcodeAuditChoiceDialog error : _currentTicket are null");
        return;
    }
    _state.currentTicket->status = TicketStatus::markedDown;
    auto writing = _stampTicket(BarcodeAuditType::markedDown, std::move(stamp));
}

void ScanSession::onTapValidateOfflineEntry(ScanId scan) {
    if (!_isCurrent(scan)) {
        return;
    }
    const Ticket* ticket = _state.currentTicket ? &*_state.currentTicket : nullptr;
    if (!ScanStamp::canValidateOfflineEntry(ticket, _state.isOfflineEntryValidated)) {
        return;
    }
    // Set before the write: a second tap while it runs writes nothing.
    _state.isOfflineEntryValidated = true;
    _state.isOfflineEntryValidationShown = false;
    // Takes the session and the scan id as parameters and captures nothing: parameters are copied
    // into the coroutine frame, while captures would live in the lambda object, which is destroyed
    // when this method returns, perhaps with the write still running.
    auto validating = [](QPointer<ScanSession> session, ScanId scan) -> QCoro::Task<> {
        auto writing = session->_stampTicket(BarcodeAuditType::offlineAccepted);
        const bool written = co_await writing;
        if (!session || !session->_isCurrent(scan)) {
            co_return;
        }
        auto& state = session->_state;
        if (!written) {
            // Nothing was saved: the agent may validate again.
            state.isOfflineEntryValidated = false;
            state.isOfflineEntryValidationShown = true;
            session->_show();
            co_return;
        }
        // Runs after _stampTicket has set its own result, and replaces it: a saved validation
        // shows as valid.
        state.resultDisplayStampStatusResult = ResultDisplayStampStatus::valid;
        session->_show();
        session->_animateStamp(ResultDisplayStatus::valid);
    };
    auto running = validating(QPointer<ScanSession>(this), _state.scanId);
}

void ScanSession::resetManualCounter() {
    _services.settings->setScanManualCounter(0);
    _state.manualCounter = 0;
    _show();
}

} // namespace quorvel
