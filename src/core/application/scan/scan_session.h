#pragma once

#include "core/application/scan/scan_decider.h"
#include "core/application/scan/scan_display.h"
#include "core/application/scan/scan_request.h"
#include "core/application/scan/scan_road.h"
#include "core/application/scan/scan_session_display.h"
#include "core/application/scan/scan_stamp_writer.h"
#include "core/application/scan/scan_survey_flow.h"
#include "core/application/scan/scan_ticket_actions.h"
#include "core/application/service/survey_analysis_result.h"
#include "core/application/service/survey_log_entry.h"
#include "core/application/service/ticket_details_reader.h"
#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/value_object/date_time.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The road of the scans at one station, without a window: each barcode and each choice of the agent to a
// decision and, where the decision or the agent says so, a stamp committed to the local database. Every
// outcome belongs to the scan that asked for it: one that comes back after another scan took the screen
// changes nothing on display (its stamp stays written). The display shows the state and asks the agent.
// The session is the road's door and its lookups; deciding, writing stamps, the agent's actions on a ticket
// and the surveys are parts of their own. The state is the road's (ScanRoad): every part reads it and moves
// it by the road's steps.
class ScanSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds repeatWindow{5};

    using Services = ScanSessionServices;

    ScanSession(Services services, ScanSessionDisplay& display, QObject* parent = nullptr);
    ~ScanSession() override;

    // Reads the device, zone, events, gate and agent; scans are refused until it is done.
    QCoro::Task<> start();

    const ScanState& state() const { return _road.state(); }
    // What the result widgets show of the scan on display, decided from the state of this moment.
    ScanDisplay scanDisplay() const;
    bool isReady() const { return _road.state().ready; }
    // A question asked, a dialog of the screen, a blocking survey or a lookup under way: the scan field is
    // disabled.
    bool isBlocked() const;
    const Zone& zone() const { return _road.setup().zone; }
    // The zone as read by start: none when no zone is stored (zone() is then a placeholder).
    std::optional<Zone> storedZone() const;
    const GatePtr& gate() const { return _road.setup().gate; }
    // This device, once read: a stamp it made is shown as the agent's own.
    const DevicePtr& device() const { return _road.setup().device; }
    bool isMarkDownAllowed() const { return _road.setup().markDownAllowed; }
    // A ticket as its details show it (whole, unless the server answered for it); none when no longer stored.
    QCoro::Task<std::optional<Ticket>> ticketForDetails(Ticket given) const;

    // --- The road of one scan ---
    // The one door of every barcode and every ticket picked by hand: each starts a new scan, which holds how
    // it came and nothing of the scan before.
    void scan(ScanRequest request);
    // A scan refused while a lookup waits: the toast and the log line.
    void warnSearchPending(const std::string& from = "_onBarcodeRead");
    // The agent chose one of the tickets of a barcode, on its card read by `barcode` (none: the one scanned).
    void onSelectTicketChoiceButton(ScanId scan, const Ticket& ticket, const std::string& barcode = {});

    // --- The agent's actions on the ticket on display; each names the scan whose ticket it was shown for,
    // and one that no longer is on display does nothing ---
    void onTapStampButton(ScanId scan);
    void onSelectZoneRule(ScanId scan, std::int64_t index, bool fromPopup);
    void onAcceptZoneRuleChoiceButton(ScanId scan);
    void onCancelZoneRuleChoiceButton(ScanId scan);
    // The confirmation closed, however it closed: a rule not accepted is no longer chosen.
    void onZoneRuleConfirmationClosed(ScanId scan, bool accepted);
    QCoro::Task<> onTapMarkDown(ScanId scan);
    // One entry of several chosen to mark down: its confirmation is asked.
    void onSelectMarkDownChoice(ScanId scan, BarcodeAuditPtr stamp);
    void onMarkDownAccepted(ScanId scan, BarcodeAuditPtr stamp);
    void onTapValidateOfflineEntry(ScanId scan);
    void resetManualCounter();

    // --- Surveys ---
    void onSurveyOptionTouch();
    void onSurveyOptionSelected(const SurveyOption& option);
    const SurveyZoneList& surveyZoneList() const { return _road.surveys().zoneSurveys(); }
    const SurveyZoneList& displayedSurveyZoneList() const { return _road.surveys().shown(); }
    const std::vector<SurveyLogEntry>& surveyLogEntries() const { return _road.surveys().log(); }
    // Bumped whenever the survey panel's surveys or the log's lines change.
    std::uint64_t surveyViewsVersion() const { return _road.surveys().version(); }
    bool isSurveyHighlighted() const;
    std::optional<SurveyLogEntry> pendingSurveyLogEntry() const;
    bool isSurveyPhysicalReturnEnabled() const { return _surveyFlow.isPhysicalReturnEnabled(); }

    // --- The manual search ---
    void onManualSearching(bool open);
    void onClearSearch();
    // The search is about to hand on a barcode typed or checked online (see ScanRoad::dropHandChoice).
    void onSearchDroppedHandChoice();
    // The search dialog closed with a ticket and its barcode (a pick), only a barcode (typed), or nothing.
    void onSearchDialogClosed(const std::optional<Ticket>& ticket, const std::string& barcode,
                              const std::string& currentSearch);
    const std::string& previousSearch() const { return _previousSearch; }

    // --- The questions asked to the agent ---
    // The gate's Change was chosen and the change is guarded: the password is asked.
    void askGatePassword();
    // The dialog of a question closed, answered or not.
    void onQuestionClosed(ScanId scan, ScanQuestion question);
    // A choice, a confirmation or a dialog of the screen is open (not the gate's password).
    bool isDialogShowing() const;

    // --- What the screen tells of itself ---
    // A dialog the screen opened by itself (the manual search, the ticket's details, a survey panel on a
    // phone, ...): the session did not ask it, but a scan closes it and the scan field waits for it.
    void setDialogShowing(bool showing);
    // The layout is the screen's; the session is told it because a phone analyses surveys only when surveys
    // on a phone are enabled.
    void setMobileLayout(bool mobile) { _road.setMobileLayout(mobile); }

    // --- What the ticket cards and the details read, and a card's choice ---
    // A card's ticket to choose: whole unless given whole, its status decided for `gate`; none when the local
    // database no longer holds it.
    QCoro::Task<std::optional<Ticket>> ticketForCard(Ticket given, bool isFullTicket, GatePtr gate) const;
    // A rule may be chosen for a ticket without a valid rule now: its card is no refusal.
    bool isZoneRuleChoiceEnabled() const;
    // The downloaded active gates, each with whether the ticket is refused there.
    QCoro::Task<std::vector<DetailsGate>> gatesForDetails(Ticket ticket) const;

