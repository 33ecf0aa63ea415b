// The scan session's start and the road of one scan: from a barcode to a decision on display.
#include "core/application/service/scan_session.h"

#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_stamp.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_history_loader.h"
#include "core/application/service/survey_manager.h"
#include "core/application/service/ticket_details_reader.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"

#include <QPointer>

#include <algorithm>

namespace quorvel {

// The log lines of the road that begin "ScanTicketsScreen - " (and their few kin, "_onBarcodeRead scan
// SCREEN", "ScanTicketScreen - Barcode read on last 5s") are fixed wording that support and the end-to-end
// tests read: each is kept word for word, its spelling included.

ScanSession::ScanSession(Services services, ScanSessionDisplay& display, QObject* parent)
    : QObject(parent), _services(std::move(services)), _display(display) {
    // The loader is given the stamps repository and the clock at construction, so both services
    // must be set by the time a session is built.
    _surveyHistory = std::make_shared<SurveyHistoryLoader>(_services.stamps, _services.clock);
    _zone.id = "0";
    _zone.name = "";
    _zone.active = true;
    _zone.image = "image";
    // The repeat filter in _onBarcodeRead compares with this time, so it needs a value before the
    // first scan.
    _lastScanAt = DateTime::now(*_services.clock);
    _state.manualCounter = _services.settings->scanManualCounter();
    _externalCheckLevel = _services.settings->externalCheckLevel();
    // An override left in the settings would switch off the same-text half of the repeat filter,
    // which applies only while the override is empty.
    _services.settings->setManualBarcodeOverride("");
}

ScanSession::~ScanSession() = default;

// Reads device, zone, events, gate and user one after the other, then opens the session to scans.
// A read that throws skips those after it but keeps what came before: if the events fail, the
// device and zone stand while the gate and the mark-down right keep their earlier values.
QCoro::Task<> ScanSession::start() {
    // The coroutine can outlive the session. QPointer turns null when the QObject is destroyed, so
    // each wait is followed by a test of it before a member is touched; a new co_await here needs
    // the same test.
    QPointer<ScanSession> self(this);
    // A copy held by the coroutine's own frame: the shared pointers keep the repositories alive
    // for a read still running after the session is gone.
    auto services = _services;
    // The local reads first: a stamp needs the device, the zone and the gate.
    try {
        auto readingDevice = services.devices->getCurrentDevice();
        const Device device = co_await readingDevice;
        if (!self) {
            co_return;
        }
        _device = std::make_shared<Device>(device);
        auto readingZone = services.zones->findOne("");
        const auto zone = co_await readingZone;
        if (!self) {
            co_return;
        }
        // With no stored zone the placeholder from the constructor stays, and storedZone() goes on
        // answering with nothing.
        if (zone) {
            _zone = *zone;
            _zoneStored = true;
        }
        FindArgs everyEvent;
        everyEvent.limit = FindArgs::everyRow;
        auto readingEvents = services.events->find(std::move(everyEvent));
        auto events = co_await readingEvents;
        if (!self) {
            co_return;
        }
        _events = std::move(events);
        auto readingGate = services.gates->findOne("");
        const auto gate = co_await readingGate;
        if (!self) {
            co_return;
        }
        _gate = gate ? std::make_shared<Gate>(*gate) : nullptr;
        auto readingUser = services.users->findOne("");
        const auto user = co_await readingUser;
        if (!self) {
            co_return;
        }
        // With no user found, marking down is not allowed.
        _isMarkDownAllowed = user && user->isMarkDownRoleAllowed();
    } catch (const std::exception& error) {
        // Logging touches no member, so it may come before the test of self; the lines after the
        // catch do touch them, so the test is needed here as well.
        log::e("ScanTicketsScreen - the device, zone, events or gate could not be read", error.what());
        if (!self) {
            co_return;
        }
    }
    // Set even when a local read failed, because _onBarcodeRead refuses barcodes until it is true
    // and one failed read would otherwise block scanning for good.
    _state.ready = true;
    _surveys.setZoneSurveys(_zone.surveyZones.value_or(SurveyZoneList{}));
    _displaySurveys(_surveys.zoneSurveys());
    if (_gate) {
        _ask(ScanQuestion::gate);
        _display.confirmGate(_state.scanId, *_gate);
    }
    // Loaded last, after the session is ready and the gate question is asked, so neither of them
    // waits for the history.
    auto history = _loadSurveyHistoryFromDatabase();
    co_await history;
}

// Gives nothing rather than the placeholder zone, so a caller never takes the id "0" set by the
// constructor for a stored zone.
std::optional<Zone> ScanSession::storedZone() const {
    return _zoneStored ? std::optional<Zone>(_zone) : std::nullopt;
}

// Any one of the three is enough. This is wider than the test a barcode meets: _onBarcodeRead lets
// a scan through over an open question and makes it give way.
bool ScanSession::isBlocked() const {
    return _questions.isAnyOpen() || _state.isBlockingSurveyActive() || _state.isSearchTicket();
}

// Uses the same test by which a scan decides to close the top dialog, so a question that does not
// give way to a scan is not reported here.
bool ScanSession::isDialogShowing() const {
    return _questions.isGivingWayToAScan();
}

void ScanSession::setDialogShowing(bool showing) {
    _questions.setScreenDialogShowing(showing);
    _show();
}

// The question is registered under the current scan before the redraw, so the screen already finds
// it open when it reads the state. Callers then ask the display for the matching dialog.
void ScanSession::_ask(ScanQuestion question) {
    _questions.ask(question, _state.scanId);
    _show();
}

void ScanSession::onQuestionClosed(ScanId scan, ScanQuestion question) {
    _questions.close(scan, question);
    _show();
}

void ScanSession::askGatePassword() {
    _ask(ScanQuestion::gatePassword);
    _display.askGatePassword(_state.scanId);
}

// Replaces just the Scan part of the state; what the state holds beyond it outlives the scan. The
// id is one more than the last, so after scan 4 this returns 5, and work still running for 4 fails
// _isCurrent and leaves the display alone.
ScanId ScanSession::_newScan(ScanOrigin origin) {
    Scan fresh;
    fresh.scanId = _state.scanId + 1;
    fresh.origin = origin;
    fresh.isChosenByHand = isPickedByHand(origin);
    static_cast<Scan&>(_state) = std::move(fresh);
    return _state.scanId;
}

QCoro::Task<std::optional<Ticket>> ScanSession::ticketForDetails(Ticket given) const {
    return readTicketForDetails(_services.scanTicketManager, std::move(given));
}

QCoro::Task<std::optional<Ticket>> ScanSession::ticketForCard(Ticket given, bool isFullTicket,
                                                              GatePtr gate) const {
    return readTicketForCard(_services.scanTicketManager, std::move(given), isFullTicket, std::move(gate));
}

bool ScanSession::isZoneRuleChoiceEnabled() const {
    return _services.scanTicketManager->isZoneRuleChoiceEnabled();
}

QCoro::Task<std::vector<DetailsGate>> ScanSession::gatesForDetails(Ticket ticket) const {
    return readGatesForDetails(_services.localGates, std::move(ticket));
}

// Builds what the screen shows from the state, the settings and the current time. Although const,
// it carries one value from call to call: the survey title it gets back is kept and handed in as
// the last title next time.
ScanDisplay ScanSession::scanDisplay() const {
    ScanDisplayContext context;
    context.device = _device;
    context.markDownRoleAllowed = _isMarkDownAllowed;
    context.expiryAlertDays = _services.settings->delayBeforeExpirationDateAlert();
    context.topDetails = _services.settings->topDetailsSettings();
    context.lastSurveyTitle = _topDetailsSurveyTitle;
    context.now = DateTime::now(*_services.clock);
    ScanDisplay display = makeScanDisplay(_state, context, *_services.scanTicketManager);
    _topDetailsSurveyTitle = display.panel.lastSurveyTitle;
    return display;
}

void ScanSession::_show() {
    _display.showState();
}

void ScanSession::_animateStamp(ResultDisplayStatus verdict) {
    _display.playSignal(verdict, _state.resultDisplayStampStatusResult);
}

void ScanSession::warnSearchPending(const std::string& from) {
    log::i("ScanTicketsScreen - " + from + " : Last scanned barcode ( " + _state.barcode +
           " ) always in search -> Ignored !!!");
    // The barcode named is the one kept in the state, not the one just refused, which this method
    // never receives.
    _display.showWarning(ScanWarning::searchPending, _state.barcode);
    // A refused scan is never silent: the warning's signal goes with the toast.
    _display.playSignal(ResultDisplayStatus::warning, ResultDisplayStampStatus::unknown);
}

// Entry point for each kind of scan. Text from the keyboard or a reader goes through the repeat
// filter and a lookup; a picked ticket is already known and skips both. A pick without a ticket is
// dropped without a warning.
void ScanSession::scan(ScanRequest request) {
    switch (request.origin) {
    case ScanOrigin::typed:
    case ScanOrigin::reader:
        _onBarcodeRead(request.origin, request.barcode);
        return;
    case ScanOrigin::searchPick:
    case ScanOrigin::card:
        if (request.ticket) {
            // A QCoro task starts running at the call and goes on after its handle is dropped, so
            // this does not wait for the pick. The request is moved into the coroutine, which owns
            // it from here.
            auto picking = _onTicketPicked(std::move(request));
        }
        return;
    case ScanOrigin::none:
        return;
    }
}

// Filters a barcode before it becomes a scan: line ends are removed, then it is refused while a
// lookup waits, then dropped as a repeat. Only a barcode that passes all of this clears the hand
// choice, closes a dialog and starts a lookup.
void ScanSession::_onBarcodeRead(ScanOrigin origin, const std::string& given) {
    std::string text = given;
    // Removes carriage returns and line feeds wherever they stand, so "12\r\n" becomes "12". Input
    // made of line ends alone ends up empty and is dropped without a signal.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    if (text.empty()) {
        return;
    }
    const DateTime now = DateTime::now(*_services.clock);
    // Read before _clearManualBarcode below empties it, since the repeat filter depends on its
    // value.
    const std::string manual = _services.settings->manualBarcodeOverride();
    log::i("ScanTicketsScreen - On Barcode Read : " + text + ", lastScan : " + _lastScanAt.toIso8601String() +
           ", now : " + now.toIso8601String() + ", manualBarcode=" + manual);
    // Tested ahead of the repeat filter, so the same barcode read again during its own lookup
    // gives a warning instead of being dropped silently. The time of the last scan is left as it
    // was.
    if (_state.isSearchTicket() || !_state.ready) {
        warnSearchPending();
        return;
    }
    // Compared as it was kept: a long text is kept cut.
    const std::string cut = CurrentDeviceManager::shortened(text);
    // The limit is inclusive: a barcode arriving exactly repeatWindow after the last scan still
    // counts as within it.
    const bool withinWindow = !_lastScanAt.add(repeatWindow).isBefore(now);
    // While the gate password is asked, any barcode within the window is dropped, whatever its
    // text. Otherwise only the same text is, and only with no hand choice in force. A dropped read
    // does not restart the window: with five seconds, a repeat at three seconds is ignored and one
    // at six goes through.
    if (withinWindow &&
        (_questions.isAsked(ScanQuestion::gatePassword) || (manual.empty() && cut == _lastScanText))) {
        log::w("ScanTicketScreen - Barcode read on last 5s : " + cut + " - Ignored");
        return;
    }
    // A barcode typed or read is no hand choice, whatever was chosen by hand before it.
    _clearManualBarcode();
    // A scan answers no question: an open choice or confirmation gives way (the gate's password stays).
    if (_questions.isGivingWayToAScan()) {
        _questions.giveWayToAScan();
        _display.closeTopDialog();
    }
    // Kept for accepted scans alone, and in its shortened form, which is what the next barcode is
    // compared with.
    _lastScanText = cut;
    _lastScanAt = now;
    log::i("_onBarcodeRead scan SCREEN : " + _lastScanText);
    auto lookup = _onSearchBarcodeRead(origin, _lastScanText);
}

