/*
 * Turns the state of a scan into a coloured panel with a status line, a detail line and up to
 * three buttons. setState does the deciding: it derives the colour, both texts and each button's
 * visibility afresh from the state it is given, then asks for a repaint. paintEvent only draws the
 * colour stored by the last setState. The buttons are built once, hidden, and call the actions
 * handed to the constructor.
 */
#include "ui/scan/scan_result_panel_widget.h"

#include "core/domain/enum/ticket_status.h"
#include "core/domain/model/ticket.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/l10n/s.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// What the panel says of the ticket on display.
QString resultDetailText(const S& s, const Ticket& ticket) {
    // A barcode read with status 1 comes first, whatever the ticket's own status says.
    if (ticket.barcodeRead && ticket.barcodeRead->status == 1) {
        return s.scanTicketStatusDetailBarcodeCanceled();
    }
    // value_or lets a ticket without a status go through the switch without reading an empty
    // optional.
    switch (ticket.status.value_or(-1)) {
    case TicketStatus::canceled:
        return s.scanTicketStatusDetailTicketCanceled();
    case TicketStatus::noRules:
        return s.scanTicketStatusDetailNoRules();
    case TicketStatus::noValidRules:
        return s.scanTicketStatusDetailNoValidRules();
    case TicketStatus::allPassed:
        return s.scanTicketStatusAllPassed();
    case TicketStatus::priceExcluded:
        return s.scanTicketStatusDetailPriceExcluded();
    case TicketStatus::markedDown:
        return s.scanTicketStatusMarkedDown();
    case TicketStatus::refunded:
        return s.scanTicketStatusDetailTicketRefunded();
    case TicketStatus::gateExcluded:
        return s.scanTicketStatusDetailGateExcluded();
    case TicketStatus::incorrectValidityPeriod:
        return s.scanTicketStatusDetailIncorrectValidityPeriod();
    case TicketStatus::minInterval:
        return s.scanTicketStatusDetailMinInterval();
    case TicketStatus::warningPassages:
        // A missing passage count is shown as 0.
        return s.scanTicketStatusDetailWarningPassagesNb(int(ticket.warningPassages.value_or(0)));
    default:
        // A status with no text of its own leaves the detail line empty.
        return {};
    }
}

} // namespace

// The parameter is moved from here, so the body reads the actions from `_actions`.
ScanResultPanelWidget::ScanResultPanelWidget(Actions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)), _colour(CustomTheme::white) {
    setObjectName(QStringLiteral("scanResultPanel"));
    const S s = S::of(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("scanResultStatus"));
    _status->setAlignment(Qt::AlignCenter);
    _status->setWordWrap(true);
    QFont big = _status->font();
    big.setPointSizeF(22);
    big.setBold(true);
    _status->setFont(big);
    _detail = new QLabel(this);
    _detail->setObjectName(QStringLiteral("scanResultDetail"));
    _detail->setAlignment(Qt::AlignCenter);
    _detail->setWordWrap(true);
    QFont medium = _detail->font();
    medium.setPointSizeF(14);
    _detail->setFont(medium);
    layout->addStretch(1);
    layout->addWidget(_status);
    layout->addWidget(_detail);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    // Wraps an action in a handler that holds its own copy. An empty std::function throws when
    // called, so the test makes a button without an action do nothing.
    auto run = [](const std::function<void()>& action) {
        return [action] {
            if (action) {
                action();
            }
        };
    };
    _stamp = new MainActionButtonWidget(s.scanStamp(), run(_actions.stamp), true, false, this);
    _stamp->setObjectName(QStringLiteral("scanStampButton"));
    _validate = new MainActionButtonWidget(s.scanValidateOfflineEntry(), run(_actions.validateOfflineEntry),
                                           true, false, this);
    _validate->setObjectName(QStringLiteral("scanValidateOfflineEntryButton"));
    _markDown = new SecondaryActionButtonWidget(s.markDown(), run(_actions.markDown), true, false, this);
    _markDown->setObjectName(QStringLiteral("scanMarkDownButton"));
    // The casts give the list a single element type. Its order is the order on screen: mark down,
    // stamp, validate. All three stay hidden until setState shows them.
    for (auto* button : {static_cast<QWidget*>(_markDown), static_cast<QWidget*>(_stamp),
                         static_cast<QWidget*>(_validate)}) {
        buttons->addWidget(button);
        button->hide();
    }
    layout->addLayout(buttons);
}

