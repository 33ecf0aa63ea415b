/*
 * Builds the dialogs that put a scan's questions to the agent and turns the answers into calls on
 * the scan session. A question method assembles its cards, hands them to showChoice or
 * showMessage, and returns at once; the answer comes later through a card's callback, a button's
 * action or the dialog's closing. Questions tied to a scan open through asked(), which reports the
 * closing to the session under the scan's id before running the dialog's own closing. Plain
 * notices and the counter reset open through opener() and report no question. Where the closing
 * must know what was pressed, the button and the closing share a heap-allocated flag that starts
 * false.
 */
#include "ui/scan/scan_session_dialogs.h"

#include "core/application/scan/scan_session.h"
#include "core/platform/clock.h"
#include "ui/common/control_scroll_area.h"
#include "ui/common/dialog_closing.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_barcode_audit_choice_widget.h"
#include "ui/scan/scan_ticket_choice_widget.h"
#include "ui/scan/scan_zone_rule_choice_widget.h"
#include "ui/shell/navigator.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QLabel* centredText(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The cards to choose from, as tall as they are up to half the window, scrolling beyond.
QWidget* scrollingCards(QWidget* cards, const QWidget& screen) {
    auto* scroll = newControlScrollArea();
    scroll->setObjectName(QStringLiteral("choiceCardsScroll"));
    // Lets the viewport set the width of the cards; otherwise they would stay at their own size,
    // and with the horizontal bar off whatever is too wide could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    cards->setStyleSheet(QStringLiteral("background: transparent;"));
    // The scroll area becomes the parent of the cards and deletes them with itself. The rows must
    // already be in the layout by now, because the size hint below is read just once.
    scroll->setWidget(cards);
    // In a window 800 high, cards that need 300 give a minimum of 300, and cards that need 900
    // give 400 and scroll for the rest. It is a minimum, so a layout with room to spare may still
    // make the area taller.
    scroll->setMinimumHeight(std::min(cards->sizeHint().height(), screen.window()->height() / 2));
    return scroll;
}

// The question over the card it is about.
QWidget* questionOverCard(const QString& question, QWidget* card) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Adding the label and the card to the layout makes them children of the content widget, so
    // the caller has a single widget to hand over.
    column->addWidget(centredText(question));
    column->addWidget(card);
    return content;
}

} // namespace

// The screen, session and clock are kept as references and must outlive this object; the card
// services, the opener and the details callbacks are its own copies.
ScanSessionDialogs::ScanSessionDialogs(QWidget& screen, ScanSession& session, const Clock& clock,
                                       ScanTicketChoiceWidget::Services cards, Opener open, Details details)
    : _screen(screen), _session(session), _clock(clock), _cards(std::move(cards)), _open(std::move(open)),
      _details(std::move(details)) {}

// Shows one card per ticket, with the scanned barcode in the subtitle. Picking a card answers the
// session straight from the card's callback. Cancel has no action of its own: the session learns
// of it through the closing that asked() reports.
void ScanSessionDialogs::askTicketChoice(ScanId scan, std::vector<Ticket> tickets, const std::string& barcode,
                                         bool online) {
    (void)online;
    const S s = S::of(&_screen);
    const QString subtitle = "\n" + s.scanDetailsBarcode(1) + " " + QString::fromStdString(barcode);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        ScanTicketChoiceWidget::Config card;
        card.ticket = tickets[i];
        card.gate = _session.gate();
        card.isFullTicket = true;
        // The barcode sent to the session is the one the card passes in, which hides the method's
        // parameter of the same name. The scan id is captured by value, so a late answer still
        // names the scan it was asked for.
        card.onSelect = [this, scan](const Ticket& ticket, const std::string& barcode) {
            _session.onSelectTicketChoiceButton(scan, ticket, barcode);
        };
        auto* row = new ScanTicketChoiceWidget(_cards, std::move(card));
        row->setObjectName(QStringLiteral("ticketChoiceRow%1").arg(i));
        // Each row keeps the height its texts need: a long list scrolls instead.
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        rows->addWidget(row);
    }
    // Takes up the spare height when the rows are shorter than the viewport, so that they stay
    // together at the top.
    rows->addStretch(1);
    showChoice(&_screen, s.chooseOneTicket(), subtitle, scrollingCards(list, _screen),
               {{s.cancel(), MessageButtonStyle::secondary, {}, QStringLiteral("ticketChoiceCancelButton")}},
               {.objectName = QStringLiteral("ticketChoiceDialog"),
                .open = asked(scan, ScanQuestion::ticketChoice)});
}