// Runs one lookup from start to settled phase. It catches what _lookUp throws, so a failure ends
// as a warning on screen and the phase does not stay at LookingUp.
QCoro::Task<> ScanSession::_onSearchBarcodeRead(ScanOrigin origin, std::string text) {
    QPointer<ScanSession> self(this);
    if (_state.isSearchTicket()) {
        warnSearchPending();
        co_return;
    }
    // Must come before the barcode and phase are set, because it overwrites the Scan part of the
    // state. The id is kept to tell, after the waits, whether this scan still holds the screen.
    const ScanId scan = _newScan(origin);
    log::i("ScanTicketsScreen - On Search Barcode Read : " + text +
           ", isManualBarcode=" + (_state.isChosenByHand ? "true" : "false"));
    _state.barcode = CurrentDeviceManager::shortened(text);
    _lastScanAt = DateTime::now(*_services.clock);
    _state.phase = scan_phase::LookingUp{_state.barcode};
    _show();
    bool decided = true;
    try {
        auto lookingUp = _lookUp(scan, text);
        co_await lookingUp;
    } catch (const std::exception& error) {
        decided = false;
        // Nothing is written for a lookup that failed; the next scan must not be refused for it.
        log::e("ScanTicketsScreen - lookup of " + text + " failed", error.what());
    }
    if (!self) {
        co_return;
    }
    // onClearSearch can take the screen during the wait. If this was scan 7 and the state is now
    // at 8, the failure of 7 must not wipe or warn over 8.
    if (!decided && _isCurrent(scan)) {
        // The agent sees that nothing was decided, in place of the verdict, and hears it.
        _state.currentTicket.reset();
        _dropSurveyOfReplacedTicket();
        _state.phase = scan_phase::LookupFailed{_state.barcode};
        _display.showWarning(ScanWarning::lookupFailed, text);
        _animateStamp(ResultDisplayStatus::warning);
    }
    // A lookup that is over leaves nothing under way; a survey read before the entry of the ticket shown
    // keeps the phase Stamping, and scans wait for it too.
    if (_isCurrent(scan) && std::holds_alternative<scan_phase::LookingUp>(_state.phase)) {
        _state.phase = scan_phase::Decided{};
    }
    _show();
    // Written once the decision is on screen and any stamp it makes is on disk: what a watcher outside the
    // process (the end-to-end tests) waits for. A ticket still to be chosen is no decision yet.
    if (decided && _isCurrent(scan) && _state.currentTicket) {
        // The text is captured by value because the callback may run after this coroutine and its
        // locals have ended.
        _display.afterShown([text] { log::i("ScanTicketsScreen - decision shown for " + text); });
    }
}

