#include "ui/scan/scan_session_dialogs.h"

#include "core/application/service/scan_session.h"
#include "core/platform/clock.h"
#include "ui/common/choice_dialog_widget.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_ticket_choice_widget.h"
#include "ui/settings/dialog_closing.h"
#include "ui/shell/navigator.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QLabel* centredText(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// One rule offered to the agent: its window and the passages it has left.
QString ruleText(const S& s, const ZoneRule& rule, const Ticket& ticket, const Clock& clock) {
    const auto interval = rule.getDateTimeInterval(ticket, clock);
    auto shown = [](const DateTime& at) {
        return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch())
            .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    };
    return s.dateFrom() + " " + shown(interval.startDate) + "\n" + s.dateTo() + " " +
           shown(interval.endDate) + "\n" + QString::number(rule.passRemaining) + " / " +
           QString::number(rule.allowedPassages);
}

template <class Button> Button* namedButton(const QString& text, const char* name) {
    auto* button = new Button(
        text, [] {}, true);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

ScanSessionDialogs::ScanSessionDialogs(QWidget& screen, ScanSession& session, const Clock& clock, Opener open)
    : _screen(screen), _session(session), _clock(clock), _open(std::move(open)) {}

void ScanSessionDialogs::closeOn(QWidget* button, QWidget* dialog, std::function<void()> action) {
    QPointer<QWidget> opened(dialog);
    auto done = std::make_shared<bool>(false);
    QObject::connect(static_cast<QPushButton*>(button), &QPushButton::clicked, &_screen,
                     [this, opened, done, action = std::move(action)] {
                         // A double click must not answer twice: the first closes the dialog.
                         if (*done || !opened) {
                             return;
                         }
                         *done = true;
                         if (action) {
                             action();
                         }
                         if (opened) {
                             Navigator::of(&_screen)->closeDialog(opened);
                         }
                     });
}

void ScanSessionDialogs::askTicketChoice(ScanId scan, std::vector<Ticket> tickets, const std::string& barcode,
                                         bool online) {
    (void)online;
    const S s = S::of(&_screen);
    const QString subtitle = "\n" + s.scanDetailsBarcode(1) + " " + QString::fromStdString(barcode);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    auto* cancel = namedButton<SecondaryActionButtonWidget>(s.cancel(), "ticketChoiceCancelButton");
    auto* dialog = new ChoiceDialogWidget({cancel}, s.chooseOneTicket(), subtitle, list);
    dialog->setObjectName(QStringLiteral("ticketChoiceDialog"));
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        ScanTicketChoiceWidget::Config card;
        card.ticket = tickets[i];
        card.gate = _session.gate();
        card.isFullTicket = true;
        card.onSelect = [this, scan](const Ticket& ticket) {
            _session._onSelectTicketChoiceButton(scan, ticket);
        };
        auto* row = new ScanTicketChoiceWidget(std::move(card));
        row->setObjectName(QStringLiteral("ticketChoiceRow%1").arg(i));
        rows->addWidget(row);
    }
    closeOn(cancel, dialog);
    _open(dialog, ScanDialogKind::choice, true, {});
}

void ScanSessionDialogs::askZoneRule(ScanId scan, const Ticket& ticket,
                                     const std::vector<std::int64_t>& offered) {
    const S s = S::of(&_screen);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    for (const auto index : offered) {
        const auto& rule = *(*ticket.zoneRules)[std::size_t(index)];
        auto* row = new QPushButton(ruleText(s, rule, ticket, _clock));
        row->setObjectName(QStringLiteral("zoneRuleChoiceRow%1").arg(index));
        QObject::connect(row, &QPushButton::clicked, &_screen,
                         [this, scan, index] { _session._onSelectZoneRule(scan, index, true); });
        rows->addWidget(row);
    }
    auto* refuse = namedButton<SecondaryActionButtonWidget>(s.refuse(), "zoneRuleRefuseButton");
    auto* dialog = new ChoiceDialogWidget({refuse}, s.chooseOneRule(), QString(), list);
    dialog->setObjectName(QStringLiteral("zoneRuleChoiceDialog"));
    closeOn(refuse, dialog, [this, scan] { _session._onCancelZoneRuleChoiceButton(scan); });
    _open(dialog, ScanDialogKind::choice, true, {});
}

void ScanSessionDialogs::confirmZoneRule(ScanId scan, const Ticket& ticket, std::int64_t index) {
    const S s = S::of(&_screen);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(centredText(s.confirmStampMessage()));
    column->addWidget(centredText(ruleText(s, *(*ticket.zoneRules)[std::size_t(index)], ticket, _clock)));
    auto* refuse = namedButton<SecondaryActionButtonWidget>(s.refuse(), "zoneRuleConfirmRefuseButton");
    auto* stamp = namedButton<MainActionButtonWidget>(s.scanStamp(), "zoneRuleConfirmStampButton");
    auto* dialog = new InfoDialogWidget({refuse, stamp}, s.warningTitle(), content);
    dialog->setObjectName(QStringLiteral("zoneRuleConfirmDialog"));
    auto accepted = std::make_shared<bool>(false);
    closeOn(refuse, dialog, [this, scan] { _session._onCancelZoneRuleChoiceButton(scan); });
    closeOn(stamp, dialog, [this, scan, accepted] {
        *accepted = true;
        _session._onAcceptZoneRuleChoiceButton(scan);
    });
    _open(dialog, ScanDialogKind::confirmation, true,
          [this, scan, accepted] { _session.onZoneRuleConfirmationClosed(scan, *accepted); });
}

