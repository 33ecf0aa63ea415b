#include "ui/scan/ticket_result_rules.h"

#include "core/domain/enum/ticket_status.h"

#include <algorithm>

namespace quorvel {

QRgb resultStatusColor(const TicketResultState& state) {
    if (state.offlineEntryValidated) {
        return result_colors::kGreen;
    }
    if (state.isBlockingSurveyActive) {
        return result_colors::kOrange;
    }
    if (state.verdict == ResultDisplayStatus::valid) {
        return result_colors::kGreen;
    }
    if (state.verdict == ResultDisplayStatus::warning) {
        if (state.stampStatus == ResultDisplayStampStatus::valid) {
            return result_colors::kGreen;
        }
        if (state.stampStatus == ResultDisplayStampStatus::unknown) {
            return result_colors::kOrange;
        }
    }
    return result_colors::kRed;
}

bool ticketIsCompostable(const TicketResultState& state) {
    if (state.isBlockingSurveyActive || !state.ticket) {
        return false;
    }
    const bool validOrWarning =
        state.verdict == ResultDisplayStatus::valid || state.verdict == ResultDisplayStatus::warning;
    if (state.ticket->isScanExternal.value_or(false)) {
        return !state.automaticStamp && validOrWarning;
    }
    if (state.ticket->passRemaining.value_or(0) <= 0 ||
        state.stampStatus != ResultDisplayStampStatus::unknown) {
        return false;
    }
    return (state.verdict == ResultDisplayStatus::valid && !state.automaticStamp) ||
           state.verdict == ResultDisplayStatus::warning;
}

bool showOfflineEntryValidationButton(const TicketResultState& state) {
    return state.offlineEntryValidationEnable && !state.offlineEntryValidated && state.ticket &&
           state.ticket->status == TicketStatus::unknown;
}

ResultPanelButton resultPanelButton(const TicketResultState& state) {
    if (showOfflineEntryValidationButton(state)) {
        return ResultPanelButton::validateOfflineEntry;
    }
    return ticketIsCompostable(state) ? ResultPanelButton::stamp : ResultPanelButton::none;
}

bool ticketDisplayingProofNeeded(const TicketResultState& state) {
    return state.ticket && state.stampStatus == ResultDisplayStampStatus::unknown &&
           state.verdict != ResultDisplayStatus::notValid &&
           state.ticket->isPriceProofRequired.value_or(false);
}

int resultTopDetailsHeight(int areaHeight, ResultPanelButton button) {
    const int buttonZone = button == ResultPanelButton::none ? 0 : 75;
    return std::max(0, areaHeight - buttonZone);
}

} // namespace quorvel
