/*
 * Decides whether a ticket's entry may be written at once or has to wait for a survey answer, and
 * records the answers given. A decided stamp comes in through stampDecided: a refusal goes
 * straight to the writer, an entry first has its ticket's survey analysed and is then written or
 * held. A held entry ends when its answer releases it or when another ticket takes the screen and
 * it is dropped. The state sits in the shared ScanRoad and can change during a co_await, so code
 * that resumes checks that this object still exists and, before an entry is written or held, that
 * the same ticket is still shown.
 */
#include "core/application/scan/scan_survey_flow.h"

#include "core/application/scan/scan_decider.h"
#include "core/application/scan/scan_road.h"
#include "core/application/scan/scan_stamp.h"
#include "core/application/scan/scan_stamp_writer.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_history_loader.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"

#include <QPointer>

#include <utility>

namespace quorvel {

ScanSurveyFlow::ScanSurveyFlow(ScanRoad& road, ScanStampWriter& writer, const ScanDecider& decider)
    : _road(road), _writer(writer), _decider(decider),
      _surveyHistory(std::make_shared<SurveyHistoryLoader>(road.services().stamps, road.services().clock)) {}

ScanSurveyFlow::~ScanSurveyFlow() = default;

// A waiting survey is not enough: pendingLogEntry relies on this test before it dereferences the
// current ticket.
bool ScanSurveyFlow::isHighlighted() const {
    return _road.state().isBlockingSurveyActive() && _road.scan().currentTicket.has_value();
}

// Built afresh on each call and not stored, so its time is the moment of the call, not the moment
// the survey began to wait. Missing names or a missing survey title become empty strings.
std::optional<SurveyLogEntry> ScanSurveyFlow::pendingLogEntry() const {
    if (!isHighlighted()) {
        return std::nullopt;
    }
    SurveyLogEntry pending;
    if (const auto& holder = _road.scan().currentTicket->holder) {
        pending.firstName = holder->firstname.value_or("");
        pending.lastName = holder->lastname.value_or("");
    }
    const auto& blocking = _road.state().blockingSurvey;
    const SurveyPtr survey = blocking ? blocking->survey() : nullptr;
    pending.surveyName = survey ? survey->title.value_or("") : std::string();
    pending.isBlocking = true;
    pending.time = DateTime::now(*_road.services().clock);
    return pending;
}

// Replaces the list on display but leaves the zone's own list alone, which is how
// dropSurveyOfReplacedTicket can put the zone's surveys back later.
void ScanSurveyFlow::showSurveys(const SurveyZoneList& list) {
    _road.surveys().show(list);
    _road.show();
}

QCoro::Task<> ScanSurveyFlow::loadLog() {
    QPointer<ScanSurveyFlow> self(this);
    // This local copy of the shared pointer keeps the loader alive in the coroutine's frame, even
    // when the flow is destroyed during the load. The members may be touched again once `self` has
    // been checked.
    auto history = _surveyHistory;
    auto loading = history->load();
    auto entries = co_await loading;
    if (!self) {
        co_return;
    }
    _road.surveys().setLog(std::move(entries));
    _road.show();
}

void ScanSurveyFlow::stampWithSurveyCheck(std::int64_t type) {
    // The scan id is taken now, so the coroutine can later tell whether the display has moved on.
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is gone.
    auto stamping = _stampWithSurveyCheck(_road.scan().scanId, type);
}

void ScanSurveyFlow::stampDecided(const ScanStampDecision& decision) {
    if (!decision.needToStamp) {
        return;
    }
    // Tested before the kind of stamp, so while a survey waits even a refusal is not written here;
    // the road is told that the entry is held.
    if (_road.state().isBlockingSurveyActive()) {
        log::i("ScanTicketsScreen - Stamp blocked due to active blocking survey");
        _road.entryHeld();
        return;
    }
    const auto& ticket = _road.scan().currentTicket;
    // A refusal never waits for a survey.
    if (!ticket || ticket->status != TicketStatus::valid || !BarcodeAuditType::isEntry(decision.type)) {
        auto writing = _writer.stamp(decision.type);
    } else {
        stampWithSurveyCheck(decision.type);
    }
}

QCoro::Task<> ScanSurveyFlow::_stampWithSurveyCheck(ScanId scan, std::int64_t type) {
    QPointer<ScanSurveyFlow> self(this);
    // Without a ticket there is no survey to analyse, so the stamp is written as asked.
    if (!_road.scan().currentTicket) {
        auto writing = _writer.stamp(type);
        co_return;
    }
    // A copy, because the road's current ticket may be replaced during the wait below. Its id is
    // what the display is compared with afterwards.
    const Ticket ticket = *_road.scan().currentTicket;
    auto checking = _checkAndHandleBlockingSurvey(scan, ticket, _road.scan().barcode);
    const bool held = co_await checking;
    if (!self) {
        co_return;
    }
    // The entry is not lost here: the road keeps it with the survey, and
    // _handleBlockingSurveyResponse stamps it once a valid answer is given. The survey hold on the
    // display and the physical return setting concern the mobile layout with surveys enabled.
    if (held) {
        if (_road.isMobileLayout() && _road.services().settings->surveyOnMobileEnable()) {
            _road.display().surveyHold().holdForBlockingSurvey();
            _isSurveyPhysicalReturnEnabled = _road.services().settings->surveyPhysicalReturnEnable();
        }
        co_return;
    }
    // The entry asked for is this ticket's: another one on display meanwhile gets none of it.
    if (!_road.isCurrent(scan) || !_road.scan().currentTicket ||
        _road.scan().currentTicket->id != ticket.id) {
        // Example: the survey of ticket 12 is being read when ticket 15 is displayed. The ids
        // differ, so nothing is stamped, neither for 12 nor for 15.
        log::w("ScanTicketsScreen - the ticket " + ticket.id +
               " left the screen while its survey was read: no stamp");
        _road.show();
        co_return;
    }
    log::i("ScanTicketsScreen - No blocking survey, stamp ticket directly");
    auto writing = _writer.stamp(type);
}

// Returns true when the entry is now held by a survey on display. The ticket and the barcode are
// taken by value, since the road's own may change while the analysis runs.
QCoro::Task<bool> ScanSurveyFlow::_checkAndHandleBlockingSurvey(ScanId scan, Ticket ticket,
                                                                std::string barcode) {
    QPointer<ScanSurveyFlow> self(this);
    log::i("ScanTicketsScreen - Checking blocking survey for ticket: " + ticket.id);
    // Stays in place when the mobile layout has surveys switched off: no analysis runs, the result
    // is not blocking, and the caller stamps directly.
    auto result = SurveyAnalysisResult::none();
    if (!_road.isMobileLayout() || _road.services().settings->surveyOnMobileEnable()) {
        // Scans wait for the analysis as for a lookup: the entry must not land on the next ticket.
        _road.stamping(scan);
        auto manager = _road.services().surveyManager;
        auto analysing = manager->analyzeTicketSurvey(ticket);
        result = co_await analysing;
        if (!self) {
            co_return false;
        }
        // Ends the wait begun by stamping(scan). It comes before the tests below so that each way
        // out of them, held or not, has already ended that wait.
        _road.surveyRead(scan);
    }
    if (!result.isBlocking() || !result.survey()) {
        co_return false;
    }
    // False here does not lead to a stamp: the caller makes the same comparison right after and
    // gives up the entry. Without this test the survey of a ticket that has left would be put over
    // the next one.
    if (!_road.isCurrent(scan) || !_road.scan().currentTicket ||
        _road.scan().currentTicket->id != ticket.id) {
        co_return false;
    }
    const Survey& survey = *result.survey();
    log::i("ScanTicketsScreen - Blocking survey detected: " +
           survey.name.value_or(survey.title.value_or("")));
    // The survey is handed to the road before the decision is taken again, so that the decider and
    // stampDecided both find it waiting.
    _road.heldBySurvey(result, std::move(barcode));
    showSurveys({std::make_shared<SurveyZone>(
        SurveyManager::convertSurveyToSurveyZone(result.survey(), result.surveyMode().value_or("")))});
    log::i("ScanTicketsScreen - Displaying ticket with blocking survey");
    // Shown as decided again with the survey waiting; the stamp the decision asks for is held by it.
    ScanDecision again = _decider.decide(false);
    // Copied out first, because `again` is moved into the road on the next line.
    const ScanStampDecision held = again.stamp;
    _road.decidedAgain(std::move(again));
    _road.show();
    // Called with the survey already waiting, so it takes the held branch and does not start a
    // second survey check for the same ticket.
    stampDecided(held);
    co_return true;
}

// An empty display counts as a replacement too. With a survey waiting for ticket 12, showing 12
// again keeps it, while showing 15 or no ticket at all drops it.
void ScanSurveyFlow::dropSurveyOfReplacedTicket() {
    const auto& ticket = _road.scan().currentTicket;
    const auto& survey = _road.state().blockingSurvey;
    if (!survey || (ticket && ticket->id == survey->ticketId())) {
        return;
    }
    // A waiting survey belongs to its own ticket: another ticket on display ends it, answered by nobody, and
    // the entry it held is not recorded. The agent is told, or the holder would pass unrecorded.
    log::w("ScanTicketsScreen - Another ticket is displayed: the blocking survey of " + survey->ticketId() +
           " is dropped and its entry is not recorded");
    // `survey` refers to the road's own state, so it is not read after this call. The text
    // returned is kept for the warning at the end.
    const std::string held = _road.blockingSurveyDropped();
    _road.display().surveyHold().dropBlockingSurvey();
    showSurveys(_road.surveys().zoneSurveys());
    _road.display().showWarning(ScanWarning::heldEntryDropped, held);
}

void ScanSurveyFlow::onOptionTouch() {
    log::i("_onSurveyOptionTouch scan SCREEN");
    if (_road.state().isSearchTicket()) {
        log::i("ScanTicketsScreen - _onSurveyOptionTouch : Last scanned barcode ( " + _road.scan().barcode +
               " ) always in search -> Ignored !!!");
        return;
    }
    // The ticket area shows the instructions while the answer is held down.
    _road.choosingSurveyAnswer();
    _road.show();
}

// False means the caller has nothing to decide: the option was refused during a search, or it went
// to the waiting survey, which handles it in its own coroutine.
bool ScanSurveyFlow::onOptionSelected(const SurveyOption& option) {
    log::i(
        "ScanTicketsScreen - _onSurveyOptionSelected : Survey option selected: " + option.value.value_or("") +
        ", isBlocking: " + (_road.state().isBlockingSurveyActive() ? "true" : "false"));
    if (_road.state().isSearchTicket()) {
        _road.warnSearchPending("_onSurveyOptionSelected");
        return false;
    }
    if (_road.state().isBlockingSurveyActive()) {
        auto answering = _handleBlockingSurveyResponse(option);
        return false;
    }
    const auto& ticket = _road.scan().currentTicket;
    // Stays true in each branch but the last. False means that the answer goes with the ticket on
    // display instead of replacing it.
    bool alone = true;
    if (!ticket) {
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : Gratuité option selected for new action");
    } else if (_road.scan().isBlockingSurveyCompleted) {
        // This branch precedes the test of the action type, so after a completed blocking survey
        // even an option that is not CREATE is treated as an answer of its own.
        _road.completionTaken();
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : Gratuité option selected after blocking survey "
               "completion - creating new ticket");
    } else if (SurveyManager::getSurveyActionType(option) == SurveyActionType::create) {
        log::i(
            "ScanTicketsScreen - _onSurveyOptionSelected : CREATE action selected - creating new ticket from "
            "zone survey");
    } else if (const auto& seats = ticket->seats;
               !_road.surveys().shown().empty() && _road.surveys().shown().front() &&
               _road.surveys().shown().front()->survey && seats && !seats->empty() && seats->front() &&
               seats->front()->price && seats->front()->price->survey &&
               seats->front()->price->survey->id != _road.surveys().shown().front()->survey->id) {
        // The first seat's price survey is compared with the first survey shown. With price survey
        // 7 and survey 9 on the panel, the answer cannot belong to the ticket's price, so it
        // stands alone; with 7 on both sides, or with either one missing, the last branch applies.
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : Switching from price survey to zone survey - "
               "creating new ticket");
    } else {
        alone = false;
        log::i("ScanTicketsScreen - _onSurveyOptionSelected : CANCEL action selected while normal ticket "
               "displayed, maintaining context");
    }
    // No barcode was scanned for such an answer, so the current time in milliseconds, written as
    // text, is passed in its place.
    if (alone) {
        // An answer of its own: it takes the screen from the ticket shown.
        _road.takeAnswerAlone(
            std::to_string(DateTime::now(*_road.services().clock).millisecondsSinceEpoch()));
    }
    _road.answerChosen(option);
    return true;
}