// Tries the sources in order: the external check for barcodes that need it, then local tickets,
// then the online service, then a placeholder. One ticket is decided at once; several lead to a
// choice, unless online ones all belong to one subscription.
QCoro::Task<> ScanSession::_lookUp(ScanId scan, std::string text) {
    QPointer<ScanSession> self(this);
    auto manager = _services.scanTicketManager;
    // Tests self first, since _isCurrent reads a member of the session. It is called after each
    // wait below that is followed by a change to the state.
    auto gone = [&] { return !self || !_isCurrent(scan); };
    if (manager->isBarcodeNeedToVerifyExternally(text)) {
        auto external = _stampExternal(scan, text, _services.settings->automaticStamp());
        co_await external;
        co_return;
    }
    auto local = manager->getTicketsFromBarcode(text);
    auto tickets = co_await local;
    if (gone()) {
        co_return;
    }
    if (tickets.size() == 1) {
        auto resolving = manager->resolveLocalSubscriptionForControl(tickets.front());
        Ticket resolved = co_await resolving;
        if (gone()) {
            co_return;
        }
        // The manager may return another ticket than the one found. If "A" was found and "B" comes
        // back, the flag is set. The ids are compared before the next line moves the resolved
        // ticket away.
        _state.isOlderSubscription = resolved.id != tickets.front().id;
        _state.currentTicket = std::move(resolved);
        _stampDecision(_displayCurrentTicket());
        co_return;
    }
    if (tickets.size() > 1) {
        _showTicketChoiceDialog(std::move(tickets), text, false);
        co_return;
    }
    std::vector<Ticket> candidates;
    // With the check level below 1 or in degraded mode nothing is asked online, the candidates
    // stay empty and the barcode falls through to the placeholder.
    if (_externalCheckLevel >= 1 && !_services.connection->isDegradedMode()) {
        auto online = manager->getTicketWithApiFromBarcode(text, _events, _zone);
        candidates = co_await online;
        if (gone()) {
            co_return;
        }
    }
    if (candidates.empty()) {
        // A barcode found nowhere still gets a ticket, so it goes through the same decision and
        // stamp steps as one that was found.
        _state.currentTicket = ScanStamp::placeholderTicket(text);
        _stampDecision(_displayCurrentTicket());
        co_return;
    }
    if (candidates.size() == 1) {
        _state.currentTicket = std::move(candidates.front());
        _stampDecision(_displayCurrentTicket());
        _recordExternalScanSessionIfNeeded(text);
        co_return;
    }
    // Looks for the candidate that carries the scanned barcode, as the one read or among its own
    // barcodes, skipping null entries. If none does, the first candidate stays the reference.
    const Ticket* reference = &candidates.front();
    for (const auto& candidate : candidates) {
        const bool read = candidate.barcodeRead && candidate.barcodeRead->value == text;
        const bool holds =
            candidate.barcodes && std::any_of(candidate.barcodes->begin(), candidate.barcodes->end(),
                                              [&](const auto& b) { return b && b->value == text; });
        if (read || holds) {
            reference = &candidate;
            break;
        }
    }
    const std::string number = reference->subNumber.value_or("");
    // Numbers "S1" and "S1" count as one subscription; "S1" and a missing one do not, and the
    // agent chooses. A missing number is treated as empty, and an empty reference number never
    // matches, so unnumbered tickets are not merged.
    const bool oneSubscription =
        !number.empty() && std::all_of(candidates.begin(), candidates.end(),
                                       [&](const Ticket& t) { return t.subNumber.value_or("") == number; });
    if (oneSubscription) {
        Ticket winner = manager->selectSoonestValidSubscription(*reference, candidates);
        _state.isOlderSubscription = winner.id != reference->id;
        _state.currentTicket = std::move(winner);
        _stampDecision(_displayCurrentTicket());
        _recordExternalScanSessionIfNeeded(text);
        co_return;
    }
    _showTicketChoiceDialog(std::move(candidates), text, true);
}

