// The scan session's survey flows: an entry held until its blocking survey is answered, answers recorded
// alone, and the survey log.
#include "core/application/service/scan_session.h"

#include "core/application/service/scan_stamp.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_history_loader.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"

#include <QPointer>

#include <utility>

namespace quorvel {

bool ScanSession::isSurveyHighlighted() const {
    return _state.isBlockingSurveyActive() && _state.currentTicket.has_value();
}

// Builds the log line of the entry still waiting for its answer from _state alone; nothing is
// saved. Without both a waiting survey and a ticket there is no line, and missing names or titles
// become empty strings. The time is that of the call, not of the scan.
std::optional<SurveyLogEntry> ScanSession::pendingSurveyLogEntry() const {
    if (!isSurveyHighlighted()) {
        return std::nullopt;
    }
    SurveyLogEntry pending;
    if (const auto& holder = _state.currentTicket->holder) {
        pending.firstName = holder->firstname.value_or("");
        pending.lastName = holder->lastname.value_or("");
    }
    const SurveyPtr survey = _state.blockingSurvey ? _state.blockingSurvey->survey() : nullptr;
    pending.surveyName = survey ? survey->title.value_or("") : std::string();
    pending.isBlocking = true;
    pending.time = DateTime::now(*_services.clock);
    return pending;
}

void ScanSession::_displaySurveys(const SurveyZoneList& list) {
    _surveys.show(list);
    _show();
}

// Replaces the log once the entries are read. A caller may leave it running without awaiting,
// because the session is tested before it is used again and the method redraws by itself.
QCoro::Task<> ScanSession::_loadSurveyHistoryFromDatabase() {
    QPointer<ScanSession> self(this);
    auto history = _surveyHistory;
    auto loading = history->load();
    auto entries = co_await loading;
    if (!self) {
        co_return;
    }
    _surveys.setLog(std::move(entries));
    _show();
}

void ScanSession::_stampTicketWithSurveyAnalysis(std::int64_t type) {
    auto stamping = _stampWithSurveyCheck(_state.scanId, type);
}

// Stamps the ticket unless a blocking survey holds the entry. With no ticket there is no survey to
// look for, so the stamp is written at once.
QCoro::Task<> ScanSession::_stampWithSurveyCheck(ScanId scan, std::int64_t type) {
    QPointer<ScanSession> self(this);
    if (!_state.currentTicket) {
        auto writing = _stampTicket(type);
        co_return;
    }
    // A copy, since the ticket in _state can be replaced during the check; its id is then compared
    // with the one on display.
    const Ticket ticket = *_state.currentTicket;
    auto checking = _checkAndHandleBlockingSurvey(scan, ticket, _state.barcode, type);
    const bool held = co_await checking;
    if (!self) {
        co_return;
    }
    if (held) {
        if (_isMobileLayout && _services.settings->surveyOnMobileEnable()) {
            _display.holdForBlockingSurvey();
            _isSurveyPhysicalReturnEnabled = _services.settings->surveyPhysicalReturnEnable();
        }
        co_return;
    }
    // The entry asked for is this ticket's: another one on display meanwhile gets none of it.
    if (!_isCurrent(scan) || !_state.currentTicket || _state.currentTicket->id != ticket.id) {
        log::w("ScanTicketsScreen - the ticket " + ticket.id +
               " left the screen while its survey was read: no stamp");
        // Redrawn although nothing is stamped: _endSurveyRead may have moved the phase out of
        // Stamping without showing it.
        _show();
        co_return;
    }
    log::i("ScanTicketsScreen - No blocking survey, stamp ticket directly");
    auto writing = _stampTicket(type);
}

// Returns true when a blocking survey now holds the entry and the screen has been updated for it.
// False covers both no blocking survey and a ticket that has left the screen, so the caller must
// compare the ticket again before stamping. The arguments are copies because the method suspends
// during the analysis.
QCoro::Task<bool> ScanSession::_checkAndHandleBlockingSurvey(ScanId scan, Ticket ticket, std::string barcode,
                                                             std::int64_t type) {
    QPointer<ScanSession> self(this);
    log::i("ScanTicketsScreen - Checking blocking survey for ticket: " + ticket.id);
    auto result = SurveyAnalysisResult::none();
    // On the mobile layout with surveys switched off the analysis is skipped; result stays none()
    // and the entry is not held.
    if (!_isMobileLayout || _services.settings->surveyOnMobileEnable()) {
        // Scans wait for the analysis as for a lookup: the entry must not land on the next ticket.
        if (_isCurrent(scan)) {
            _state.phase = scan_phase::Stamping{type};
        }
        auto manager = _services.surveyManager;
        auto analysing = manager->analyzeTicketSurvey(ticket);
        result = co_await analysing;
        if (!self) {
            co_return false;
        }
        // Ends the wait whatever the analysis found; otherwise an entry without a blocking survey
        // would still be in the Stamping phase when its stamp is written.
        _endSurveyRead(scan);
    }
    if (!result.isBlocking() || !result.survey()) {
        co_return false;
    }
    if (!_isCurrent(scan) || !_state.currentTicket || _state.currentTicket->id != ticket.id) {
        co_return false;
    }
    const Survey& survey = *result.survey();
    log::i("ScanTicketsScreen - Blocking survey detected: " +
           survey.name.value_or(survey.title.value_or("")));
    _state.blockingSurvey = result;
    // Copied before barcode is moved from below. It is kept apart from _state.barcode so that
    // _dropSurveyOfReplacedTicket can still name the held entry when another scan has changed the
    // barcode.
    _state.heldBarcode = barcode;
    _state.phase = scan_phase::HeldBySurvey{};
    _state.barcode = std::move(barcode);
    _state.isManualSearching = false;
    _displaySurveys({std::make_shared<SurveyZone>(
        SurveyManager::convertSurveyToSurveyZone(result.survey(), result.surveyMode().value_or("")))});
    log::i("ScanTicketsScreen - Displaying ticket with blocking survey");
    // Shown as decided again with the survey waiting; the stamp the decision asks for is held by it.
    const StampDecision held = _decideCurrentTicket(false);
    _show();
    _stampDecision(held);
    co_return true;
}

// Leaves Stamping only if this scan is still on display and still in that phase, so a late
// analysis cannot end a phase set by a newer scan or by another step.
void ScanSession::_endSurveyRead(ScanId scan) {
    if (_isCurrent(scan) && std::holds_alternative<scan_phase::Stamping>(_state.phase)) {
        _state.phase = scan_phase::Decided{};
    }
}

// With a survey raised for ticket A, A on display keeps it, while ticket B or no ticket at all
// drops it.
void ScanSession::_dropSurveyOfReplacedTicket() {
    const auto& ticket = _state.currentTicket;
    const auto& survey = _state.blockingSurvey;
    if (!survey || (ticket && ticket->id == survey->ticketId())) {
        return;
    }
    // A waiting survey belongs to its own ticket: another ticket on display ends it, answered by nobody, and
    // the entry it held is not recorded. The agent is told, or the holder would pass unrecorded.
    log::w("ScanTicketsScreen - Another ticket is displayed: the blocking survey of " + survey->ticketId() +
           " is dropped and its entry is not recorded");
    // Taken out of _state for the warning at the end. survey refers into _state, which is why its
    // ticket id is logged before the reset.
    const std::string held = std::exchange(_state.heldBarcode, {});
    _state.blockingSurvey.reset();
    _display.dropBlockingSurvey();
    _displaySurveys(_surveys.zoneSurveys());
    _display.showWarning(ScanWarning::heldEntryDropped, held);
}

void ScanSession::onSurveyOptionTouch() {
    log::i("_onSurveyOptionTouch scan SCREEN");
    if (_state.isSearchTicket()) {
        log::i("ScanTicketsScreen - _onSurveyOptionTouch : Last scanned barcode ( " + _state.barcode +
               " ) always in search -> Ignored !!!");
        return;
    }
    // The ticket area shows the instructions while the answer is held down.
    _state.phase = scan_phase::ChoosingSurveyAnswer{};
    _state.surveyOptionChosen = nullptr;
    _show();
}

// Sorts an answer three ways: refused during a ticket search, used to release the held entry when
// a blocking survey waits, otherwise recorded alone or attached to the ticket shown. The blocking
// case is tested before the ticket, so that a held entry is not replaced by a new scan.
void ScanSession::onSurveyOptionSelected(const SurveyOption& option) {
    log::i(
        "ScanTicketsScreen - _onSurveyOptionSelected : Survey option selected: " + option.value.value_or("") +
        ", isBlocking: " + (_state.isBlockingSurveyActive() ? "true" : "false"));
    if (_state.isSearchTicket()) {
        warnSearchPending("_onSurveyOptionSelected");
        return;
    }
    if (_state.isBlockingSurveyActive()) {
        auto answering = _handleBlockingSurveyResponse(option);
        return;
    }
    const auto& ticket = _state.currentTicket;
    // Stays true unless the last branch of the chain below is reached, where the answer belongs to
    // the ticket shown.
    bool alone = true;
    if (!ticket) {
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : Gratuité option selected for new action");
    } else if (_state.isBlockingSurveyCompleted) {
        // Works once: _clearBlockingSurveyState sets the flag, the next answer is recorded alone,
        // and later ones are judged by the tests below.
        _state.isBlockingSurveyCompleted = false;
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : Gratuité option selected after blocking survey "
               "completion - creating new ticket");
    } else if (SurveyManager::getSurveyActionType(option) == SurveyActionType::create) {
        log::i(
            "ScanTicketsScreen - _onSurveyOptionSelected : CREATE action selected - creating new ticket from "
            "zone survey");
    } else if (const auto& seats = ticket->seats;
               !_surveys.shown().empty() && _surveys.shown().front() && _surveys.shown().front()->survey &&
               seats && !seats->empty() && seats->front() && seats->front()->price &&
               seats->front()->price->survey &&
               seats->front()->price->survey->id != _surveys.shown().front()->survey->id) {
        // Reached when the first seat's price survey and the first survey shown both exist and
        // differ: ids 7 and 9 make the answer stand alone, 7 and 7 fall through to the last
        // branch.
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : Switching from price survey to zone survey - "
               "creating new ticket");
    } else {
        alone = false;
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : CANCEL action selected while normal ticket "
               "displayed, maintaining context");
    }
    if (alone) {
        // An answer of its own: it takes the screen from the ticket shown.
        _newScan(ScanOrigin::none);
        // An answer has no scanned code, so the current time in milliseconds serves as its
        // barcode.
        _state.barcode = std::to_string(DateTime::now(*_services.clock).millisecondsSinceEpoch());
    }
    _state.surveyOptionChosen = std::make_shared<SurveyOption>(option);
    _state.isManualSearching = false;
    SurveyManager::forceTicketStatusAfterSurvey(ticket ? &*_state.currentTicket : nullptr,
                                                *_services.scanTicketManager);
    _stampDecision(_displayCurrentTicket());
}

