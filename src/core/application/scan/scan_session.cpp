// The scan session: its start, the one door of every scan and the road of one scan, from a barcode to a
// decision on display.
#include "core/application/scan/scan_session.h"

#include "core/application/scan/scan_stamp.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/ticket_details_reader.h"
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
    : QObject(parent), _road(std::move(services), display), _writer(_road), _decider(_road),
      _surveyFlow(_road, _writer, _decider),
      _actions(_road, _writer, _surveyFlow, [this](ScanId scan, const std::string& barcode) {
          // The external check the actions ask for is a real passage, so it records (`true`). The
          // task is dropped at once: a QCoro coroutine starts when called and runs on without its
          // handle, so the action does not wait for the answer.
          auto external = _stampExternal(scan, barcode, true);
      }) {
    _writer.setOnSurveyAnswerSaved([this] { auto loading = _surveyFlow.loadLog(); });
    // The repeat window opens with the session. No text is kept yet, so what it holds back in its
    // first five seconds is a barcode read while the gate's password is asked.
    _noteScanTaken();
    // Read once: a level changed later counts from the next session on, whereas the automatic
    // stamp and the manual barcode are read afresh at each scan.
    _externalCheckLevel = _road.services().settings->externalCheckLevel();
}

ScanSession::~ScanSession() = default;

QCoro::Task<> ScanSession::start() {
    // The session may be destroyed while a read is awaited. The pointer lives in the coroutine's
    // frame and turns null with the session, so it is tested after each wait and before `_road` or
    // another member is touched.
    QPointer<ScanSession> self(this);
    auto services = _road.services();
    // Each read is kept as it comes: a read that fails leaves the ones before it.
    ScanSetup setup = _road.setup();
    // The local reads first: a stamp needs the device, the zone and the gate.
    try {
        auto readingDevice = services.devices->getCurrentDevice();
        const Device device = co_await readingDevice;
        if (!self) {
            co_return;
        }
        setup.device = std::make_shared<Device>(device);
        _road.setUp(setup);
        auto readingZone = services.zones->findOne("");
        const auto zone = co_await readingZone;
        if (!self) {
            co_return;
        }
        if (zone) {
            setup.zone = *zone;
            setup.zoneStored = true;
            _road.setUp(setup);
        }
        // The whole list is needed, without the default limit: the online lookup is handed these
        // events with the barcode.
        FindArgs everyEvent;
        everyEvent.limit = FindArgs::everyRow;
        auto readingEvents = services.events->find(std::move(everyEvent));
        auto events = co_await readingEvents;
        if (!self) {
            co_return;
        }
        setup.events = std::move(events);
        _road.setUp(setup);
        auto readingGate = services.gates->findOne("");
        const auto gate = co_await readingGate;
        if (!self) {
            co_return;
        }
        // A null gate means that none is stored: the question further down is then skipped.
        setup.gate = gate ? std::make_shared<Gate>(*gate) : nullptr;
        _road.setUp(setup);
        auto readingUser = services.users->findOne("");
        const auto user = co_await readingUser;
        if (!self) {
            co_return;
        }
        // Without a stored user the mark down is refused, not allowed by default.
        setup.markDownAllowed = user && user->isMarkDownRoleAllowed();
        _road.setUp(setup);
    } catch (const std::exception& error) {
        // A failed read does not stop the station. If the events throw, the device and the zone
        // are already on the road, while the gate and the mark down right keep the values the
        // setup had, and the session still becomes ready below.
        log::e("ScanTicketsScreen - the device, zone, events or gate could not be read", error.what());
        if (!self) {
            co_return;
        }
    }
    // Until this step `_onBarcodeRead` refuses each barcode with the pending warning. It comes
    // after the reads, so that no scan is decided with a setup half filled.
    _road.becomeReady();
    _road.surveys().setZoneSurveys(_road.setup().zone.surveyZones.value_or(SurveyZoneList{}));
    _surveyFlow.showSurveys(_road.surveys().zoneSurveys());
    if (_road.setup().gate) {
        _road.ask(ScanQuestion::gate);
        _road.display().gateQuestions().confirmGate(_road.scan().scanId, *_road.setup().gate);
    }
    // Last, since it is the slow part the scans need not wait for: the session is ready and the
    // gate is asked before the log is in. Nothing of the session is touched after the wait, so no
    // test of `self` follows.
    auto history = _surveyFlow.loadLog();
    co_await history;
}

