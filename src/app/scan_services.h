#pragma once

#include "ui/scan/scan_tickets_screen.h"

namespace quorvel {

// What the scan screen uses, resolved from the start-up's registrations; a new scan manager and
// synchronisation each time, as each screen keeps its own.
ScanTicketsScreen::Services scanTicketsServices();

} // namespace quorvel