QCoro::Task<> ScanSurveyFlow::_handleBlockingSurveyResponse(SurveyOption option) {
    log::i("ScanTicketsScreen - Handling blocking survey response: " + option.value.value_or(""));
    const auto& blocking = _road.state().blockingSurvey;
    const SurveyPtr survey = blocking ? blocking->survey() : nullptr;
    // An option that does not fit leaves before anything is released: the survey goes on waiting
    // and the entry stays held until a valid answer or another ticket comes.
    if (!survey || !SurveyManager::validateSurveyOption(*survey, option)) {
        log::e("ScanTicketsScreen - Invalid survey option for current survey");
        co_return;
    }
    // The answer is released: the entry it holds is stamped now.
    _road.released(option);
    _road.display().surveyHold().dropBlockingSurvey();
    if (SurveyManager::getSurveyActionType(option) == SurveyActionType::create) {
        auto creating = _handleCreateActionWithFlow(std::move(option));
        co_await creating;
        co_return;
    }
    log::i("ScanTicketsScreen - Handling CANCEL action with flow for survey option: " +
           option.value.value_or(""));
    if (_road.scan().currentTicket) {
        // The stamp is started before the survey state is cleared, as in the CREATE path. It is
        // not awaited, so the clearing does not wait for the write to finish.
        auto writing = _writer.stamp(BarcodeAuditType::markedManual);
    } else {
        log::w("ScanTicketsScreen - No ticket to process survey response");
    }
    _clearBlockingSurveyState();
}

