#pragma once

#include "core/application/scan/scan_display.h"
#include "core/application/scan/scan_questions.h"
#include "core/application/scan/scan_session_display.h"
#include "core/application/scan/scan_session_settings.h"
#include "core/application/scan/scan_state.h"
#include "core/application/scan/scan_survey_views.h"
#include "core/application/service/survey_analysis_result.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/user.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class BarcodeAuditRepositoryInterface;
struct ScanDecision;
class Clock;
class CurrentDeviceManager;
class EventRepositoryInterface;
class GateRepositoryInterface;
class NetworkConnectionManager;
class ScanTicketManager;
class SurveyManager;
class UserRepositoryInterface;
class ZoneRepositoryInterface;

// What the scan road uses, handed in by the screen's route.
struct ScanSessionServices {
    std::shared_ptr<ScanSessionSettings> settings;
    std::shared_ptr<ScanTicketManager> scanTicketManager;
    std::shared_ptr<SurveyManager> surveyManager;
    std::shared_ptr<BarcodeAuditRepositoryInterface> stamps;
    std::shared_ptr<ZoneRepositoryInterface> zones;   // the chosen zone
    std::shared_ptr<GateRepositoryInterface> gates;   // the chosen gate
    std::shared_ptr<EventRepositoryInterface> events; // the chosen events
    std::shared_ptr<UserRepositoryInterface> users;   // the agent logged in
    std::shared_ptr<CurrentDeviceManager> devices;
    std::shared_ptr<GateRepositoryInterface> localGates; // as downloaded: the gates the details list
    std::shared_ptr<NetworkConnectionManager> connection;
    std::shared_ptr<const Clock> clock;
};

// What the scans are decided for, read once when the session starts.
struct ScanSetup {
    ScanSetup();
    // A placeholder until a stored zone is read.
    Zone zone;
    bool zoneStored = false;
    GatePtr gate;
    DevicePtr device;
    std::vector<Event> events;
    bool markDownAllowed = false;
};

// The one owner of the scan's state: its services and screen, the scan on display and what outlives it. The
// parts of the road (the session, the decider, the writer, the agent's actions, the surveys) read the state
// and move it by the named steps below; each write of the state is one of them.
class ScanRoad {
public:
    ScanRoad(ScanSessionServices services, ScanSessionDisplay& display);

    const ScanState& state() const { return _state; }
    const Scan& scan() const { return _state.scan; }
    const ScanSessionServices& services() const { return _services; }
    const ScanSetup& setup() const { return _setup; }
    ScanSessionDisplay& display() const { return _display; }
    ScanQuestions& questions() { return _questions; }
    const ScanQuestions& questions() const { return _questions; }
    ScanSurveyViews& surveys() { return _surveys; }
    const ScanSurveyViews& surveys() const { return _surveys; }
    // The layout is the screen's: a phone analyses surveys only when surveys on a phone are enabled.
    bool isMobileLayout() const { return _isMobileLayout; }

    bool isCurrent(ScanId scan) const { return scan == _state.scan.scanId; }
    // The state changed: the display shows it.
    void show();
    void ask(ScanQuestion question) {
        _questions.ask(question, _state.scan.scanId);
        show();
    }
    // A scan or an answer refused while a lookup waits: the toast, its signal and the log line.
    void warnSearchPending(const std::string& from);
    // The signal of a step of the scan on display (decided, stamped, ...), heard once and kept with the scan;
    // a refusal is heard without being the scan's.
    void hear(ScanCue cue);

    // --- The session's own steps ---
    // What the scans are decided for, as read so far.
    void setUp(ScanSetup setup);
    // The reads of the start are over: scans are taken from now on.
    void becomeReady();
    void setMobileLayout(bool mobile);
    // The entries counted on this device, as stored.
    void manualCounterRead();
    void manualCounterReset();

