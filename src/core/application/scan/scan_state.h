#pragma once

#include "core/application/scan/scan_phase.h"
#include "core/application/scan/scan_request.h"
#include "core/application/scan/scan_session_display.h"
#include "core/application/service/survey_analysis_result.h"
#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace quorvel {

// Everything one scan holds, from its barcode to its verdict. A new scan replaces it whole, so nothing of the
// scan before (a hand choice, an offline validation, a rule, a stamp's outcome) leaks into the next one.
struct Scan {
    ScanId scanId = 0;
    ScanOrigin origin = ScanOrigin::none;
    ScanPhase phase = scan_phase::Idle{};
    std::optional<Ticket> currentTicket;
    // The barcode looked up (cut as kept), or the one the picked ticket came with.
    std::string barcode;
    SurveyOptionPtr surveyOptionChosen;
    std::int64_t zoneRuleChosen = -1;
    // The ticket on display was chosen by the agent (picked, or among several of one barcode): only the agent
    // stamps it. A stamp written ends it.
    bool isChosenByHand = false;
    // The ticket on display is another subscription than the one scanned.
    bool isOlderSubscription = false;
    bool isAutoStamped = false;
    bool isOfflineEntryValidationShown = false;
    bool isOfflineEntryValidated = false;
    bool isManualSearching = false;
    // A blocking survey of this scan's ticket was answered: an answer chosen next is recorded alone.
    bool isBlockingSurveyCompleted = false;
    ResultDisplayStampStatus resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    // The verdict of the signal last heard for this scan: none until one is.
    std::optional<ResultDisplayStatus> heard;
};

// What the scan session holds: the scan on display, and beside it what outlives it.
struct ScanState {
    // Replaced whole by each new scan.
    Scan scan;
    // A blocking survey waiting for its answer, raised for one ticket: a rescan of that ticket keeps it,
    // another ticket on display drops it.
    std::optional<SurveyAnalysisResult> blockingSurvey;
    // The barcode of the ticket whose entry that survey holds: the agent is told of it if the entry is
    // dropped.
    std::string heldBarcode;
    std::int64_t manualCounter = 0;
    bool ready = false;
    // The survey title the seat lines of the last ticket shown left: a ticket without seat lines names its
    // previous answer by it.
    std::string topDetailsSurveyTitle;

    bool isStartingScreen() const { return showsInstructions(scan.phase); }
    bool isSearchTicket() const { return refusesScans(scan.phase); }
    bool isBlockingSurveyActive() const { return blockingSurvey.has_value(); }
    // The result panel is on screen, not the instructions, a wait or a lookup that broke.
    bool showsResultPanel() const {
        return ready && !isStartingScreen() && !isSearchTicket() &&
               !std::holds_alternative<scan_phase::LookupFailed>(scan.phase);
    }
};

} // namespace quorvel