// Asks the external check and decides on its first ticket. With record set, the request goes out
// as "scan_live" and the decision is forced to count as stamped; without it, as "check". An empty
// answer becomes a placeholder ticket. Exceptions travel up to _onSearchBarcodeRead.
QCoro::Task<> ScanSession::_stampExternal(ScanId scan, std::string text, bool record) {
    QPointer<ScanSession> self(this);
    if (_isCurrent(scan)) {
        _state.phase = scan_phase::LookingUp{text};
    }
    _show();
    auto manager = _services.scanTicketManager;
    auto checking =
        manager->verifyExternally(_services.settings->agent(), text, _device ? _device->id : std::string(),
                                  record ? "scan_live" : "check", _zone.id);
    auto tickets = co_await checking;
    if (!self) {
        co_return;
    }
    if (_isCurrent(scan)) {
        if (!tickets.empty()) {
            Ticket ticket = std::move(tickets.front());
            // Missing pass counts become 0, so later code finds a number in both.
            ticket.passRemaining = ticket.passRemaining.value_or(0);
            ticket.passCount = ticket.passCount.value_or(0);
            _state.currentTicket = std::move(ticket);
            _stampDecision(_displayCurrentTicket(record));
            _recordExternalScanSessionIfNeeded(text);
        } else {
            _state.currentTicket = ScanStamp::placeholderTicket(text);
            _stampDecision(_displayCurrentTicket());
        }
    }
    _show();
}

