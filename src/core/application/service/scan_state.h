#pragma once

#include "core/application/service/scan_phase.h"
#include "core/application/service/scan_session_display.h"
#include "core/application/service/survey_analysis_result.h"
#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"

#include <cstdint>
#include <optional>

namespace quorvel {

// What the scan session holds of the scan on display.
struct ScanState {
    ScanId scanId = 0;
    ScanPhase phase = scan_phase::Idle{};
    std::optional<Ticket> currentTicket;
    SurveyOptionPtr surveyOptionChosen;
    // A blocking survey waiting for its answer, raised for one ticket: a rescan of that ticket keeps it,
    // another ticket on display drops it.
    std::optional<SurveyAnalysisResult> blockingSurvey;
    bool isAutoStamped = false;
    bool isOfflineEntryValidationShown = false;
    bool isOfflineEntryValidated = false;
    bool isManualSearching = false;
    ResultDisplayStampStatus resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    std::int64_t manualCounter = 0;
    bool ready = false;

    bool isStartingScreen() const { return showsInstructions(phase); }
    bool isSearchTicket() const { return refusesScans(phase); }
    bool isBlockingSurveyActive() const { return blockingSurvey.has_value(); }
};

} // namespace quorvel
