#pragma once

#include "core/domain/model/ticket.h"

#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// The step the scan on display is in, with what that step holds. One phase at a time, for the scan whose id
// the state carries; an outcome of an older scan never moves it.
//
// The screen's old flags, as views of the phase (and of the state beside it):
//   _isStartingScreen        Idle, WaitingForChoice, ChoosingSurveyAnswer (the instructions are on screen)
//   _isSearchTicket          LookingUp, Stamping (a lookup, or the survey read before an entry, waits: scans
//                            are refused)
//   _isBlockingSurveyActive  ScanState::blockingSurvey is set (it outlives a rescan of its own ticket); the
//                            phase HeldBySurvey says that this scan's entry waits for it
//   _isDialogShowing, _isConfirmDialogShowing, _isPasswordDialogShowing
//                            the questions the session asked (ScanQuestion) and, for the first, a dialog the
//                            screen opened by itself
namespace scan_phase {

// Nothing asked for: the scan instructions are on screen.
struct Idle {};

// A barcode is being looked up (locally, online, or by the external check). The barcode is the scan's own.
struct LookingUp {};

// Several tickets answer the barcode: the agent is asked to choose one of these, found online or not.
struct WaitingForChoice {
    std::vector<Ticket> tickets;
    bool online = false;
};

// The scan's result is on display: a ticket decided, or a survey answer alone.
struct Decided {};

// An entry's stamp waits while the survey of its ticket is read; the write follows unless a survey holds it.
struct Stamping {};

// The entry of the ticket on display waits for the answer to its blocking survey. The survey itself is
// ScanState::blockingSurvey: it belongs to its ticket and outlives a rescan of it.
struct HeldBySurvey {};

// A survey answer is pressed: the instructions show until it is released.
struct ChoosingSurveyAnswer {};

// The lookup of the barcode broke (the database failed, say): nothing was decided or written, and the
// agent is told so in place of a verdict.
struct LookupFailed {
    std::string barcode;
};

} // namespace scan_phase

using ScanPhase = std::variant<scan_phase::Idle, scan_phase::LookingUp, scan_phase::WaitingForChoice,
                               scan_phase::Decided, scan_phase::Stamping, scan_phase::HeldBySurvey,
                               scan_phase::ChoosingSurveyAnswer, scan_phase::LookupFailed>;

// The instructions are on screen in place of a ticket.
inline bool showsInstructions(const ScanPhase& phase) {
    return std::holds_alternative<scan_phase::Idle>(phase) ||
           std::holds_alternative<scan_phase::WaitingForChoice>(phase) ||
           std::holds_alternative<scan_phase::ChoosingSurveyAnswer>(phase);
}

// Something of the scan on display is still under way: another scan is refused.
inline bool refusesScans(const ScanPhase& phase) {
    return std::holds_alternative<scan_phase::LookingUp>(phase) ||
           std::holds_alternative<scan_phase::Stamping>(phase);
}

} // namespace quorvel