// Call it after _displayCurrentTicket: the zone rule it sends is the one that decision writes to
// the state. Tickets not marked as external are ignored.
void ScanSession::_recordExternalScanSessionIfNeeded(const std::string& text) {
    if (_state.currentTicket && _state.currentTicket->isScanExternal == true) {
        _services.scanTicketManager->recordExternalScanSession(text, *_state.currentTicket, _zone.id,
                                                               _state.zoneRuleChosen);
    }
}

// Resets what belonged to the ticket before, decides and redraws, but writes no stamp. The caller
// passes the result to _stampDecision, which may still change the phase from Decided to
// HeldBySurvey.
ScanSession::StampDecision ScanSession::_displayCurrentTicket(bool forceStamp) {
    _state.resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    _dropSurveyOfReplacedTicket();
    _state.phase = scan_phase::Decided{};
    const StampDecision decision = _decideCurrentTicket(forceStamp);
    _show();
    return decision;
}

// Works out whether to stamp and with which type. A chosen survey answer comes first, then a
// missing ticket, an unknown one and a known one. The external rule after these branches can still
// cancel the stamp.
ScanSession::StampDecision ScanSession::_decideCurrentTicket(bool forceStamp) {
    _state.resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    auto& ticket = _state.currentTicket;
    bool needToStamp = false;
    std::int64_t type = BarcodeAuditType::unknown;
    // The verdict the signal plays; the display decides its own from the state.
    ResultDisplayStatus verdict = ResultDisplayStatus::notValid;
    const bool external = ticket && ticket->isScanExternal == true;
    if (_state.surveyOptionChosen) {
        needToStamp = true;
        type = ticket ? BarcodeAuditType::markedManual : BarcodeAuditType::surveyAnswer;
        if (ticket) {
            verdict = SurveyManager::getTicketDisplayStatus(&*ticket, _state.surveyOptionChosen.get(),
                                                            *_services.scanTicketManager);
        }
    } else if (!ticket) {
        log::e("ScanTicketsScreen - _displayCurrentTicket error : _currentTicket and surveyOption are null");
    } else if (ticket->status == TicketStatus::unknown) {
        verdict = ResultDisplayStatus::notValid;
        // The external check answered for the server: its unknown barcode is not this device's to stamp.
        needToStamp = !external;
        if (_services.connection->isDegradedMode()) {
            type = BarcodeAuditType::unknownOffline;
            _state.isOfflineEntryValidationShown =
                !external && _services.settings->offlineEntryValidationEnable();
            _state.isOfflineEntryValidated = false;
        } else {
            type = BarcodeAuditType::unknown;
            _state.isOfflineEntryValidationShown = false;
        }
    } else {
        const auto decision =
            _services.scanTicketManager->statusChecker(*ticket, _gate.get(), 0, _state.zoneRuleChosen, false);
        // The rule the checker settled on is kept for later steps, with -1 for none. The next
        // check receives it back as its input.
        _state.zoneRuleChosen = decision.idxZoneRule.value_or(-1);
        needToStamp = decision.needToStamp;
        type = decision.auditType.value_or(0);
        verdict = _services.scanTicketManager->getResultDisplay(*ticket);
        // Needs all three: the setting, a valid verdict and a ticket not picked by hand. When they
        // hold, the stamp is made even if the checker did not ask for one.
        _state.isAutoStamped = _services.settings->automaticStamp() &&
                               verdict == ResultDisplayStatus::valid && !_state.isChosenByHand;
        if (_state.isAutoStamped) {
            needToStamp = true;
        }
        // Comes after the checker and the automatic stamp so that it overrides both: a ticket
        // picked by hand is shown without a stamp, and its warning verdict plays no signal here.
        if (_state.isChosenByHand) {
            needToStamp = false;
        } else if (verdict == ResultDisplayStatus::warning) {
            _animateStamp(ResultDisplayStatus::warning);
        }
    }
    if (external && !_state.surveyOptionChosen) {
        // The server recorded it, or was asked only to check it.
        needToStamp = false;
        // No local stamp follows for an external ticket, so the signal is played here. With
        // automatic stamping or forceStamp it plays for any verdict; otherwise a ticket with valid
        // status stays silent and any other is signalled.
        if (_services.settings->automaticStamp() || forceStamp) {
            _animateStamp(verdict);
            _state.isAutoStamped = true;
        } else {
            if (ticket->status != TicketStatus::valid) {
                _animateStamp(verdict);
            }
            _state.isAutoStamped = false;
        }
    }
    // An answer chosen with a ticket on display is the survey flow's to stamp.
    return {needToStamp && !(ticket && _state.surveyOptionChosen), type};
}