// Accepts the answer only if it is valid for the waiting survey; otherwise nothing changes and the
// survey keeps waiting. A create option records the entry and an answer of its own, other options
// the entry alone.
QCoro::Task<> ScanSession::_handleBlockingSurveyResponse(SurveyOption option) {
    log::i("ScanTicketsScreen - Handling blocking survey response: " + option.value.value_or(""));
    const SurveyPtr survey = _state.blockingSurvey ? _state.blockingSurvey->survey() : nullptr;
    if (!survey || !SurveyManager::validateSurveyOption(*survey, option)) {
        log::e("ScanTicketsScreen - Invalid survey option for current survey");
        co_return;
    }
    _state.surveyOptionChosen = std::make_shared<SurveyOption>(option);
    _state.isManualSearching = false;
    // The answer is released: the entry it holds is stamped now.
    _state.phase = scan_phase::HeldBySurvey{};
    _display.dropBlockingSurvey();
    if (SurveyManager::getSurveyActionType(option) == SurveyActionType::create) {
        auto creating = _handleCreateActionWithFlow(std::move(option));
        co_await creating;
        co_return;
    }
    log::i("ScanTicketsScreen - Handling CANCEL action with flow for survey option: " +
           option.value.value_or(""));
    if (_state.currentTicket) {
        // Not awaited, yet the clearing below does not disturb it: the task runs to its first
        // suspension at the call, and by then the stamp is built from _state.
        auto writing = _stampTicket(BarcodeAuditType::markedManual);
    } else {
        log::w("ScanTicketsScreen - No ticket to process survey response");
    }
    _clearBlockingSurveyState();
}

