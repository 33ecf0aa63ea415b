/*
 * Moves the single ScanState through the life of a scan. A take step replaces the scan with a
 * clean one under the next id, and later steps set its phase, ticket, answer and stamp outcome.
 * Most steps change the state without painting it, so show() has to follow once a group of them is
 * complete. The blocking survey and its held barcode live beside the scan and stay through a new
 * one until a step drops them.
 */
#include "core/application/scan/scan_road.h"

#include "core/application/scan/scan_decider.h"
#include "core/application/scan/scan_stamp.h"
#include "core/application/scan/ticket_top_details.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/platform/log.h"

#include <utility>

namespace quorvel {

ScanSetup::ScanSetup() {
    zone.id = "0";
    zone.name = "";
    zone.active = true;
    zone.image = "image";
}

// The parameter is moved from before the body runs, so the body reads the settings through
// _services.
ScanRoad::ScanRoad(ScanSessionServices services, ScanSessionDisplay& display)
    : _services(std::move(services)), _display(display) {
    _state.manualCounter = _services.settings->scanManualCounter();
    // The screen starts with no hand choice.
    _keepHandChoice("");
}

// The last survey title is both input and result here, so each display hands its title to the
// next. It is settled before showState(), and stays as it was while no result panel or ticket is
// shown.
void ScanRoad::show() {
    if (_state.showsResultPanel() && _state.scan.currentTicket) {
        _state.topDetailsSurveyTitle =
            seatLinesSurveyTitle(*_state.scan.currentTicket, _services.settings->topDetailsSettings(),
                                 _state.topDetailsSurveyTitle);
    }
    _display.showState();
}

// Leaves the scan and its phase untouched. The barcode logged and shown is the one still waiting,
// not the one refused.
void ScanRoad::warnSearchPending(const std::string& from) {
    log::i("ScanTicketsScreen - " + from + " : Last scanned barcode ( " + _state.scan.barcode +
           " ) always in search -> Ignored !!!");
    _display.showWarning(ScanWarning::searchPending, _state.scan.barcode);
    // A refused scan is never silent: the warning's signal goes with the toast.
    hear(ScanCue::refused);
}

void ScanRoad::hear(ScanCue cue) {
    const ResultDisplayStatus verdict = heardVerdict(cue, _state.scan, *_services.scanTicketManager);
    // A refusal is no outcome of the scan on display, which keeps its own.
    const bool ofTheScan = cue != ScanCue::refused;
    if (ofTheScan) {
        _state.scan.heard = verdict;
    }
    // A refusal plays with an unknown stamp status, so the outcome of the ticket still on display
    // does not leak into its signal.
    _display.playSignal(verdict, ofTheScan ? _state.scan.resultDisplayStampStatusResult
                                           : ResultDisplayStampStatus::unknown);
}

void ScanRoad::setUp(ScanSetup setup) {
    _setup = std::move(setup);
}

void ScanRoad::becomeReady() {
    _state.ready = true;
}

void ScanRoad::setMobileLayout(bool mobile) {
    _isMobileLayout = mobile;
}

void ScanRoad::manualCounterRead() {
    _state.manualCounter = _services.settings->scanManualCounter();
}

void ScanRoad::manualCounterReset() {
    _services.settings->setScanManualCounter(0);
    _state.manualCounter = 0;
}

// The whole Scan is replaced, so its fields fall back to their defaults, and the id grows by one.
// After scan 4 comes 5: isCurrent(4) turns false, and a late lookupEnded(4) or surveyRead(4)
// changes nothing.
ScanId ScanRoad::_newScan(ScanOrigin origin) {
    Scan fresh;
    fresh.scanId = _state.scan.scanId + 1;
    fresh.origin = origin;
    fresh.isChosenByHand = isPickedByHand(origin);
    _state.scan = std::move(fresh);
    return _state.scan.scanId;
}

void ScanRoad::_keepHandChoice(const std::string& barcode) {
    // Only a change rewrites the settings' document, and its rewrite waits for the disk.
    if (_services.settings->manualBarcodeOverride() != barcode) {
        _services.settings->setManualBarcodeOverride(barcode);
    }
}

// The barcode is read after the old scan is replaced, so it must not be a reference into the scan
// on display.
ScanId ScanRoad::takeBarcode(ScanOrigin origin, const std::string& barcode) {
    _keepHandChoice("");
    const ScanId scan = _newScan(origin);
    _state.scan.barcode = barcode;
    _display.scanTaken();
    return scan;
}

ScanId ScanRoad::takePick(ScanOrigin origin, const std::string& barcode) {
    const ScanId scan = _newScan(origin);
    // The barcode is kept for the repeat filter of the next scan.
    _keepHandChoice(barcode);
    _state.scan.barcode = barcode;
    _display.scanTaken();
    return scan;
}

// Unlike the two takes above, this neither touches the stored hand choice nor calls scanTaken().
ScanId ScanRoad::takeAnswerAlone(const std::string& barcode) {
    const ScanId scan = _newScan(ScanOrigin::none);
    _state.scan.barcode = barcode;
    return scan;
}

ScanId ScanRoad::takeNothing() {
    return _newScan(ScanOrigin::none);
}

void ScanRoad::dropHandChoice() {
    _keepHandChoice("");
}

void ScanRoad::lookingUp() {
    _state.scan.phase = scan_phase::LookingUp{};
}

// The phase is checked as well as the id: if the scan has already moved on to Stamping,
// HeldBySurvey or LookupFailed, that phase is kept.
void ScanRoad::lookupEnded(ScanId scan) {
    if (isCurrent(scan) && std::holds_alternative<scan_phase::LookingUp>(_state.scan.phase)) {
        _state.scan.phase = scan_phase::Decided{};
    }
}

void ScanRoad::lookupFailed() {
    _state.scan.currentTicket.reset();
    _state.scan.phase = scan_phase::LookupFailed{_state.scan.barcode};
}

void ScanRoad::choosingAmongTickets(std::vector<Ticket> tickets, const std::string& barcode, bool online) {
    chosenByHand(barcode);
    _state.scan.phase = scan_phase::WaitingForChoice{std::move(tickets), online};
}

// An empty barcode undoes the choice, clearing both the stored value and the scan's flag.
void ScanRoad::chosenByHand(const std::string& barcode) {
    _keepHandChoice(barcode);
    _state.scan.isChosenByHand = !barcode.empty();
}

void ScanRoad::ticketFound(Ticket ticket) {
    _state.scan.currentTicket = std::move(ticket);
}

void ScanRoad::ticketFound(Ticket ticket, bool isOlderSubscription) {
    _state.scan.isOlderSubscription = isOlderSubscription;
    _state.scan.currentTicket = std::move(ticket);
}

// Clears what belonged to the ticket shown before; -1 stands for no rule chosen.
void ScanRoad::ticketChosen(Ticket ticket, bool isOlderSubscription) {
    ticketFound(std::move(ticket), isOlderSubscription);
    _state.scan.isManualSearching = false;
    _state.scan.surveyOptionChosen = nullptr;
    _state.scan.zoneRuleChosen = -1;
}

// The phase is set before the decision is applied, because applying it may already play signals.
// decidedAgain() differs only in leaving the phase alone.
void ScanRoad::decided(ScanDecision decision) {
    _state.scan.resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    _state.scan.phase = scan_phase::Decided{};
    _applyDecision(std::move(decision));
}

void ScanRoad::decidedAgain(ScanDecision decision) {
    _applyDecision(std::move(decision));
}

// An absent optional means "leave as it is", while a present one is written even when it holds
// false. The signals come last, since hear() judges the scan as it stands by then: timesHeard of 0
// is silent, 2 plays twice.
void ScanRoad::_applyDecision(ScanDecision decision) {
    Scan& scan = _state.scan;
    scan.resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    if (decision.ticket) {
        scan.currentTicket = std::move(*decision.ticket);
    }
    if (decision.offlineValidationShown) {
        scan.isOfflineEntryValidationShown = *decision.offlineValidationShown;
    }
    if (decision.offlineValidationReset) {
        scan.isOfflineEntryValidated = false;
    }
    if (decision.zoneRule) {
        scan.zoneRuleChosen = *decision.zoneRule;
    }
    if (decision.autoStamped) {
        scan.isAutoStamped = *decision.autoStamped;
    }
    for (int i = 0; i < decision.timesHeard; ++i) {
        hear(ScanCue::decided);
    }
}

void ScanRoad::stampStarted() {
    _keepHandChoice("");
    _state.scan.isChosenByHand = false;
}

void ScanRoad::stampFailed() {
    _state.scan.isAutoStamped = false;
}

void ScanRoad::answerStamped(std::int64_t type) {
    _state.scan.resultDisplayStampStatusResult = ScanStamp::outcomeOf(type);
}

// Needs a ticket on display, as currentTicket is dereferenced without a test. The rule chosen must
// still be set, because it is passed on with the batch.
void ScanRoad::ticketStamped(const std::vector<BarcodeAudit>& batch, const BarcodeAuditPtr& linked) {
    Scan& scan = _state.scan;
    scan.resultDisplayStampStatusResult =
        ScanStamp::applyToTicket(*scan.currentTicket, batch, scan.zoneRuleChosen, linked);
}

// The flag is cleared only when true is returned. After a stamp that is not valid it stays set, so
// a later valid one can still be told.
bool ScanRoad::olderSubscriptionToTell() {
    Scan& scan = _state.scan;
    if (!scan.isOlderSubscription || scan.resultDisplayStampStatusResult != ResultDisplayStampStatus::valid) {
        return false;
    }
    scan.isOlderSubscription = false;
    return true;
}

void ScanRoad::stamping(ScanId scan) {
    if (isCurrent(scan)) {
        _state.scan.phase = scan_phase::Stamping{};
    }
}

void ScanRoad::surveyRead(ScanId scan) {
    if (isCurrent(scan) && std::holds_alternative<scan_phase::Stamping>(_state.scan.phase)) {
        _state.scan.phase = scan_phase::Decided{};
    }
}

// The barcode is copied to heldBarcode before it is moved into the scan. The copy in the state is
// the one that survives a new scan, for blockingSurveyDropped() to return.
void ScanRoad::heldBySurvey(SurveyAnalysisResult survey, std::string barcode) {
    _state.blockingSurvey = std::move(survey);
    _state.heldBarcode = barcode;
    _state.scan.phase = scan_phase::HeldBySurvey{};
    _state.scan.barcode = std::move(barcode);
    _state.scan.isManualSearching = false;
}

void ScanRoad::entryHeld() {
    _state.scan.phase = scan_phase::HeldBySurvey{};
}

// Takes the barcode out and empties the field in one step, so a second call has none to give back.
std::string ScanRoad::blockingSurveyDropped() {
    std::string held = std::exchange(_state.heldBarcode, {});
    _state.blockingSurvey.reset();
    return held;
}

void ScanRoad::choosingSurveyAnswer() {
    _state.scan.phase = scan_phase::ChoosingSurveyAnswer{};
    _state.scan.surveyOptionChosen = nullptr;
}

// The option is copied, so the caller's object need not outlive the call. Without a ticket, as for
// an answer alone, a null pointer is passed on.
void ScanRoad::answerChosen(const SurveyOption& option) {
    Scan& scan = _state.scan;
    scan.surveyOptionChosen = std::make_shared<SurveyOption>(option);
    scan.isManualSearching = false;
    SurveyManager::forceTicketStatusAfterSurvey(scan.currentTicket ? &*scan.currentTicket : nullptr,
                                                *_services.scanTicketManager);
}

// Leaves ChoosingSurveyAnswer for HeldBySurvey, not Decided: blockingSurvey is still set here, and
// blockingSurveyCompleted() is what removes it and ends the hold.
void ScanRoad::released(const SurveyOption& option) {
    _state.scan.surveyOptionChosen = std::make_shared<SurveyOption>(option);
    _state.scan.isManualSearching = false;
    _state.scan.phase = scan_phase::HeldBySurvey{};
}

// The survey, the held barcode and the phase are settled before the transition is handled, so
// showSurveys finds no survey waiting if it runs. A phase other than HeldBySurvey is kept.
void ScanRoad::blockingSurveyCompleted(const std::function<void(const SurveyZoneList&)>& showSurveys) {
    _state.blockingSurvey.reset();
    _state.heldBarcode.clear();
    if (std::holds_alternative<scan_phase::HeldBySurvey>(_state.scan.phase)) {
        _state.scan.phase = scan_phase::Decided{};
    }
    _state.scan.isBlockingSurveyCompleted = true;
    SurveyManager::handlePostSurveyTransition(
        _state.scan.currentTicket ? &*_state.scan.currentTicket : nullptr, [] {}, showSurveys,
        _surveys.zoneSurveys(), *_services.scanTicketManager);
}

void ScanRoad::completionTaken() {
    _state.scan.isBlockingSurveyCompleted = false;
}

// Only opening the search drops the answer; closing it leaves the answer in place.
void ScanRoad::manualSearching(bool open) {
    _state.scan.isManualSearching = open;
    if (open) {
        _state.scan.surveyOptionChosen = nullptr;
    }
}

void ScanRoad::ruleChosen(std::int64_t index) {
    _state.scan.zoneRuleChosen = index;
}

void ScanRoad::ruleDropped() {
    _state.scan.zoneRuleChosen = -1;
}

void ScanRoad::answerDropped() {
    _state.scan.surveyOptionChosen = nullptr;
}

void ScanRoad::ticketStatusSet(std::int64_t status) {
    if (_state.scan.currentTicket) {
        _state.scan.currentTicket->status = status;
    }
}

// Sets Decided whatever the phase was, and does not mark the survey as completed, unlike
// blockingSurveyCompleted().
void ScanRoad::blockingSurveyCleared() {
    _state.blockingSurvey.reset();
    _state.heldBarcode.clear();
    _state.scan.phase = scan_phase::Decided{};
}

void ScanRoad::offlineValidating() {
    // Set before the write: a second tap while it runs writes nothing.
    _state.scan.isOfflineEntryValidated = true;
    _state.scan.isOfflineEntryValidationShown = false;
}

void ScanRoad::offlineValidationFailed() {
    // Nothing was saved: the agent may validate again.
    _state.scan.isOfflineEntryValidated = false;
    _state.scan.isOfflineEntryValidationShown = true;
}

// Records only the outcome; the validated flag was already set by offlineValidating().
void ScanRoad::offlineValidated() {
    _state.scan.resultDisplayStampStatusResult = ResultDisplayStampStatus::valid;
}

} // namespace quorvel