// Turns a decision into one of three outcomes: held by an active blocking survey with nothing
// written, stamped directly, or passed through the survey analysis first.
void ScanSession::_stampDecision(const StampDecision& decision) {
    if (!decision.needToStamp) {
        return;
    }
    if (_state.isBlockingSurveyActive()) {
        log::i("ScanTicketsScreen - Stamp blocked due to active blocking survey");
        _state.phase = scan_phase::HeldBySurvey{};
        return;
    }
    const auto& ticket = _state.currentTicket;
    // A refusal never waits for a survey.
    if (!ticket || ticket->status != TicketStatus::valid || !BarcodeAuditType::isEntry(decision.type)) {
        auto writing = _stampTicket(decision.type);
    } else {
        _stampTicketWithSurveyAnalysis(decision.type);
    }
}

// Keeps two records in step: the setting, which the repeat filter reads, and the flag, which stops
// the decision from stamping. An empty text clears both.
void ScanSession::_setManualBarcodeOverride(const std::string& text) {
    _services.settings->setManualBarcodeOverride(text);
    _state.isChosenByHand = !text.empty();
}

void ScanSession::_clearManualBarcode() {
    // Only a change rewrites the settings' document, and its rewrite waits for the disk.
    if (!_services.settings->manualBarcodeOverride().empty()) {
        _services.settings->setManualBarcodeOverride("");
    }
    _state.isChosenByHand = false;
}