// The offered values are indexes into the ticket's zoneRules, not positions in the list shown.
// With {2, 5} the dialog has the rows zoneRuleChoiceRow2 and zoneRuleChoiceRow5, and picking the
// second sends 5. The caller must pass a ticket that has zoneRules and indexes within it, as both
// are dereferenced directly.
void ScanSessionDialogs::askZoneRule(ScanId scan, const Ticket& ticket, std::vector<std::int64_t> offered) {
    const S s = S::of(&_screen);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const auto index : offered) {
        const auto& rule = *(*ticket.zoneRules)[std::size_t(index)];
        auto* row =
            new ScanZoneRuleChoiceWidget(rule, index, ticket, _clock, [this, scan](std::int64_t chosen) {
                _session.onSelectZoneRule(scan, chosen, true);
            });
        row->setObjectName(QStringLiteral("zoneRuleChoiceRow%1").arg(index));
        rows->addWidget(row);
    }
    rows->addStretch(1);
    // Refusing is an answer in itself: the action tells the session first, and the closing
    // follows. Leaving with Escape skips the action, so the session then hears of the closing
    // alone.
    const MessageButton refuse{s.refuse(), MessageButtonStyle::secondary,
                               [this, scan] { _session.onCancelZoneRuleChoiceButton(scan); },
                               QStringLiteral("zoneRuleRefuseButton"), MessageButtonClosing::afterAction};
    showChoice(&_screen, s.chooseOneRule(), QString(), scrollingCards(list, _screen), {refuse},
               {.objectName = QStringLiteral("zoneRuleChoiceDialog"),
                .open = asked(scan, ScanQuestion::ruleChoice)});
}

// Asks for a yes or no on one rule, under the same index precondition as askZoneRule. Stamp sets
// the flag and calls onAcceptZoneRuleChoiceButton; the closing then sends onQuestionClosed,
// followed by onZoneRuleConfirmationClosed with true. Refuse calls onCancelZoneRuleChoiceButton
// and ends with false, and so does Escape, but without the cancel call.
void ScanSessionDialogs::confirmZoneRule(ScanId scan, const Ticket& ticket, std::int64_t index) {
    const S s = S::of(&_screen);
    // The empty callback makes this card a display of the rule: the answer comes from the buttons.
    auto* card =
        new ScanZoneRuleChoiceWidget(*(*ticket.zoneRules)[std::size_t(index)], index, ticket, _clock, {});
    card->setObjectName(QStringLiteral("zoneRuleConfirmCard"));
    auto* content = questionOverCard(s.confirmStampMessage(), card);
    // Shared rather than local, because the button's action and the closing both run after this
    // method has returned.
    auto accepted = std::make_shared<bool>(false);
    // The answer comes before the closing, which reads it.
    const MessageButton refuse{s.refuse(), MessageButtonStyle::secondary,
                               [this, scan] { _session.onCancelZoneRuleChoiceButton(scan); },
                               QStringLiteral("zoneRuleConfirmRefuseButton"),
                               MessageButtonClosing::afterAction};
    const MessageButton stamp{s.scanStamp(), MessageButtonStyle::main,
                              [this, scan, accepted] {
                                  *accepted = true;
                                  _session.onAcceptZoneRuleChoiceButton(scan);
                              },
                              QStringLiteral("zoneRuleConfirmStampButton"),
                              MessageButtonClosing::afterAction};
    // Both buttons write a stamp: the focus starts on the dialog itself, whose way out (Escape, a tap
    // outside) changes nothing.
    showMessage(&_screen, s.warningTitle(), content, {refuse, stamp},
                {.objectName = QStringLiteral("zoneRuleConfirmDialog"),
                 .focusStartsOnWayOut = true,
                 .onClosed =
                     [session = QPointer<ScanSession>(&_session), scan, accepted] {
                         // The dialog can close while the session is being torn down; the guarded
                         // pointer is then null and there is nobody left to tell.
                         if (session) {
                             session->onZoneRuleConfirmationClosed(scan, *accepted);
                         }
                     },
                 .open = asked(scan, ScanQuestion::ruleConfirmation)});
}

