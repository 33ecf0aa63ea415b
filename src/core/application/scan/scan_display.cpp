/*
 * Builds the complete value the scan screen draws from the scan state and its context.
 * makeScanDisplay first copies the plain fields, then passes the partly filled display to two
 * helpers that derive the result panel and the header from it. heardVerdict stands apart: it
 * chooses the verdict for a sound cue, which can differ from the painted one.
 */
#include "core/application/scan/scan_display.h"

#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"

namespace quorvel {

namespace {

// Collects the inputs in one state first, so that the colour, the button and the proof flag all
// follow from the same verdict. The ticket pointer is borrowed from `display`, and is null when
// there is no ticket.
ScanResultPanelDisplay decidePanel(const ScanDisplay& display, const ScanDisplayContext& context,
                                   const ScanTicketManager& manager) {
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
    panel.verdict = *state.verdict;
    panel.colour = resultStatusColourRole(state);
    panel.action = resultPanelButton(state);
    panel.proofNeeded = ticketDisplayingProofNeeded(state);
    panel.lastSurveyTitle = context.lastSurveyTitle;
    // Only a panel on screen moves on the survey title its lines leave behind.
    if (display.ready && !display.isStartingScreen && !display.isSearchTicket &&
        !display.lookupFailedBarcode) {
        // A copy, since the context is read-only here; its alert days replace whatever the copied
        // settings carried.
        TopDetailsSettings settings = context.topDetails;
        settings.expiryAlertDays = context.expiryAlertDays;
        // Has to come after the context's title is copied into the panel: copying it later would
        // overwrite the title this call leaves there.
        panel.topDetails = decideTopDetails(ticket, display.surveyOption.get(), panel.proofNeeded, settings,
                                            context.now, panel.lastSurveyTitle);
    }
    return panel;
}

// Works like the panel, but takes its verdict from headerVerdict, so the two need not agree.
ScanStatusHeaderDisplay decideHeader(const ScanDisplay& display, const ScanDisplayContext& context,
                                     const ScanTicketManager& manager) {
    const Ticket* ticket = display.ticket ? &*display.ticket : nullptr;
    const SurveyOption* option = display.surveyOption.get();
    ScanStatusHeaderState state;
    state.ticket = ticket;
    state.surveyOption = option;
    state.device = display.device.get();
    state.verdict = headerVerdict(ticket, option, manager);
    state.stampStatus = display.stampStatus;
    state.isBlockingSurveyActive = display.isBlockingSurveyActive;
    state.offlineEntryValidated = display.offlineEntryValidated;
    // Without a blocking survey or an answer there is no survey text to ask for, and the field
    // keeps its initial value.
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
    // Needs the detail chosen just before, as its colour depends on which one is shown.
    header.detailColour = headerDetailColourRole(state, header.detail);
    header.icon = scanStatusIcon(state);
    return header;
}

} // namespace

// Some cues fix the verdict by themselves; the others depend on the ticket or the answer.
ResultDisplayStatus heardVerdict(ScanCue cue, const Scan& scan, const ScanTicketManager& manager) {
    switch (cue) {
    case ScanCue::choiceAsked:
    case ScanCue::lookupFailed:
    case ScanCue::refused:
        return ResultDisplayStatus::warning;
    case ScanCue::offlineValidated:
        // The holder is admitted: the unknown barcode stays painted as such, on green.
        return ResultDisplayStatus::valid;
    // These leave the switch for the lookup below. With no default case, a new cue would end up
    // there too unless it is given its own case.
    case ScanCue::decided:
    case ScanCue::stamped:
        break;
    }
    const Ticket* ticket = scan.currentTicket ? &*scan.currentTicket : nullptr;
    // The one case where the ear and the eye differ: an answer chosen with a ticket is painted by the
    // answer's rules, but heard by the ticket's own verdict (an answer alone is heard as painted).
    const SurveyOption* option = ticket ? nullptr : scan.surveyOptionChosen.get();
    return SurveyManager::getTicketDisplayStatus(ticket, option, manager);
}

// The ticket is copied by value, so later changes to the scan's ticket do not reach the display,
// while the answer and the device are shared with their sources.
ScanDisplay makeScanDisplay(const ScanState& state, const ScanDisplayContext& context,
                            const ScanTicketManager& manager) {
    const Scan& scan = state.scan;
    ScanDisplay display;
    display.scanId = scan.scanId;
    display.ticket = scan.currentTicket;
    display.surveyOption = scan.surveyOptionChosen;
    display.device = context.device;
    display.ready = state.ready;
    display.isStartingScreen = state.isStartingScreen();
    display.isSearchTicket = state.isSearchTicket();
    // In the other phases the barcode stays empty, which is one of the conditions for the panel to
    // get its top details.
    if (const auto* failed = std::get_if<scan_phase::LookupFailed>(&scan.phase)) {
        display.lookupFailedBarcode = failed->barcode;
    }
    display.automaticStamp = scan.isAutoStamped;
    display.isBlockingSurveyActive = state.isBlockingSurveyActive();
    display.offlineEntryValidationEnable = scan.isOfflineEntryValidationShown;
    display.offlineEntryValidated = scan.isOfflineEntryValidated;
    display.stampStatus = scan.resultDisplayStampStatusResult;
    // A ticket the server answered for has no stamp of this device to give back (and is not asked, which
    // would log an error at every redraw).
    display.markDownAllowed = context.markDownRoleAllowed && scan.currentTicket &&
                              !state.isBlockingSurveyActive() && scan.currentTicket->isScanExternal != true &&
                              !manager.getMarkableDownBarcodeAuditList(*scan.currentTicket).empty();
    // Panel and header come after the fields above because both read them from `display`; a field
    // assigned later would reach them with its initial value.
    display.panel = decidePanel(display, context, manager);
    display.header = decideHeader(display, context, manager);
    // Passed on as the scan holds it; heardVerdict is not called here.
    display.heard = scan.heard;
    return display;
}

} // namespace quorvel