void ScanSession::_showTicketChoiceDialog(std::vector<Ticket> tickets, const std::string& barcode,
                                          bool online) {
    _setManualBarcodeOverride(barcode);
    // The tickets are copied into the phase here because the call to the display below moves the
    // list away; the order of the two matters.
    _state.phase = scan_phase::WaitingForChoice{tickets, online};
    _animateStamp(ResultDisplayStatus::warning);
    _ask(ScanQuestion::ticketChoice);
    _display.askTicketChoice(_state.scanId, std::move(tickets), barcode, online);
}

void ScanSession::onSelectTicketChoiceButton(ScanId scan, const Ticket& chosen, const std::string& barcode) {
    // The dialog may answer after another scan has taken the screen, and its ticket must not
    // replace that scan's.
    if (!_isCurrent(scan)) {
        log::w("ScanTicketsScreen - a ticket chosen for a scan no longer on display is ignored");
        return;
    }
    if (!barcode.empty()) {
        _setManualBarcodeOverride(barcode);
    }
    // The lambda captures nothing and takes all it needs as parameters, which are copied into the
    // coroutine's frame. Captures would live in the lambda object, which is gone when this method
    // returns while the coroutine may still be waiting.
    auto resolve = [](QPointer<ScanSession> session, ScanId scan, Ticket ticket) -> QCoro::Task<> {
        const std::string chosenId = ticket.id;
        auto manager = session->_services.scanTicketManager;
        auto resolving = manager->resolveLocalSubscriptionForControl(std::move(ticket));
        Ticket resolved = co_await resolving;
        if (!session || !session->_isCurrent(scan)) {
            co_return;
        }
        auto& s = *session;
        s._state.isOlderSubscription = resolved.id != chosenId;
        s._state.currentTicket = std::move(resolved);
        s._state.isManualSearching = false;
        // Cleared before the decision: a leftover answer would send it down the survey branch, and
        // a leftover rule index would be handed to the checker for a different ticket.
        s._state.surveyOptionChosen = nullptr;
        s._state.zoneRuleChosen = -1;
        s._display.closeTopDialog();
        s._stampDecision(s._displayCurrentTicket());
        const auto& read = s._state.currentTicket->barcodeRead;
        s._recordExternalScanSessionIfNeeded(read && read->value ? *read->value : s._state.barcode);
    };
    auto running = resolve(QPointer<ScanSession>(this), scan, chosen);
}

// Opening the search drops a chosen survey answer, which would otherwise steer the next decision;
// closing it leaves the state's answer as it is.
void ScanSession::onManualSearching(bool open) {
    _state.isManualSearching = open;
    if (open) {
        _state.surveyOptionChosen = nullptr;
    }
    _show();
}

