#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/ticket.h"

#include <optional>

namespace quorvel {

// The colour a result is painted in, by its meaning: the screen holds the colours themselves.
enum class ResultColourRole {
    valid,   // green
    warning, // orange
    notValid // red
};

// The glyphs a result, a status or a stamp is drawn with.
enum class ResultIcon { none, questionMark, restore, crossedCircle, checkCircle, warningTriangle, wifiOff };

// What the result panel is decided from; `verdict` is absent when nothing could be decided.
struct TicketResultState {
    const Ticket* ticket = nullptr;
    std::optional<ResultDisplayStatus> verdict;
    ResultDisplayStampStatus stampStatus = ResultDisplayStampStatus::unknown;
    bool automaticStamp = false;
    bool isBlockingSurveyActive = false;
    bool offlineEntryValidationEnable = false;
    bool offlineEntryValidated = false;
};

// The one action the result panel offers.
enum class ResultPanelButton { none, validateOfflineEntry, stamp };

// The colour of the panel and of the status header.
ResultColourRole resultStatusColourRole(const TicketResultState& state);
// The "Stamp" button may be offered.
bool ticketIsCompostable(const TicketResultState& state);
bool showOfflineEntryValidationButton(const TicketResultState& state);
// The offline validation wins over "Stamp".
ResultPanelButton resultPanelButton(const TicketResultState& state);
// The top details open with the price-proof line.
bool ticketDisplayingProofNeeded(const TicketResultState& state);

} // namespace quorvel