QColor ScanResultPanelWidget::colourOf(ResultDisplayStatus verdict) {
    switch (verdict) {
    case ResultDisplayStatus::valid:
        return QColor(0x27, 0xA8, 0x3C);
    case ResultDisplayStatus::warning:
        return QColor(0xFF, 0x98, 0x00);
    case ResultDisplayStatus::notValid:
        break;
    }
    // Reached by notValid and by a value outside the enum alike, so an unexpected verdict shows
    // red, never green.
    return QColor(0xD9, 0x31, 0x31);
}

void ScanResultPanelWidget::setState(const State& state) {
    const S s = S::of(this);
    // On the starting screen and during a search the ticket is ignored even if the state carries
    // one. Every later test of `ticket` relies on this, so no button shows in those two modes.
    const Ticket* ticket = state.isStartingScreen || state.isSearchTicket ? nullptr : state.ticket;
    QString status;
    QString detail;
    // The first matching case wins: search, no ticket, validated offline entry, unknown status,
    // then the verdict. An offline entry already validated is therefore green even when the
    // ticket's status is unknown.
    if (state.isSearchTicket) {
        _colour = CustomTheme::white;
    } else if (!ticket) {
        _colour = CustomTheme::white;
        status = s.pageScanTitle();
    } else if (state.offlineEntryValidated) {
        _colour = colourOf(ResultDisplayStatus::valid);
        status = s.scanOfflineEntryValidated();
    } else if (ticket->status == TicketStatus::unknown) {
        _colour = colourOf(ResultDisplayStatus::notValid);
        status = s.scanTicketStatusUnknown();
    } else {
        // A valid stamp overrides the verdict: a warning with a valid stamp is shown green with
        // the valid text. The detail line still comes from the ticket's own data.
        const auto shown = state.stampOutcome == ResultDisplayStampStatus::valid ? ResultDisplayStatus::valid
                                                                                 : state.verdict;
        _colour = colourOf(shown);
        status = shown == ResultDisplayStatus::valid     ? s.scanTicketStatusValid()
                 : shown == ResultDisplayStatus::warning ? s.scanTicketStatusProof()
                                                         : s.scanTicketStatusNotValid();
        detail = resultDetailText(s, *ticket);
    }
    setProperty("verdictColour", _colour);
    // White is the fill of the search and starting modes, where white text would vanish; the
    // verdict colours take white text.
    const QString textColour =
        _colour == CustomTheme::white ? CustomTheme::textDark.name() : QStringLiteral("white");
    _status->setStyleSheet(QStringLiteral("color: %1;").arg(textColour));
    _detail->setStyleSheet(QStringLiteral("color: %1;").arg(textColour));
    _status->setText(status);
    _detail->setText(detail);

    // Stamping is offered while no stamp outcome is known and the ticket was not stamped
    // automatically. The verdict plays no part, so a ticket shown as not valid can still offer it.
    const bool stampable = ticket && ticket->status != TicketStatus::unknown && !state.isAutoStamped &&
                           state.stampOutcome == ResultDisplayStampStatus::unknown;
    _stamp->setVisible(stampable);
    // Goes away once the entry is validated, so the action isn't offered twice.
    _validate->setVisible(ticket && state.offlineEntryShown && !state.offlineEntryValidated);
    _markDown->setVisible(ticket && state.markDownOffered);
    // The fill is drawn by paintEvent from `_colour`, and Qt can't tell that the field changed, so
    // the repaint is asked for here.
    update();
}

void ScanResultPanelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_colour);
    // The inset of one pixel keeps the smoothed edge inside the widget. The corners outside the
    // rounding are left unpainted.
    painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 12, 12);
}

} // namespace quorvel
