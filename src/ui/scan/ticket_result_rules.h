#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/ticket.h"

#include <QRgb>

#include <optional>

namespace quorvel {

// The verdict colours, the same on every view of a scan result.
namespace result_colors {
inline constexpr QRgb kGreen = 0xFF27A83C;
inline constexpr QRgb kOrange = 0xFFFF9800;
inline constexpr QRgb kRed = 0xFFD93131;
inline constexpr QRgb kGrey = 0xFF9E9E9E;
} // namespace result_colors

// The glyphs a result, a status or a stamp is drawn with.
enum class ResultIcon { none, questionMark, restore, crossedCircle, checkCircle, warningTriangle, wifiOff };

// What the result panel is drawn from; `verdict` is absent when nothing could be decided.
struct TicketResultState {
    const Ticket* ticket = nullptr;
    std::optional<ResultDisplayStatus> verdict;
    ResultDisplayStampStatus stampStatus = ResultDisplayStampStatus::unknown;
    bool automaticStamp = false;
    bool isBlockingSurveyActive = false;
    bool offlineEntryValidationEnable = false;
    bool offlineEntryValidated = false;
};

enum class ResultPanelButton { none, validateOfflineEntry, stamp };

// The colour of the panel and of the status header.
QRgb resultStatusColor(const TicketResultState& state);
// The "Stamp" button may be offered.
bool ticketIsCompostable(const TicketResultState& state);
bool showOfflineEntryValidationButton(const TicketResultState& state);
// The offline validation wins over "Stamp".
ResultPanelButton resultPanelButton(const TicketResultState& state);
// The top details open with the price-proof line.
bool ticketDisplayingProofNeeded(const TicketResultState& state);
// Height left to the top details once the button zone is taken.
int resultTopDetailsHeight(int areaHeight, ResultPanelButton button);

} // namespace quorvel