void ScanSessionDialogs::askMarkDown(ScanId scan, const BarcodeAuditList& candidates) {
    const S s = S::of(&_screen);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    auto* cancel = namedButton<SecondaryActionButtonWidget>(s.cancel(), "markDownChoiceCancelButton");
    auto* dialog = new ChoiceDialogWidget({cancel}, s.markDown(), s.chooseOneBarcodeAudit(), list);
    dialog->setObjectName(QStringLiteral("markDownChoiceDialog"));
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto stamp = candidates[i];
        auto* row = new QPushButton(
            QString::fromStdString(stamp->compostedAt ? stamp->compostedAt->toIso8601String() : stamp->id));
        row->setObjectName(QStringLiteral("markDownChoiceRow%1").arg(i));
        QPointer<QWidget> opened(dialog);
        QObject::connect(row, &QPushButton::clicked, &_screen, [this, opened, scan, stamp] {
            // The confirmation takes the choice's place.
            if (opened) {
                Navigator::of(&_screen)->closeDialog(opened);
                confirmMarkDown(scan, stamp);
            }
        });
        rows->addWidget(row);
    }
    closeOn(cancel, dialog);
    _open(dialog, ScanDialogKind::choice, true, {});
}

void ScanSessionDialogs::confirmMarkDown(ScanId scan, BarcodeAuditPtr stamp) {
    const S s = S::of(&_screen);
    auto* refuse = namedButton<SecondaryActionButtonWidget>(s.refuse(), "markDownConfirmRefuseButton");
    auto* accept = namedButton<MainActionButtonWidget>(s.markDown(), "markDownConfirmButton");
    auto* dialog = new InfoDialogWidget({refuse, accept}, s.confirmationTitle(),
                                        centredText(s.confirmMarkDownMessage()));
    dialog->setObjectName(QStringLiteral("markDownConfirmDialog"));
    auto accepted = std::make_shared<bool>(false);
    closeOn(refuse, dialog);
    closeOn(accept, dialog, [accepted] { *accepted = true; });
    // Stamped once the confirmation has closed, so the screen's flag is down when the result shows.
    _open(dialog, ScanDialogKind::confirmation, true, [this, scan, accepted, stamp] {
        if (*accepted) {
            _session.onMarkDownAccepted(scan, stamp);
        }
    });
}

void ScanSessionDialogs::tellOlderSubscriptionStamped() {
    const S s = S::of(&_screen);
    auto* ok = namedButton<MainActionButtonWidget>(s.ok(), "olderSubscriptionOkButton");
    auto* dialog = new InfoDialogWidget({ok}, s.subscriptionOlderStillValidTitle(),
                                        centredText(s.subscriptionOlderStampedMessage()));
    closeOn(ok, dialog);
    _open(dialog, ScanDialogKind::none, false, {});
}

QCoro::Task<> ScanSessionDialogs::tellOlderSubscriptionStillValid(std::optional<DateTime> validityEnd) {
    const S s = S::of(&_screen);
    QString message = s.subscriptionOlderStillValidMessage();
    if (validityEnd) {
        const QDateTime end =
            QDateTime::fromMSecsSinceEpoch(validityEnd->millisecondsSinceEpoch()).toLocalTime();
        message += QStringLiteral("\n\n") + s.scanDetailsExpiryDate() + QStringLiteral(" : ") +
                   DateFormat(s.date()).format(end);
    }
    auto* text = centredText(message);
    text->setObjectName(QStringLiteral("olderSubscriptionStillValidText"));
    auto* ok = namedButton<MainActionButtonWidget>(s.ok(), "olderSubscriptionStillValidOkButton");
    auto* dialog = new InfoDialogWidget({ok}, s.subscriptionOlderStillValidTitle(), text);
    dialog->setObjectName(QStringLiteral("olderSubscriptionStillValidDialog"));
    auto closing = std::make_shared<DialogClosing>();
    closeOn(ok, dialog);
    _open(dialog, ScanDialogKind::none, false, [closing] { closing->finish(); });
    auto closed = closing->wait();
    co_await closed;
}

void ScanSessionDialogs::confirmManualCounterReset() {
    const S s = S::of(&_screen);
    auto* cancel = namedButton<SecondaryActionButtonWidget>(s.cancel(), "manualCounterResetCancelButton");
    auto* confirm = namedButton<MainActionButtonWidget>(s.confirm(), "manualCounterResetConfirmButton");
    auto* dialog = new InfoDialogWidget({cancel, confirm}, s.warningTitle(),
                                        centredText(s.resetManualCounterConfirmationMessage()));
    dialog->setObjectName(QStringLiteral("manualCounterResetDialog"));
    closeOn(cancel, dialog);
    closeOn(confirm, dialog, [this] { _session.resetManualCounter(); });
    _open(dialog, ScanDialogKind::confirmation, false, {});
}

} // namespace quorvel