// Takes a new id without starting a lookup, so the display is cleared and a lookup still running
// finds that it is no longer current.
void ScanSession::onClearSearch() {
    _newScan(ScanOrigin::none);
    _show();
}

// A ticket with a barcode is handled as a pick, a barcode alone as typed text that passes the
// repeat filter, and no barcode as a plain close. The search text is remembered in each case.
void ScanSession::onSearchDialogClosed(const std::optional<Ticket>& ticket, const std::string& barcode,
                                       const std::string& currentSearch) {
    _previousSearch = currentSearch;
    if (ticket && !barcode.empty() && _state.isSearchTicket()) {
        // One lookup at a time: a pick while one waits is refused as a barcode is, and leaves no hand choice
        // behind for the next scan.
        if (_services.settings->manualBarcodeOverride() == barcode) {
            _services.settings->setManualBarcodeOverride("");
        }
        warnSearchPending("_onTapSearchTickets");
    } else if (ticket && !barcode.empty()) {
        scan(ScanRequest::picked(*ticket, barcode, _previousSearch));
    } else if (!barcode.empty()) {
        log::i("_onTapSearchTickets scan SCREEN : " + barcode);
        scan(ScanRequest::typed(barcode));
    }
    _show();
}

// Puts a ticket picked from the search or a card on display. It goes past the repeat filter but
// still through the subscription check, whose wait may end after another scan has taken over.
QCoro::Task<> ScanSession::_onTicketPicked(ScanRequest request) {
    QPointer<ScanSession> self(this);
    if (_state.isSearchTicket()) {
        warnSearchPending(request.origin == ScanOrigin::card ? "_onSelectTicketChoiceButton"
                                                             : "_onTapSearchTickets");
        co_return;
    }
    if (request.origin == ScanOrigin::searchPick) {
        _previousSearch = std::move(request.search);
    }
    // A pick answers no question either: what gives way to a scan gives way to it.
    if (_questions.isGivingWayToAScan()) {
        _questions.giveWayToAScan();
        _display.closeTopDialog();
    }
    const ScanId scan = _newScan(request.origin);
    Ticket ticket = std::move(*request.ticket);
    log::i("ScanTicketsScreen - Ticket selected with survey analysis: " + ticket.id);
    // Picked by hand (the scan's origin says so): the decision stamps nothing, the agent does (and the survey
    // is asked then). The setting keeps the barcode for the repeat filter.
    _services.settings->setManualBarcodeOverride(request.barcode);
    _state.barcode = request.barcode;
    log::i("ScanTicketsScreen - No blocking survey, displaying ticket directly");
    const bool fromSearch = request.origin == ScanOrigin::searchPick;
    if (fromSearch) {
        ticket.barcodeRead = nullptr;
    }
    // Saved before the ticket is moved into the call below, for comparison with the id that comes
    // back.
    const std::string pickedId = ticket.id;
    auto manager = _services.scanTicketManager;
    auto resolving = manager->resolveLocalSubscriptionForControl(std::move(ticket));
    Ticket resolved = co_await resolving;
    if (!self || !_isCurrent(scan)) {
        co_return;
    }
    if (fromSearch && resolved.id != pickedId) {
        // The message is open until the agent closes it, so the decision waits and the scan must
        // be tested once more afterwards. This path leaves isOlderSubscription unset, as the agent
        // has just been told.
        auto telling = _display.tellOlderSubscriptionStillValid(resolved.validityEndAt);
        co_await telling;
        if (!self || !_isCurrent(scan)) {
            co_return;
        }
    } else {
        // A card's ticket is told of at its stamp, as a chosen one is.
        _state.isOlderSubscription = resolved.id != pickedId;
    }
    _state.currentTicket = std::move(resolved);
    _stampDecision(_displayCurrentTicket());
    // A search pick is not recorded as an external scan. For a card the barcode sent is the one
    // read on the ticket, or the state's barcode when the ticket has none.
    if (!fromSearch) {
        const auto& read = _state.currentTicket->barcodeRead;
        _recordExternalScanSessionIfNeeded(read && read->value ? *read->value : _state.barcode);
    }
}

} // namespace quorvel