private:
    // A barcode typed or read: filtered, then looked up as a new scan.
    void _onBarcodeRead(ScanOrigin origin, const std::string& given);
    QCoro::Task<> _onSearchBarcodeRead(ScanOrigin origin, std::string text);
    // The repeat filter's window starts again now.
    void _noteScanTaken();
    // A ticket picked by hand (in the search, or on a card), decided as a new scan without a lookup.
    QCoro::Task<> _onTicketPicked(ScanRequest request);
    QCoro::Task<> _lookUp(ScanId scan, std::string text);
    QCoro::Task<> _stampExternal(ScanId scan, std::string text, bool record);
    void _recordExternalScanSessionIfNeeded(const std::string& text);
    void _showTicketChoiceDialog(std::vector<Ticket> tickets, const std::string& barcode, bool online);

    // Decides the ticket on display, shows the decision and hands on the stamp it asks for.
    void _decideAndStamp(bool forceStamp = false);

    // The road, and its parts that read it and move it by its steps: declared in the order they are built.
    ScanRoad _road;
    ScanStampWriter _writer;
    ScanDecider _decider;
    ScanSurveyFlow _surveyFlow;
    ScanTicketActions _actions;

    // The road's memory across scans: the repeat filter's. The window is measured on the monotonic clock,
    // which a clock set back cannot stretch; the wall time is only logged.
    std::string _lastScanText;
    DateTime _lastScanAt;
    std::int64_t _lastScanMonotonicMicros = 0;
    std::int64_t _externalCheckLevel = 1;
    std::string _previousSearch;
};

} // namespace quorvel
