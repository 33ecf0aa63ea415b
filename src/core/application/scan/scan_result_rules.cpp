/*
 * Pure functions of a TicketResultState that turn the verdict, the stamp status and a few flags
 * into a colour, a button and the price-proof line. The order of the tests carries the rules,
 * since an earlier return wins over the later ones.
 */
#include "core/application/scan/scan_result_rules.h"

#include "core/domain/enum/ticket_status.h"

namespace quorvel {

ResultColourRole resultStatusColourRole(const TicketResultState& state) {
    if (state.offlineEntryValidated) {
        return ResultColourRole::valid;
    }
    if (state.isBlockingSurveyActive) {
        return ResultColourRole::warning;
    }
    if (state.verdict == ResultDisplayStatus::valid) {
        return ResultColourRole::valid;
    }
    // A stamp status that is neither valid nor unknown falls through to red, as does an absent
    // verdict.
    if (state.verdict == ResultDisplayStatus::warning) {
        if (state.stampStatus == ResultDisplayStampStatus::valid) {
            return ResultColourRole::valid;
        }
        if (state.stampStatus == ResultDisplayStampStatus::unknown) {
            return ResultColourRole::warning;
        }
    }
    return ResultColourRole::notValid;
}

bool ticketIsCompostable(const TicketResultState& state) {
    if (state.isBlockingSurveyActive || !state.ticket) {
        return false;
    }
    const bool validOrWarning =
        state.verdict == ResultDisplayStatus::valid || state.verdict == ResultDisplayStatus::warning;
    // Tested before the passes, so an external ticket can be stamped even with passRemaining
    // absent or at 0.
    if (state.ticket->isScanExternal.value_or(false)) {
        return !state.automaticStamp && validOrWarning;
    }
    if (state.ticket->passRemaining.value_or(0) <= 0 ||
        state.stampStatus != ResultDisplayStampStatus::unknown) {
        return false;
    }
    // automaticStamp takes the button from a valid ticket but not from a warning: with 1 pass left
    // and no stamp known, valid gives false and warning gives true.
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

} // namespace quorvel