std::optional<Zone> ScanSession::storedZone() const {
    return _road.setup().zoneStored ? std::optional<Zone>(_road.setup().zone) : std::nullopt;
}

// This rules the scan field, not the door: `_onBarcodeRead` does not ask it. A barcode that
// arrives while a choice is open closes that choice and is taken, though the field is disabled
// meanwhile.
bool ScanSession::isBlocked() const {
    return _road.questions().isAnyOpen() || _road.state().isBlockingSurveyActive() ||
           _road.state().isSearchTicket();
}

bool ScanSession::isDialogShowing() const {
    return _road.questions().isGivingWayToAScan();
}

void ScanSession::setDialogShowing(bool showing) {
    _road.questions().setScreenDialogShowing(showing);
    _road.show();
}

void ScanSession::onQuestionClosed(ScanId scan, ScanQuestion question) {
    _road.questions().close(scan, question);
    _road.show();
}

void ScanSession::askGatePassword() {
    _road.ask(ScanQuestion::gatePassword);
    _road.display().gateQuestions().askGatePassword(_road.scan().scanId);
}

QCoro::Task<std::optional<Ticket>> ScanSession::ticketForDetails(Ticket given) const {
    return readTicketForDetails(_road.services().scanTicketManager, std::move(given));
}

QCoro::Task<std::optional<Ticket>> ScanSession::ticketForCard(Ticket given, bool isFullTicket,
                                                              GatePtr gate) const {
    return readTicketForCard(_road.services().scanTicketManager, std::move(given), isFullTicket,
                             std::move(gate));
}

bool ScanSession::isZoneRuleChoiceEnabled() const {
    return _road.services().scanTicketManager->isZoneRuleChoiceEnabled();
}

QCoro::Task<std::vector<DetailsGate>> ScanSession::gatesForDetails(Ticket ticket) const {
    return readGatesForDetails(_road.services().localGates, std::move(ticket));
}

// The context is built anew at each call, with the time and the settings of that moment. Nothing
// is cached, so a ticket's expiry alert can change between two calls without a new scan.
ScanDisplay ScanSession::scanDisplay() const {
    ScanDisplayContext context;
    context.device = _road.setup().device;
    context.markDownRoleAllowed = _road.setup().markDownAllowed;
    context.expiryAlertDays = _road.services().settings->delayBeforeExpirationDateAlert();
    context.topDetails = _road.services().settings->topDetailsSettings();
    context.lastSurveyTitle = _road.state().topDetailsSurveyTitle;
    context.now = DateTime::now(*_road.services().clock);
    return makeScanDisplay(_road.state(), context, *_road.services().scanTicketManager);
}

void ScanSession::warnSearchPending(const std::string& from) {
    _road.warnSearchPending(from);
}

void ScanSession::scan(ScanRequest request) {
    switch (request.origin) {
    case ScanOrigin::typed:
    case ScanOrigin::reader:
        _onBarcodeRead(request.origin, request.barcode);
        return;
    case ScanOrigin::searchPick:
    case ScanOrigin::card:
        // `_onTicketPicked` dereferences the ticket without a test of its own, so a pick that
        // carries none must end here.
        if (request.ticket) {
            auto picking = _onTicketPicked(std::move(request));
        }
        return;
    case ScanOrigin::none:
        return;
    }
}

