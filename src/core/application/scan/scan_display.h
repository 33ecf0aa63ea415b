#pragma once

#include "core/application/scan/scan_result_rules.h"
#include "core/application/scan/scan_state.h"
#include "core/application/scan/scan_status_header_decision.h"
#include "core/application/scan/ticket_top_details.h"
#include "core/domain/model/user.h"
#include "core/domain/value_object/date_time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class ScanTicketManager;

// The status header of the scan on display, as decided.
struct ScanStatusHeaderDisplay {
    std::optional<ResultDisplayStatus> verdict;
    ResultColourRole colour = ResultColourRole::notValid;
    ScanStatusTitle title;
    ScanStatusDetail detail;
    ResultColourRole detailColour = ResultColourRole::notValid;
    ResultIcon icon = ResultIcon::none;
};

// The result panel of the scan on display, as decided. Its verdict may differ from the header's: a survey
// answer is judged by other rules in each.
struct ScanResultPanelDisplay {
    ResultDisplayStatus verdict = ResultDisplayStatus::notValid;
    ResultColourRole colour = ResultColourRole::notValid;
    ResultPanelButton action = ResultPanelButton::none;
    // The top details open with the price-proof line.
    bool proofNeeded = false;
    // The top details' lines, decided only while the panel is shown.
    std::vector<TopDetail> topDetails;
    // What names the previous answer of the next ticket without seat lines.
    std::string lastSurveyTitle;
};

// Everything the result widgets show of one scan, decided once: they paint it and decide nothing.
struct ScanDisplay {
    ScanId scanId = 0;
    std::optional<Ticket> ticket;
    SurveyOptionPtr surveyOption;
    // This device: a stamp it made is shown as the agent's own. None until read.
    DevicePtr device;
    // The device and the agent are read: a result can be shown.
    bool ready = false;
    bool isStartingScreen = true;
    bool isSearchTicket = false;
    // The lookup of this barcode broke: nothing was decided, and the agent is told so in place of a verdict.
    std::optional<std::string> lookupFailedBarcode;
    bool automaticStamp = false;
    bool isBlockingSurveyActive = false;
    bool offlineEntryValidationEnable = false;
    bool offlineEntryValidated = false;
    ResultDisplayStampStatus stampStatus = ResultDisplayStampStatus::unknown;
    // The details may offer the mark-down of this ticket.
    bool markDownAllowed = false;
    ScanStatusHeaderDisplay header;
    ScanResultPanelDisplay panel;
    // What the agent last heard of this scan (see heardVerdict): none until a signal is played.
    std::optional<ResultDisplayStatus> heard;
};

// The step of the road a signal is heard for.
enum class ScanCue {
    decided,          // the decision, where it is signalled
    stamped,          // a stamp written for the scan on display
    choiceAsked,      // several tickets answer the barcode
    lookupFailed,     // the lookup broke
    refused,          // a scan or an answer refused while a lookup waits
    offlineValidated, // the agent admitted an unknown barcode offline
};

// The verdict the agent hears at `cue`: what the panel paints, but for an answer chosen with a ticket.
ResultDisplayStatus heardVerdict(ScanCue cue, const Scan& scan, const ScanTicketManager& manager);

// What the display depends on besides the scan's state.
struct ScanDisplayContext {
    DevicePtr device;
    // The agent's roles allow marking down.
    bool markDownRoleAllowed = false;
    // Days before the end of validity from which the expiry is announced.
    std::int64_t expiryAlertDays = 0;
    // Which of the show, price and seat lines the top details show.
    TopDetailsSettings topDetails;
    // Left by the panel's last display: see ScanResultPanelDisplay::lastSurveyTitle.
    std::string lastSurveyTitle;
    DateTime now;
};

ScanDisplay makeScanDisplay(const ScanState& state, const ScanDisplayContext& context,
                            const ScanTicketManager& manager);

} // namespace quorvel
