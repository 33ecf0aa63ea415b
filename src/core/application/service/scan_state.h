#pragma once

#include "core/application/service/scan_session_display.h"
#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"

#include <cstdint>
#include <optional>

namespace quorvel {

// What the scan session holds of the scan on display.
struct ScanState {
    ScanId scanId = 0;
    std::optional<Ticket> currentTicket;
    SurveyOptionPtr surveyOptionChosen;
    bool isStartingScreen = true;
    bool isSearchTicket = false;
    bool isAutoStamped = false;
    bool isBlockingSurveyActive = false;
    bool isOfflineEntryValidationShown = false;
    bool isOfflineEntryValidated = false;
    bool isManualSearching = false;
    ResultDisplayStampStatus resultDisplayStampStatusResult = ResultDisplayStampStatus::unknown;
    std::int64_t manualCounter = 0;
    bool ready = false;
};

} // namespace quorvel