void ScanSession::_onBarcodeRead(ScanOrigin origin, const std::string& given) {
    std::string text = given;
    // Line ends are taken out wherever they stand, as a reader may close its text with them:
    // "AB12\r\n" becomes "AB12", and a lone "\r\n" becomes empty and is no scan. Spaces are kept.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    if (text.empty()) {
        return;
    }
    const DateTime now = DateTime::now(*_road.services().clock);
    const std::string manual = _road.services().settings->manualBarcodeOverride();
    log::i("ScanTicketsScreen - On Barcode Read : " + text + ", lastScan : " + _lastScanAt.toIso8601String() +
           ", now : " + now.toIso8601String() + ", manualBarcode=" + manual);
    // Refused before anything is noted: a barcode read while another is looked up does not become
    // the last scan, so it can be read again as soon as the lookup is over.
    if (_road.state().isSearchTicket() || !_road.state().ready) {
        warnSearchPending();
        return;
    }
    // Compared as it was kept: a long text is kept cut.
    const std::string cut = CurrentDeviceManager::shortened(text);
    // The window is 5,000,000 microseconds, its end included. A repeat that is ignored does not
    // restart it: the same barcode read at 0, 3 and 6 seconds is taken, ignored, then taken again.
    const std::int64_t sinceLastScan = _road.services().clock->monotonicMicros() - _lastScanMonotonicMicros;
    const bool withinWindow = sinceLastScan <= std::chrono::microseconds(repeatWindow).count();
    // Two cases share the window. While the gate's password is asked, any barcode is held back;
    // otherwise only the text of the last scan is, and not even that one when a manual barcode is
    // set, so that the same barcode can be scanned over and over.
    if (withinWindow &&
        (_road.questions().isAsked(ScanQuestion::gatePassword) || (manual.empty() && cut == _lastScanText))) {
        log::w("ScanTicketScreen - Barcode read on last 5s : " + cut + " - Ignored");
        return;
    }
    // A scan answers no question: an open choice or confirmation gives way (the gate's password stays).
    if (_road.questions().isGivingWayToAScan()) {
        _road.questions().giveWayToAScan();
        _road.display().closeTopDialog();
    }
    // Noted before the lookup starts and whatever comes of it: the filter compares with the last
    // barcode taken, not with the last one decided.
    _lastScanText = cut;
    _noteScanTaken();
    log::i("_onBarcodeRead scan SCREEN : " + _lastScanText);
    auto lookup = _onSearchBarcodeRead(origin, _lastScanText);
}

void ScanSession::_noteScanTaken() {
    _lastScanAt = DateTime::now(*_road.services().clock);
    // The two clocks are read together, so the time in the log and the start of the window mean
    // the same scan.
    _lastScanMonotonicMicros = _road.services().clock->monotonicMicros();
}