// Writes two records: the held entry, through the same stamp as any manual one, and a separate
// survey answer that refers to the ticket.
QCoro::Task<> ScanSurveyFlow::_handleCreateActionWithFlow(SurveyOption option) {
    QPointer<ScanSurveyFlow> self(this);
    log::i("ScanTicketsScreen - Handling CREATE action with flow for survey option: " +
           option.value.value_or(""));
    if (!_road.scan().currentTicket) {
        log::w("ScanTicketsScreen - No ticket to process survey response");
        // Cleared even with nothing to stamp, so that an answered survey does not go on blocking
        // the screen.
        _clearBlockingSurveyState();
        co_return;
    }
    auto entry = _writer.stamp(BarcodeAuditType::markedManual);
    _clearBlockingSurveyState();
    // The answer of its own, besides the entry: same moment, the entry's id plus one.
    const DateTime now = DateTime::now(*_road.services().clock);
    // One clock reading serves the whole answer. If it gives 1000, the barcode is "1000", the id
    // "1001" and the time that same moment.
    const std::int64_t millis = now.millisecondsSinceEpoch();
    ScanStampContext context;
    context.device = _road.setup().device;
    context.barcode = std::to_string(millis);
    context.agent = _road.services().settings->agent();
    context.gate = _road.setup().gate;
    // Zone and option are given to the record as objects of its own, so a later change of the
    // road's setup does not reach an answer still being written.
    context.zone = std::make_shared<Zone>(_road.setup().zone);
    context.surveyOption = std::make_shared<SurveyOption>(std::move(option));
    context.now = now;
    BarcodeAudit answer = ScanStamp::build(context, BarcodeAuditType::surveyAnswer);
    answer.id = std::to_string(millis + 1);
    // A new ticket holding just the id, owner and holder: enough to tell whose answer it is
    // without storing the whole ticket again.
    answer.ticket = std::make_shared<Ticket>();
    const Ticket& shown = *_road.scan().currentTicket;
    answer.ticket->id = shown.id;
    answer.ticket->owner = shown.owner;
    answer.ticket->holder = shown.holder;
    // Copied before `answer` is moved into the writer, because the last log line still needs it.
    const std::string barcode = *answer.barcode;
    auto saving = _writer.write({std::move(answer)});
    const bool saved = co_await saving;
    if (!self) {
        co_return;
    }
    // The log is read again once the answer is stored; after a failed write it would show nothing
    // new. The result of the entry's own stamp is not looked at here.
    if (saved) {
        auto reloading = loadLog();
        co_await reloading;
    }
    log::i("ScanTicketsScreen - _handleCreateActionWithFlow - createModeSurveyBarcodeAudit: " + barcode);
}

void ScanSurveyFlow::_clearBlockingSurveyState() {
    // The road picks the list to show next and hands it to this callback, so the panel change goes
    // through showSurveys and is redrawn.
    _road.blockingSurveyCompleted([this](const SurveyZoneList& list) { showSurveys(list); });
}

} // namespace quorvel
