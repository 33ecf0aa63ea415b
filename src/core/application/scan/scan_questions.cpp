/*
 * Open questions sit in a list of question and scan pairs, beside one flag for the screen's own
 * dialogs. Asking appends a pair without looking for a duplicate, and a scan sweeps out whatever
 * gives way.
 */
#include "core/application/scan/scan_questions.h"

#include <algorithm>

namespace quorvel {

void ScanQuestions::ask(ScanQuestion question, ScanId scan) {
    _asked.push_back({question, scan});
}

bool ScanQuestions::isAsked(ScanQuestion question) const {
    return std::any_of(_asked.begin(), _asked.end(),
                       [&](const Asked& asked) { return asked.question == question; });
}

void ScanQuestions::close(ScanId scan, ScanQuestion question) {
    // Both parts must match, so a late close from an older scan leaves the newer one's question
    // open.
    const auto asked = std::find_if(_asked.begin(), _asked.end(), [&](const Asked& open) {
        return open.question == question && open.scan == scan;
    });
    if (asked != _asked.end()) {
        _asked.erase(asked);
    }
}

bool ScanQuestions::isGivingWayToAScan() const {
    return _isScreenDialogShowing || std::any_of(_asked.begin(), _asked.end(), _givesWay);
}

void ScanQuestions::giveWayToAScan() {
    _isScreenDialogShowing = false;
    std::erase_if(_asked, _givesWay);
}

} // namespace quorvel
