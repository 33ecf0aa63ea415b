#pragma once

#include "core/application/scan/scan_session_display.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "ui/scan/scan_ticket_choice_widget.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace quorvel {

class Clock;
class ScanSession;

// What a dialog holds while it is open: the scan field, for a dialog the screen opens by itself, or nothing
// (a question the session asked is held by the session, which its closing tells).
enum class ScanDialogHold { scanField, nothing };

// The scan screen's questions to the agent, each answered back to the session with the scan it was asked for.
class ScanSessionDialogs final : public ScanTicketQuestions {
public:
    // Opens a dialog over the screen, holding what it holds until it closes.
    using Opener = std::function<QWidget*(QWidget* dialog, ScanDialogHold hold, bool closeOnOutsideTap,
                                          std::function<void()> onClosed)>;

    // The ticket's details, which give way to a mark-down's questions and come back when the agent leaves
    // them unanswered.
    struct Details {
        std::function<void()> close;
        std::function<void(ScanId scan)> bringBack;
    };

    // `cards`: what the cards of the ticket choice read.
    ScanSessionDialogs(QWidget& screen, ScanSession& session, const Clock& clock,
                       ScanTicketChoiceWidget::Services cards, Opener open, Details details);

    void askTicketChoice(ScanId scan, std::vector<Ticket> tickets, const std::string& barcode,
                         bool online) override;
    void askZoneRule(ScanId scan, const Ticket& ticket, std::vector<std::int64_t> offered) override;
    void confirmZoneRule(ScanId scan, const Ticket& ticket, std::int64_t index) override;
    void askMarkDown(ScanId scan, const Ticket& ticket, BarcodeAuditList candidates) override;
    void confirmMarkDown(ScanId scan, BarcodeAuditPtr stamp) override;
    void tellOlderSubscriptionStamped() override;
    QCoro::Task<> tellOlderSubscriptionStillValid(std::optional<DateTime> validityEnd) override;
    void confirmManualCounterReset();

    using MessageOpener = std::function<void(QWidget*, bool, std::function<void()>)>;
    // Opens the dialog of a question the session asked; its closing tells the session.
    MessageOpener asked(ScanId scan, ScanQuestion question);

private:
    // Opens a message's dialog through the screen, holding what `hold` says.
    MessageOpener opener(ScanDialogHold hold);
    // What a mark-down's question does when it closes unanswered (Escape, Cancel, Refuse, a tap outside):
    // only that layer goes, the details it came from are back, while the scan is still the one shown.
    std::function<void()> backToDetails(ScanId scan) const;

    QWidget& _screen;
    ScanSession& _session;
    const Clock& _clock;
    ScanTicketChoiceWidget::Services _cards;
    Opener _open;
    Details _details;
};

} // namespace quorvel
