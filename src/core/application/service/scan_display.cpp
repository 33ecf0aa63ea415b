/*
 * Builds the snapshot of one scan that the screen draws, from the scan state, a context and the
 * ticket manager. makeScanDisplay first copies the plain facts into the display, then has the
 * panel and the header decided from that half-filled display, so a fact they read must be set
 * before them. The scan state and the context are only read; the survey title that moves on comes
 * back inside the panel.
 */
#include "core/application/service/scan_display.h"

#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"

namespace quorvel {

namespace {

ScanResultPanelDisplay decidePanel(const ScanDisplay& display, const ScanDisplayContext& context,
                                   const ScanTicketManager& manager) {
    // Null when a survey answer stands alone or nothing is on display. The pointer borrows from
    // the display, which must outlive its use here.
    const Ticket* ticket = display.ticket ? &*display.ticket : nullptr;
    TicketResultState state;
    state.ticket = ticket;
    state.verdict = SurveyManager::getTicketDisplayStatus(ticket, display.surveyOption.get(), manager);
    state.stampStatus = display.stampStatus;
    state.automaticStamp = display.automaticStamp;
    state.isBlockingSurveyActive = display.isBlockingSurveyActive;
    state.offlineEntryValidationEnable = display.offlineEntryValidationEnable;
    state.offlineEntryValidated = display.offlineEntryValidated;
    ScanResultPanelDisplay panel;
    // The verdict was assigned above, so it always holds a value here. The colour, button and
    // proof rules take the whole state, so it has to be filled before they are called.
    panel.verdict = *state.verdict;
    panel.colour = resultStatusColourRole(state);
    panel.action = resultPanelButton(state);
    panel.proofNeeded = ticketDisplayingProofNeeded(state);
    // Without a panel on screen the title passes through unchanged; otherwise the detail lines
    // work on this copy.
    panel.lastSurveyTitle = context.lastSurveyTitle;
    // Only a panel on screen moves on the survey title its lines leave behind.
    if (display.ready && !display.isStartingScreen && !display.isSearchTicket &&
        !display.lookupFailedBarcode) {
        TopDetailsSettings settings = context.topDetails;
        settings.expiryAlertDays = context.expiryAlertDays;
        panel.topDetails = decideTopDetails(ticket, display.surveyOption.get(), panel.proofNeeded, settings,
                                            context.now, panel.lastSurveyTitle);
    }
    return panel;
}

ScanStatusHeaderDisplay decideHeader(const ScanDisplay& display, const ScanDisplayContext& context,
                                     const ScanTicketManager& manager) {
    const Ticket* ticket = display.ticket ? &*display.ticket : nullptr;
    const SurveyOption* option = display.surveyOption.get();
    ScanStatusHeaderState state;
    state.ticket = ticket;
    state.surveyOption = option;
    state.device = display.device.get();
    // The header has its own verdict rule, separate from the panel's, so a change to one does not
    // reach the other.
    state.verdict = headerVerdict(ticket, option, manager);
    state.stampStatus = display.stampStatus;
    state.isBlockingSurveyActive = display.isBlockingSurveyActive;
    state.offlineEntryValidated = display.offlineEntryValidated;
    // With neither a blocking survey nor an answer, the survey text keeps its default.
    if (display.isBlockingSurveyActive || option) {
        state.surveyStatusText = SurveyManager::getStatusText(ticket, option, display.isBlockingSurveyActive);
    }
    state.expiryAlertDays = context.expiryAlertDays;
    state.now = context.now;
    ScanStatusHeaderDisplay header;
    header.verdict = state.verdict;
    header.colour = headerColourRole(state);
    header.title = headerTitle(state);
    header.detail = headerDetail(state);
    // The colour depends on the detail text, so the text must be decided first.
    header.detailColour = headerDetailColourRole(state, header.detail);
    header.icon = scanStatusIcon(state);
    return header;
}

} // namespace

ScanDisplay makeScanDisplay(const ScanState& state, const ScanDisplayContext& context,
                            const ScanTicketManager& manager) {
    ScanDisplay display;
    display.scanId = state.scanId;
    display.ticket = state.currentTicket;
    display.surveyOption = state.surveyOptionChosen;
    display.device = context.device;
    display.ready = state.ready;
    display.isStartingScreen = state.isStartingScreen();
    display.isSearchTicket = state.isSearchTicket();
    // Filled only in the LookupFailed phase; its presence makes the panel leave out the detail
    // lines.
    if (const auto* failed = std::get_if<scan_phase::LookupFailed>(&state.phase)) {
        display.lookupFailedBarcode = failed->barcode;
    }
    display.automaticStamp = state.isAutoStamped;
    display.isBlockingSurveyActive = state.isBlockingSurveyActive();
    display.offlineEntryValidationEnable = state.isOfflineEntryValidationShown;
    display.offlineEntryValidated = state.isOfflineEntryValidated;
    display.stampStatus = state.resultDisplayStampStatusResult;
    // A ticket the server answered for has no stamp of this device to give back (and is not asked, which
    // would log an error at every redraw).
    display.markDownAllowed = context.markDownRoleAllowed && state.currentTicket &&
                              !state.isBlockingSurveyActive() &&
                              state.currentTicket->isScanExternal != true &&
                              !manager.getMarkableDownBarcodeAuditList(*state.currentTicket).empty();
    // Both read the fields set above, so a new field they need belongs before this line.
    display.panel = decidePanel(display, context, manager);
    display.header = decideHeader(display, context, manager);
    return display;
}

} // namespace quorvel