void ScanSessionDialogs::askMarkDown(ScanId scan, const Ticket&, BarcodeAuditList candidates) {
    // The mark-down comes from the details: they give way to the question.
    _details.close();
    const S s = S::of(&_screen);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    // A guarded pointer to the list, which also serves to find the dialog to close. It turns null
    // once the list is destroyed, so a late pick does nothing.
    QPointer<QWidget> cards(list);
    auto chosen = std::make_shared<bool>(false);
    const auto choose = [this, cards, scan, chosen](const BarcodeAuditPtr& stamp) {
        // The confirmation takes the choice's place.
        *chosen = true;
        // The session is told only after the navigator has closed this dialog, so a confirmation
        // asked in response does not open over the list. If the list is gone or the navigator does
        // not close it, no choice is sent.
        if (cards && Navigator::of(&_screen)->closeDialog(cards)) {
            _session.onSelectMarkDownChoice(scan, stamp);
        }
    };
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto* row = new ScanBarcodeAuditChoiceWidget(candidates[i], _session.device().get(), choose);
        // Named by position in the candidates, unlike the zone rule rows, which are named by the
        // rule's index.
        row->setObjectName(QStringLiteral("markDownChoiceRow%1").arg(i));
        rows->addWidget(row);
    }
    rows->addStretch(1);
    showChoice(
        &_screen, s.markDown(), s.chooseOneBarcodeAudit(), scrollingCards(list, _screen),
        {{s.cancel(), MessageButtonStyle::secondary, {}, QStringLiteral("markDownChoiceCancelButton")}},
        {.objectName = QStringLiteral("markDownChoiceDialog"),
         .onClosed =
             [chosen, back = backToDetails(scan)] {
                 if (!*chosen) {
                     back();
                 }
             },
         .open = asked(scan, ScanQuestion::markDownChoice)});
}

// Unlike the zone rule confirmation, the button's action makes no call on the session; it records
// the answer, and the closing acts on it. Accepting leads to onQuestionClosed and then
// onMarkDownAccepted, while any other way out leads to onQuestionClosed and then the return to the
// details.
void ScanSessionDialogs::confirmMarkDown(ScanId scan, BarcodeAuditPtr stamp) {
    _details.close();
    const S s = S::of(&_screen);
    auto* card = new ScanBarcodeAuditChoiceWidget(stamp, _session.device().get(), {});
    card->setObjectName(QStringLiteral("markDownConfirmCard"));
    auto accepted = std::make_shared<bool>(false);
    const MessageButton refuse{
        s.refuse(), MessageButtonStyle::secondary, {}, QStringLiteral("markDownConfirmRefuseButton")};
    // The action has to run before the closing: in the opposite order the closing would read
    // false, and an accepted mark-down would be treated as refused.
    const MessageButton accept{s.markDown(), MessageButtonStyle::main, [accepted] { *accepted = true; },
                               QStringLiteral("markDownConfirmButton"), MessageButtonClosing::afterAction};
    // Stamped once the confirmation has closed (after the answer), so the question is no longer open when the
    // result shows.
    showMessage(&_screen, s.confirmationTitle(), questionOverCard(s.confirmMarkDownMessage(), card),
                {refuse, accept},
                {.objectName = QStringLiteral("markDownConfirmDialog"),
                 .focusStartsOnWayOut = true,
                 .onClosed =
                     [session = QPointer<ScanSession>(&_session), scan, accepted, stamp,
                      back = backToDetails(scan)] {
                         // Without a session there is neither a stamp to write nor a verdict for
                         // the details to return to.
                         if (!session) {
                             return;
                         }
                         if (*accepted) {
                             session->onMarkDownAccepted(scan, stamp);
                         } else {
                             back();
                         }
                     },
                 .open = asked(scan, ScanQuestion::markDownConfirmation)});
}

// A notice with no scan id and no answer, so it opens through opener() and the session is not told
// when it closes. A tap outside does not dismiss it.
void ScanSessionDialogs::tellOlderSubscriptionStamped() {
    const S s = S::of(&_screen);
    showMessage(&_screen, s.subscriptionOlderStillValidTitle(),
                centredText(s.subscriptionOlderStampedMessage()),
                {{s.ok(), MessageButtonStyle::main, {}, QStringLiteral("olderSubscriptionOkButton")}},
                {.closeOnOutsideTap = false, .open = opener(ScanDialogHold::nothing)});
}