QCoro::Task<> ScanSession::_handleCreateActionWithFlow(SurveyOption option) {
    QPointer<ScanSession> self(this);
    log::i("ScanTicketsScreen - Handling CREATE action with flow for survey option: " +
           option.value.value_or(""));
    if (!_state.currentTicket) {
        log::w("ScanTicketsScreen - No ticket to process survey response");
        _clearBlockingSurveyState();
        co_return;
    }
    // The entry takes the answer from surveyOptionChosen. Its outcome is not looked at, so the
    // separate answer below is written even if the entry fails.
    auto entry = _stampTicket(BarcodeAuditType::markedManual);
    _clearBlockingSurveyState();
    // The answer of its own, besides the entry: same moment, the entry's id plus one.
    const DateTime now = DateTime::now(*_services.clock);
    const std::int64_t millis = now.millisecondsSinceEpoch();
    // The ticket and the zone rule are not filled in: the record gets a reduced ticket below, with
    // only id, owner and holder.
    ScanStampContext context;
    context.device = _device;
    context.barcode = std::to_string(millis);
    context.agent = _services.settings->agent();
    context.gate = _gate;
    context.zone = std::make_shared<Zone>(_zone);
    context.surveyOption = std::make_shared<SurveyOption>(std::move(option));
    context.now = now;
    BarcodeAudit answer = ScanStamp::build(context, BarcodeAuditType::surveyAnswer);
    // With the clock at 1700000000000, the barcode is 1700000000000 and the id 1700000000001.
    answer.id = std::to_string(millis + 1);
    answer.ticket = std::make_shared<Ticket>();
    answer.ticket->id = _state.currentTicket->id;
    answer.ticket->owner = _state.currentTicket->owner;
    answer.ticket->holder = _state.currentTicket->holder;
    const std::string barcode = *answer.barcode;
    auto saving = _writeStamps({std::move(answer)});
    const bool saved = co_await saving;
    if (!self) {
        co_return;
    }
    // The log is read again only if the answer was stored; on failure _writeStamps has already
    // warned the agent.
    if (saved) {
        auto reloading = _loadSurveyHistoryFromDatabase();
        co_await reloading;
    }
    log::i("ScanTicketsScreen - _handleCreateActionWithFlow - createModeSurveyBarcodeAudit: " + barcode);
}

// Ends the survey and brings back the zone's surveys through the callback. The phase moves on only
// from HeldBySurvey, so one set in the meantime stays. isBlockingSurveyCompleted makes the next
// answer given on a displayed ticket count as a new action.
void ScanSession::_clearBlockingSurveyState() {
    _state.blockingSurvey.reset();
    _state.heldBarcode.clear();
    if (std::holds_alternative<scan_phase::HeldBySurvey>(_state.phase)) {
        _state.phase = scan_phase::Decided{};
    }
    _state.isBlockingSurveyCompleted = true;
    SurveyManager::handlePostSurveyTransition(
        _state.currentTicket ? &*_state.currentTicket : nullptr, [] {},
        [this](const SurveyZoneList& list) { _displaySurveys(list); }, _surveys.zoneSurveys(),
        *_services.scanTicketManager);
}

} // namespace quorvel