// `text` is taken by value, as the caller's string may be gone or changed when the coroutine
// resumes. The method frames the lookup: it opens the scan, shows the wait, turns an exception
// into a warning and ends the wait on both ways out.
QCoro::Task<> ScanSession::_onSearchBarcodeRead(ScanOrigin origin, std::string text) {
    QPointer<ScanSession> self(this);
    if (_road.state().isSearchTicket()) {
        warnSearchPending();
        co_return;
    }
    // A barcode typed or read is no hand choice, whatever was chosen by hand before it.
    const ScanId scan = _road.takeBarcode(origin, CurrentDeviceManager::shortened(text));
    log::i("ScanTicketsScreen - On Search Barcode Read : " + text +
           ", isManualBarcode=" + (_road.scan().isChosenByHand ? "true" : "false"));
    _noteScanTaken();
    _road.lookingUp();
    _road.show();
    // False only when the lookup threw. It stays true when several tickets wait for a choice, or
    // when the scan lost the screen, which is why the log line at the end tests the scan and its
    // ticket too.
    bool decided = true;
    try {
        // An exception thrown after a suspension comes out of the `co_await`, so one handler here
        // covers the local search, the online one and the decision made inside `_lookUp`.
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
    // The failure of a scan no longer on display stays in the log: its warning and its sound would
    // be taken for those of the scan that replaced it.
    if (!decided && _road.isCurrent(scan)) {
        // The agent sees that nothing was decided, in place of the verdict, and hears it.
        _road.lookupFailed();
        _surveyFlow.dropSurveyOfReplacedTicket();
        _road.display().showWarning(ScanWarning::lookupFailed, text);
        _road.hear(ScanCue::lookupFailed);
    }
    // A lookup that is over leaves nothing under way; a survey read before the entry of the ticket shown
    // keeps the phase Stamping, and scans wait for it too.
    _road.lookupEnded(scan);
    _road.show();
    // Written once the decision is on screen and any stamp it makes is on disk: what a watcher outside the
    // process (the end-to-end tests) waits for. A ticket still to be chosen is no decision yet.
    if (decided && _road.isCurrent(scan) && _road.scan().currentTicket) {
        // The text is captured by copy, since the display runs this later, when the coroutine's
        // frame may be gone.
        _road.display().afterShown([text] { log::i("ScanTicketsScreen - decision shown for " + text); });
    }
}

// The sources are tried in order, and the first that answers ends the lookup: the external check
// for barcodes that need it, the local database, then the server. One ticket is decided at once,
// several are offered to the agent, and none becomes a placeholder that is decided like any
// ticket.
QCoro::Task<> ScanSession::_lookUp(ScanId scan, std::string text) {
    QPointer<ScanSession> self(this);
    auto manager = _road.services().scanTicketManager;
    // The order matters: `_road` belongs to the session, so `self` must be tested first. It is
    // asked after each wait, and a scan that lost the screen leaves without a word.
    auto gone = [&] { return !self || !_road.isCurrent(scan); };
    // This way does not fall back on the local database: with an empty answer, `_stampExternal`
    // itself puts the placeholder on display.
    if (manager->isBarcodeNeedToVerifyExternally(text)) {
        auto external = _stampExternal(scan, text, _road.services().settings->automaticStamp());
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
        // The control may settle on another ticket than the one found. A different id is how that
        // shows, and the flag travels with the ticket so that the agent can be told. The found
        // ticket is not moved from, as its id is needed here.
        const bool older = resolved.id != tickets.front().id;
        _road.ticketFound(std::move(resolved), older);
        _decideAndStamp();
        co_return;
    }
    if (tickets.size() > 1) {
        _showTicketChoiceDialog(std::move(tickets), text, false);
        co_return;
    }
    std::vector<Ticket> candidates;
    // With a level of 0, or in degraded mode, the server is not asked: the list stays empty and
    // the barcode goes on to the placeholder below.
    if (_externalCheckLevel >= 1 && !_road.services().connection->isDegradedMode()) {
        auto online = manager->getTicketWithApiFromBarcode(text, _road.setup().events, _road.setup().zone);
        candidates = co_await online;
        if (gone()) {
            co_return;
        }
    }
    if (candidates.empty()) {
        _road.ticketFound(ScanStamp::placeholderTicket(text));
        _decideAndStamp();
        co_return;
    }
    if (candidates.size() == 1) {
        _road.ticketFound(std::move(candidates.front()));
        _decideAndStamp();
        // After the decision, not before: the record reads the ticket and the chosen zone rule
        // from the road, where the steps above have just put them.
        _recordExternalScanSessionIfNeeded(text);
        co_return;
    }
    // The ticket that bears the scanned text is the one to start from, and the first candidate
    // only when none does. If the first holds "111" and the second "222", a scan of "222" refers
    // to the second. The pointer leads into `candidates`, so the list must not change while it is
    // used.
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
    // The number must not be empty: tickets without one would all compare equal and pass for a
    // single subscription. "S1" and "S1" are one subscription; "S1" and none, or none at all, go
    // to the agent's choice.
    const bool oneSubscription =
        !number.empty() && std::all_of(candidates.begin(), candidates.end(),
                                       [&](const Ticket& t) { return t.subNumber.value_or("") == number; });
    if (oneSubscription) {
        Ticket winner = manager->selectSoonestValidSubscription(*reference, candidates);
        const bool older = winner.id != reference->id;
        _road.ticketFound(std::move(winner), older);
        _decideAndStamp();
        _recordExternalScanSessionIfNeeded(text);
        co_return;
    }
    _showTicketChoiceDialog(std::move(candidates), text, true);
}

// `record` plays two parts: it names the kind of check sent ("scan_live" or "check") and it forces
// the stamp when a ticket comes back. A lookup takes it from the automatic stamp setting, an
// action of the agent sets it.
QCoro::Task<> ScanSession::_stampExternal(ScanId scan, std::string text, bool record) {
    QPointer<ScanSession> self(this);
    // An action may ask for a scan that has left the screen; moving the road then would put the
    // scan now on display back into its wait.
    if (_road.isCurrent(scan)) {
        _road.lookingUp();
    }
    _road.show();
    auto manager = _road.services().scanTicketManager;
    auto checking = manager->verifyExternally(_road.services().settings->agent(), text,
                                              _road.setup().device ? _road.setup().device->id : std::string(),
                                              record ? "scan_live" : "check", _road.setup().zone.id);
    auto tickets = co_await checking;
    if (!self) {
        co_return;
    }
    if (_road.isCurrent(scan)) {
        if (!tickets.empty()) {
            Ticket ticket = std::move(tickets.front());
            // Only the first ticket of the answer is used. Counts the answer leaves out become 0,
            // so that the decision and the display find a number.
            ticket.passRemaining = ticket.passRemaining.value_or(0);
            ticket.passCount = ticket.passCount.value_or(0);
            _road.ticketFound(std::move(ticket));
            _decideAndStamp(record);
            _recordExternalScanSessionIfNeeded(text);
        } else {
            _road.ticketFound(ScanStamp::placeholderTicket(text));
            // Not forced, even when `record` is true: a barcode without a ticket gets a stamp only
            // if the decision itself asks for one.
            _decideAndStamp();
        }
    }
    _road.show();
}

// The ticket must be on the road before this is called, as the decider reads it there. The
// decision is shown first and its stamp handed on last, through the survey flow, which may have a
// question to put before it is written.
void ScanSession::_decideAndStamp(bool forceStamp) {
    // Another ticket (or none) on display ends a survey that waited for the one before.
    _surveyFlow.dropSurveyOfReplacedTicket();
    ScanDecision decision = _decider.decide(forceStamp);
    // Copied out first: the next line moves the whole decision into the road, and its stamp could
    // not be relied on afterwards.
    const ScanStampDecision stamp = decision.stamp;
    _road.decided(std::move(decision));
    _road.show();
    _surveyFlow.stampDecided(stamp);
}

void ScanSession::_recordExternalScanSessionIfNeeded(const std::string& text) {
    const Scan& shown = _road.scan();
    if (shown.currentTicket && shown.currentTicket->isScanExternal == true) {
        _road.services().scanTicketManager->recordExternalScanSession(
            text, *shown.currentTicket, _road.setup().zone.id, shown.zoneRuleChosen);
    }
}

void ScanSession::_showTicketChoiceDialog(std::vector<Ticket> tickets, const std::string& barcode,
                                          bool online) {
    // This must come before the rest: it sets the phase that `std::get` reads below, which throws
    // on any other. The tickets are moved into it, so `tickets` is not to be used after this line.
    _road.choosingAmongTickets(std::move(tickets), barcode, online);
    _road.hear(ScanCue::choiceAsked);
    _road.ask(ScanQuestion::ticketChoice);
    // The question is asked of the tickets the phase holds.
    const auto& choice = std::get<scan_phase::WaitingForChoice>(_road.scan().phase);
    _road.display().ticketQuestions().askTicketChoice(_road.scan().scanId, choice.tickets, barcode,
                                                      choice.online);
}

void ScanSession::onSelectTicketChoiceButton(ScanId scan, const Ticket& chosen, const std::string& barcode) {
    if (!_road.isCurrent(scan)) {
        log::w("ScanTicketsScreen - a ticket chosen for a scan no longer on display is ignored");
        return;
    }
    if (!barcode.empty()) {
        _road.chosenByHand(barcode);
    }
    // The lambda captures nothing on purpose. Its closure dies when this method returns, while the
    // coroutine may still wait, so captures would dangle; parameters are copied into the
    // coroutine's frame and last as long as it does.
    auto resolve = [](QPointer<ScanSession> session, ScanId scan, Ticket ticket) -> QCoro::Task<> {
        // Kept before the ticket is moved into the call, to compare with the id that comes back.
        const std::string chosenId = ticket.id;
        auto manager = session->_road.services().scanTicketManager;
        auto resolving = manager->resolveLocalSubscriptionForControl(std::move(ticket));
        Ticket resolved = co_await resolving;
        if (!session || !session->_road.isCurrent(scan)) {
            co_return;
        }
        auto& s = *session;
        const bool older = resolved.id != chosenId;
        s._road.ticketChosen(std::move(resolved), older);
        s._road.display().closeTopDialog();
        s._decideAndStamp();
        // The barcode the chosen ticket was read by goes into the record; a ticket without one is
        // recorded under the scan's barcode.
        const auto& read = s._road.scan().currentTicket->barcodeRead;
        s._recordExternalScanSessionIfNeeded(read && read->value ? *read->value : s._road.scan().barcode);
    };
    auto running = resolve(QPointer<ScanSession>(this), scan, chosen);
}

void ScanSession::onManualSearching(bool open) {
    _road.manualSearching(open);
    _road.show();
}

void ScanSession::onSearchDroppedHandChoice() {
    _road.dropHandChoice();
}

void ScanSession::onClearSearch() {
    _road.takeNothing();
    _road.show();
}

// The search text is kept whatever the outcome. A ticket with its barcode is a pick, a barcode
// alone is scanned as typed, and a ticket without a barcode starts no scan: the display is only
// refreshed.
void ScanSession::onSearchDialogClosed(const std::optional<Ticket>& ticket, const std::string& barcode,
                                       const std::string& currentSearch) {
    _previousSearch = currentSearch;
    if (ticket && !barcode.empty() && _road.state().isSearchTicket()) {
        // One lookup at a time: a pick while one waits is refused as a barcode is; its hand choice was never
        // kept, as only a pick taken keeps it.
        warnSearchPending("_onTapSearchTickets");
    } else if (ticket && !barcode.empty()) {
        scan(ScanRequest::picked(*ticket, barcode, _previousSearch));
    } else if (!barcode.empty()) {
        log::i("_onTapSearchTickets scan SCREEN : " + barcode);
        // Unlike a pick, this goes through the repeat filter: the barcode of the last scan, typed
        // again within five seconds, is ignored unless a manual barcode is set.
        scan(ScanRequest::typed(barcode));
    }
    _road.show();
}

QCoro::Task<> ScanSession::_onTicketPicked(ScanRequest request) {
    QPointer<ScanSession> self(this);
    // Tested before the open question is closed, so that a refused pick leaves the dialogs and the
    // scan on display as they were.
    if (_road.state().isSearchTicket()) {
        warnSearchPending(request.origin == ScanOrigin::card ? "_onSelectTicketChoiceButton"
                                                             : "_onTapSearchTickets");
        co_return;
    }
    if (request.origin == ScanOrigin::searchPick) {
        _previousSearch = std::move(request.search);
    }
    // A pick answers no question either: what gives way to a scan gives way to it.
    if (_road.questions().isGivingWayToAScan()) {
        _road.questions().giveWayToAScan();
        _road.display().closeTopDialog();
    }
    // Picked by hand (the scan's origin says so): the decision stamps nothing, the agent does (and the survey
    // is asked then).
    const ScanId scan = _road.takePick(request.origin, request.barcode);
    Ticket ticket = std::move(*request.ticket);
    log::i("ScanTicketsScreen - Ticket selected with survey analysis: " + ticket.id);
    log::i("ScanTicketsScreen - No blocking survey, displaying ticket directly");
    const bool fromSearch = request.origin == ScanOrigin::searchPick;
    if (fromSearch) {
        // A ticket found by searching was not read by a barcode, so what it carries of an earlier
        // reading is removed before it is resolved and decided.
        ticket.barcodeRead = nullptr;
    }
    const std::string pickedId = ticket.id;
    auto manager = _road.services().scanTicketManager;
    auto resolving = manager->resolveLocalSubscriptionForControl(std::move(ticket));
    Ticket resolved = co_await resolving;
    if (!self || !_road.isCurrent(scan)) {
        co_return;
    }
    // For a search pick the agent is told before the ticket is shown, and the road is then given
    // no older flag, or it would be told twice. The dialog can stay open for long, hence the
    // second test of the scan after it.
    if (fromSearch && resolved.id != pickedId) {
        auto telling =
            _road.display().ticketQuestions().tellOlderSubscriptionStillValid(resolved.validityEndAt);
        co_await telling;
        if (!self || !_road.isCurrent(scan)) {
            co_return;
        }
        _road.ticketFound(std::move(resolved));
    } else {
        // A card's ticket is told of at its stamp, as a chosen one is.
        const bool older = resolved.id != pickedId;
        _road.ticketFound(std::move(resolved), older);
    }
    _decideAndStamp();
    // Only a card's pick is recorded as an external scan, in the same way as a ticket chosen among
    // several.
    if (!fromSearch) {
        const auto& read = _road.scan().currentTicket->barcodeRead;
        _recordExternalScanSessionIfNeeded(read && read->value ? *read->value : _road.scan().barcode);
    }
}

// The agent's actions and the surveys are their parts' own.

void ScanSession::onTapStampButton(ScanId scan) {
    _actions.onTapStampButton(scan);
}

void ScanSession::onSelectZoneRule(ScanId scan, std::int64_t index, bool fromPopup) {
    _actions.onSelectZoneRule(scan, index, fromPopup);
}

void ScanSession::onAcceptZoneRuleChoiceButton(ScanId scan) {
    _actions.onAcceptZoneRuleChoiceButton(scan);
}

void ScanSession::onCancelZoneRuleChoiceButton(ScanId scan) {
    _actions.onCancelZoneRuleChoiceButton(scan);
}

void ScanSession::onZoneRuleConfirmationClosed(ScanId scan, bool accepted) {
    _actions.onZoneRuleConfirmationClosed(scan, accepted);
}

// Not a coroutine itself: the task of the actions is handed on as it is, and the caller may await
// it or let it run.
QCoro::Task<> ScanSession::onTapMarkDown(ScanId scan) {
    return _actions.onTapMarkDown(scan);
}

void ScanSession::onSelectMarkDownChoice(ScanId scan, BarcodeAuditPtr stamp) {
    _actions.onSelectMarkDownChoice(scan, std::move(stamp));
}

void ScanSession::onMarkDownAccepted(ScanId scan, BarcodeAuditPtr stamp) {
    _actions.onMarkDownAccepted(scan, std::move(stamp));
}

void ScanSession::onTapValidateOfflineEntry(ScanId scan) {
    _actions.onTapValidateOfflineEntry(scan);
}

void ScanSession::resetManualCounter() {
    _actions.resetManualCounter();
}

void ScanSession::onSurveyOptionTouch() {
    _surveyFlow.onOptionTouch();
}

void ScanSession::onSurveyOptionSelected(const SurveyOption& option) {
    // True asks for a new decision: the ticket on display is decided again with the option just
    // taken into account. On false, the decision shown stays.
    if (_surveyFlow.onOptionSelected(option)) {
        _decideAndStamp();
    }
}

bool ScanSession::isSurveyHighlighted() const {
    return _surveyFlow.isHighlighted();
}

std::optional<SurveyLogEntry> ScanSession::pendingSurveyLogEntry() const {
    return _surveyFlow.pendingLogEntry();
}

} // namespace quorvel