// The task finishes when the agent has dismissed the notice, so a caller that awaits it goes on
// only after that. Without a validity end, the message leaves out the expiry line.
QCoro::Task<> ScanSessionDialogs::tellOlderSubscriptionStillValid(std::optional<DateTime> validityEnd) {
    const S s = S::of(&_screen);
    QString message = s.subscriptionOlderStillValidMessage();
    if (validityEnd) {
        // Converted to local time before formatting, because the day can differ: 23:30 UTC on 31
        // May is already 1 June at UTC+2.
        const QDateTime end =
            QDateTime::fromMSecsSinceEpoch(validityEnd->millisecondsSinceEpoch()).toLocalTime();
        message += QStringLiteral("\n\n") + s.scanDetailsExpiryDate() + QStringLiteral(" : ") +
                   DateFormat(s.date()).format(end);
    }
    auto* text = centredText(message);
    text->setObjectName(QStringLiteral("olderSubscriptionStillValidText"));
    // Owned by both the closing callback and this coroutine, so the object that finish() acts on
    // exists whichever of them is released last.
    auto closing = std::make_shared<DialogClosing>();
    const QWidget* shown = showMessage(
        &_screen, s.subscriptionOlderStillValidTitle(), text,
        {{s.ok(), MessageButtonStyle::main, {}, QStringLiteral("olderSubscriptionStillValidOkButton")}},
        {.objectName = QStringLiteral("olderSubscriptionStillValidDialog"),
         .closeOnOutsideTap = false,
         .onClosed = [closing] { closing->finish(); },
         .open = opener(ScanDialogHold::nothing)});
    // With no dialog there is no closing to wait for, so the task ends here instead of suspending.
    if (!shown) {
        co_return;
    }
    auto closed = closing->wait();
    co_await closed;
}

// The screen's own question rather than the session's: it holds the scan field while open. Only
// Confirm resets the counter; Cancel simply closes.
void ScanSessionDialogs::confirmManualCounterReset() {
    const S s = S::of(&_screen);
    showMessage(
        &_screen, s.warningTitle(), centredText(s.resetManualCounterConfirmationMessage()),
        {{s.cancel(), MessageButtonStyle::secondary, {}, QStringLiteral("manualCounterResetCancelButton")},
         {s.confirm(), MessageButtonStyle::main, [this] { _session.resetManualCounter(); },
          QStringLiteral("manualCounterResetConfirmButton")}},
        {.objectName = QStringLiteral("manualCounterResetDialog"),
         .closeOnOutsideTap = false,
         .open = opener(ScanDialogHold::scanField)});
}

// Adapts the screen's opener to the signature the message helpers expect, fixing the hold in
// advance and dropping the returned widget. The function captures this object, which must still
// exist when it is called.
ScanSessionDialogs::MessageOpener ScanSessionDialogs::opener(ScanDialogHold hold) {
    return [this, hold](QWidget* dialog, bool closeOnOutsideTap, std::function<void()> onClosed) {
        _open(dialog, hold, closeOnOutsideTap, std::move(onClosed));
    };
}

std::function<void()> ScanSessionDialogs::backToDetails(ScanId scan) const {
    // Called as the dialog closes, however it closes (a new scan, the window going): the details come back
    // after it, only over the same scan's verdict, with nothing else over the screen.
    return [screen = QPointer<QWidget>(&_screen), session = QPointer<ScanSession>(&_session), scan,
            bringBack = _details.bringBack] {
        if (!screen) {
            return;
        }
        // Queued, so that the dialog now closing can leave the navigator before its open dialogs
        // are counted. With the screen as context, the call is dropped if the screen is destroyed
        // first.
        QMetaObject::invokeMethod(
            screen,
            [screen, session, scan, bringBack] {
                const Navigator* navigator = Navigator::of(screen);
                // Checked when the queued call runs, not when the dialog closes, as things may
                // change in between. If the mark-down belonged to scan 7 and scan 8 has arrived
                // meanwhile, the ids differ and the details stay closed.
                if (!session || session->state().scan.scanId != scan || session->state().isSearchTicket() ||
                    !screen->isVisible() || !navigator || navigator->openDialogCount() > 0) {
                    return;
                }
                bringBack(scan);
            },
            Qt::QueuedConnection);
    };
}

// The host's openDialog also runs the closing when no dialog could open, so the session is told
// that the question is over in that case too.
ScanSessionDialogs::MessageOpener ScanSessionDialogs::asked(ScanId scan, ScanQuestion question) {
    return [this, scan, question](QWidget* dialog, bool closeOnOutsideTap, std::function<void()> onClosed) {
        // Told before the dialog's own closing, which may ask the next question.
        _open(dialog, ScanDialogHold::nothing, closeOnOutsideTap,
              [session = QPointer<ScanSession>(&_session), scan, question, onClosed = std::move(onClosed)] {
                  if (session) {
                      session->onQuestionClosed(scan, question);
                  }
                  if (onClosed) {
                      onClosed();
                  }
              });
    };
}

} // namespace quorvel
