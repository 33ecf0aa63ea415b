#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/value_object/date_time.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Which scan an outcome or a question belongs to: a new one for every ticket (or none) that takes the screen.
using ScanId = std::uint64_t;

// Why the session refuses or fails without a decision: the display warns the agent.
enum class ScanWarning {
    searchPending,    // a lookup waits: the barcode given is ignored
    lookupFailed,     // the lookup broke: nothing was decided or written
    stampWriteFailed, // the stamp could not be written: nothing was saved
    heldEntryDropped, // another scan took the screen from a ticket whose entry waited for its survey: that
                      // entry was not recorded
};

// A question the session asked the agent, held open until the display tells it closed (however it closed).
// A blocking survey is none: the state holds it until it is answered or its ticket leaves the screen.
enum class ScanQuestion {
    ticketChoice,         // several tickets answer one barcode
    ruleChoice,           // which rule the entry is forced on
    ruleConfirmation,     // the entry on the chosen rule
    markDownChoice,       // which entry to mark down
    markDownConfirmation, // the mark-down of one entry
    gate,                 // whether the gate chosen is the one of this door
    gatePassword,         // the password before the gate is changed
};

// The questions about the ticket on display, each asked by its dialog. Every question names its scan; its
// answer goes back to the session with that name, which ignores an answer of a scan that is no longer on
// display. A question's dialog tells its closing with `ScanSession::onQuestionClosed`.
class ScanTicketQuestions {
public:
    virtual ~ScanTicketQuestions() = default;

    virtual void askTicketChoice(ScanId scan, std::vector<Ticket> tickets, const std::string& barcode,
                                 bool online) = 0;
    // `offered`: the indexes of the ticket's rules with passages left.
    virtual void askZoneRule(ScanId scan, const Ticket& ticket, std::vector<std::int64_t> offered) = 0;
    virtual void confirmZoneRule(ScanId scan, const Ticket& ticket, std::int64_t index) = 0;
    virtual void askMarkDown(ScanId scan, const Ticket& ticket, BarcodeAuditList candidates) = 0;
    virtual void confirmMarkDown(ScanId scan, BarcodeAuditPtr stamp) = 0;
    // An older subscription was stamped in place of the one scanned.
    virtual void tellOlderSubscriptionStamped() = 0;
    // An older subscription is still valid: completes once the agent has closed the message.
    virtual QCoro::Task<> tellOlderSubscriptionStillValid(std::optional<DateTime> validityEnd) = 0;
};

// The gate the session starts with, confirmed by the agent or changed behind its password.
class ScanGateQuestions {
public:
    virtual ~ScanGateQuestions() = default;

    // Whether the gate chosen is the one of this door.
    virtual void confirmGate(ScanId scan, const Gate& gate) = 0;
    // The password that guards a change of gate.
    virtual void askGatePassword(ScanId scan) = 0;
};

// A blocking survey holds the entry: on a phone it opens over the screen until answered.
class ScanSurveyHold {
public:
    virtual ~ScanSurveyHold() = default;

    virtual void holdForBlockingSurvey() = 0;
    virtual void dropBlockingSurvey() = 0;
};

// What the scan session asks of the screen: to show its state and its signals, and the dialogs that ask the
// agent.
class ScanSessionDisplay {
public:
    virtual ~ScanSessionDisplay() = default;

    // The session's state changed: show it. Several changes in a row may be shown by one redraw.
    virtual void showState() = 0;
    // A new scan took the screen, whatever route brought it: what covers its result gives way.
    virtual void scanTaken() = 0;
    // Runs `shown` once the state last given to `showState` is on screen.
    virtual void afterShown(std::function<void()> shown) = 0;
    // `barcode`: the barcode the warning is about (the lookup under way, for a search pending; the held
    // ticket's, for an entry dropped).
    virtual void showWarning(ScanWarning warning, const std::string& barcode) = 0;
    // The sound and vibration of a result.
    virtual void playSignal(ResultDisplayStatus verdict, ResultDisplayStampStatus stamp) = 0;
    virtual void closeTopDialog() = 0;

    virtual ScanTicketQuestions& ticketQuestions() = 0;
    virtual ScanGateQuestions& gateQuestions() = 0;
    virtual ScanSurveyHold& surveyHold() = 0;
};

} // namespace quorvel
