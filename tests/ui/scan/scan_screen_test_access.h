#pragma once

#include "ui/scan/scan_tickets_screen.h"

namespace quorvel {

// Reaches the screen's handler of a ticket picked in the manual search, and its dialog flag.
struct ScanSurveyFlowsTestAccess {
    static void pick(ScanTicketsScreen& screen, Ticket ticket, std::string barcode, QString search) {
        auto picking = screen._onTicketSelectedWithSurveyAnalysis(std::move(ticket), std::move(barcode),
                                                                  std::move(search));
    }
    static bool isDialogShowing(const ScanTicketsScreen& screen) { return screen._isDialogShowing; }
};

} // namespace quorvel
