#pragma once

#include "core/application/scan/scan_session_display.h"

#include <vector>

namespace quorvel {

// The questions the scan session asked the agent and the dialogs the screen opened by itself, held until they
// close: while one is open, the scan field waits.
class ScanQuestions {
public:
    void ask(ScanQuestion question, ScanId scan);
    bool isAsked(ScanQuestion question) const;
    // The question asked for `scan` is no longer held; one a scan already let go of stays gone.
    void close(ScanId scan, ScanQuestion question);
    // A dialog the screen opened by itself (the manual search, the ticket's details, ...).
    void setScreenDialogShowing(bool showing) { _isScreenDialogShowing = showing; }

    // Anything open: the scan field waits.
    bool isAnyOpen() const { return !_asked.empty() || _isScreenDialogShowing; }
    // Something open that a scan makes give way: every question but the gate's password, which a scan never
    // answers, and the screen's own dialogs.
    bool isGivingWayToAScan() const;
    // A scan came: what gives way is let go of (the display closes its dialogs).
    void giveWayToAScan();

private:
    struct Asked {
        ScanQuestion question;
        ScanId scan;
    };
    static bool _givesWay(const Asked& asked) { return asked.question != ScanQuestion::gatePassword; }

    std::vector<Asked> _asked;
    bool _isScreenDialogShowing = false;
};

} // namespace quorvel