    // --- Taking a scan: a new one, clean (nothing of the one before is under way or shown for it) ---
    // A barcode typed or read, to be looked up: no hand choice, whatever was chosen by hand before it.
    ScanId takeBarcode(ScanOrigin origin, const std::string& barcode);
    // A ticket picked by hand with the barcode it came with: only the agent stamps it.
    ScanId takePick(ScanOrigin origin, const std::string& barcode);
    // A survey answer of its own, named by the moment it is given.
    ScanId takeAnswerAlone(const std::string& barcode);
    // Nothing on display: the search was cleared.
    ScanId takeNothing();
    // The search is about to hand on a barcode typed or checked online: no hand choice is left for that
    // barcode's repeat filter.
    void dropHandChoice();

    // --- The road of one scan ---
    void lookingUp();
    // The lookup is over: nothing is under way any more, unless a survey is read before the entry.
    void lookupEnded(ScanId scan);
    // The lookup broke: nothing was decided, no ticket is shown, and the agent is told so.
    void lookupFailed();
    // Several tickets answer `barcode`: the agent chooses, by hand.
    void choosingAmongTickets(std::vector<Ticket> tickets, const std::string& barcode, bool online);
    // The ticket on display is chosen by hand with this barcode.
    void chosenByHand(const std::string& barcode);
    // The ticket the lookup (or the pick) found for this scan; `isOlderSubscription`: another subscription
    // than the one scanned.
    void ticketFound(Ticket ticket);
    void ticketFound(Ticket ticket, bool isOlderSubscription);
    // The agent chose one of the tickets of a barcode: decided afresh, without an answer or a rule.
    void ticketChosen(Ticket ticket, bool isOlderSubscription);
    // The decision of the ticket on display (or of an answer alone) is shown.
    void decided(ScanDecision decision);
    // Decided again with a blocking survey waiting: the phase stays held.
    void decidedAgain(ScanDecision decision);

    // --- Stamps ---
    // A stamp is started: it ends the hand choice.
    void stampStarted();
    void stampFailed();
    // A stamp of an answer alone is written.
    void answerStamped(std::int64_t type);
    // A stamp of the ticket on display is written: the ticket shows the passage.
    void ticketStamped(const std::vector<BarcodeAudit>& batch, const BarcodeAuditPtr& linked);
    // An older subscription was stamped in place of the one scanned: the agent is told, once.
    bool olderSubscriptionToTell();

    // --- Surveys ---
    // The survey of the ticket on display is read before its entry: scans wait.
    void stamping(ScanId scan);
    void surveyRead(ScanId scan);
    // The entry of the ticket on display waits for the answer to its blocking survey.
    void heldBySurvey(SurveyAnalysisResult survey, std::string barcode);
    // The decision's entry is held by the survey that waits.
    void entryHeld();
    // Another ticket took the screen: the survey waiting for the one before is dropped; returns the barcode
    // whose entry it held.
    std::string blockingSurveyDropped();
    void choosingSurveyAnswer();
    // An answer chosen: the ticket's status follows the answer where no rule is left to choose.
    void answerChosen(const SurveyOption& option);
    // The answer to the blocking survey is given: the entry it held is released.
    void released(const SurveyOption& option);
    // The blocking survey is over: the ticket passes, and `showSurveys` shows what follows it.
    void blockingSurveyCompleted(const std::function<void(const SurveyZoneList&)>& showSurveys);
    // An answer chosen after a completed blocking survey is recorded alone, once.
    void completionTaken();
    void manualSearching(bool open);

    // --- The agent's actions ---
    void ruleChosen(std::int64_t index);
    void ruleDropped();
    void answerDropped();
    void ticketStatusSet(std::int64_t status);
    // The agent stamps by hand over a survey waiting: the survey is let go.
    void blockingSurveyCleared();
    void offlineValidating();
    void offlineValidationFailed();
    void offlineValidated();

private:
    // A new scan takes the screen.
    ScanId _newScan(ScanOrigin origin);
    // The hand choice kept for the next scan's repeat filter, stored in the settings: the one writer of it,
    // which writes only a change.
    void _keepHandChoice(const std::string& barcode);
    void _applyDecision(ScanDecision decision);

    ScanSessionServices _services;
    ScanSessionDisplay& _display;
    ScanState _state;
    ScanSetup _setup;
    ScanQuestions _questions;
    ScanSurveyViews _surveys;
    bool _isMobileLayout = false;
};

} // namespace quorvel
