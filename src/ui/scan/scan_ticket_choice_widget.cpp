/*
 * Draws one ticket as a tappable card and fills it in two passes. The constructor shows the ticket
 * it was handed, then queues _load, which asks the readTicket service for a fuller one and
 * redraws. Both passes go through _redraw, which reads _fullTicket, so whatever stands there is
 * what the card shows and what a tap hands on. The stripe colour comes from the status decided by
 * the load, or from the ticket as given until then.
 */
#include "ui/scan/scan_ticket_choice_widget.h"

#include "core/platform/log.h"
#include "ui/common/plain_label.h"
#include "ui/scan/ticket_card_rules.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

// Builds the labels once; later changes only set their texts and visibility in _redraw.
ScanTicketChoiceWidget::ScanTicketChoiceWidget(Services services, Config config, QWidget* parent)
    : QPushButton(parent), _config(std::move(config)), _services(std::move(services)) {
    setObjectName(QStringLiteral("scanTicketChoiceCard"));
    setCursor(Qt::PointingHandCursor);
    // A ticket without a read barcode is read by its first one.
    if (!_config.ticket.barcodeRead && _config.ticket.barcodes && !_config.ticket.barcodes->empty()) {
        _config.ticket.barcodeRead = _config.ticket.barcodes->front();
    }
    // Copied after the fallback above, so the first drawing and a tap before the load ends both
    // know the barcode. _load starts from _config.ticket, which has it too.
    _fullTicket = _config.ticket;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 8, 10, 8);
    column->setSpacing(2);
    const QString dark = CustomTheme::textDark.name();
    const auto label = [&](const QString& name, const QString& style) {
        auto* text = new PlainLabel(this);
        text->setObjectName(name);
        text->setStyleSheet(style);
        // The labels cover most of the button, so they let the mouse through and a press on a text
        // counts as a press on the card.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(text);
        return text;
    };
    _name = label(QStringLiteral("choiceCardName"),
                  QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(dark));
    _mail = label(QStringLiteral("choiceCardMail"), QStringLiteral("font-size: 13px; color: %1;").arg(dark));
    _barcode =
        label(QStringLiteral("choiceCardBarcode"), QStringLiteral("font-size: 13px; color: %1;").arg(dark));
    _event =
        label(QStringLiteral("choiceCardEvent"), QStringLiteral("font-size: 13px; color: %1;").arg(dark));
    auto* last = new QHBoxLayout;
    _publisher = new PlainLabel(this);
    _publisher->setObjectName(QStringLiteral("choiceCardPublisher"));
    _publisher->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(dark));
    _publisher->setAttribute(Qt::WA_TransparentForMouseEvents);
    _chip = new PlainLabel(this);
    _chip->setObjectName(QStringLiteral("choiceCardValidityChip"));
    _chip->setStyleSheet(QStringLiteral("font-size: 12px; color: white; background: %1; border-radius: 8px; "
                                        "padding: 1px 8px;")
                             .arg(dark));
    _chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    last->addWidget(_publisher, 1);
    last->addWidget(_chip, 0, Qt::AlignRight);
    column->addLayout(last);
    connect(this, &QPushButton::clicked, this, [this] { _onTap(); });
    _redraw();
    // Queued, so the read starts once control is back in the event loop and the creator has had
    // time to connect to loaded(). With this as context, the call is dropped if the card is
    // deleted first. The task object may go at once: the coroutine runs on without it.
    QMetaObject::invokeMethod(
        this, [this] { auto loading = _load(); }, Qt::QueuedConnection);
}

QCoro::Task<> ScanTicketChoiceWidget::_load() {
    // The card can be deleted while the read is pending, so no member is touched after co_await
    // before this pointer is checked.
    QPointer<ScanTicketChoiceWidget> self(this);
    // A copy held by the coroutine: the reader and what it captured stay alive during the read
    // even if the card goes.
    auto readTicket = _services.readTicket;
    Ticket ticket = _config.ticket;
    try {
        auto reading = readTicket(ticket, _config.isFullTicket, _config.gate);
        auto read = co_await reading;
        if (!self) {
            co_return;
        }
        if (!read) {
            // Not in the local database: the card keeps the ticket it was handed.
            _loaded = true;
            emit loaded();
            co_return;
        }
        ticket = std::move(*read);
    } catch (const std::exception& error) {
        // The local ticket is replaced by the last statement of the try, so its id is still the
        // one asked for. After a failure isLoaded() stays false and loaded() is not emitted; the
        // card keeps its first drawing.
        log::e("ScanTicketChoiceWidget - the ticket " + ticket.id + " could not be read", error.what());
        co_return;
    }
    // Taken before the move below empties the local ticket.
    _decidedStatus = ticket.status;
    _fullTicket = std::move(ticket);
    _loaded = true;
    _redraw();
    emit loaded();
}

std::int64_t ScanTicketChoiceWidget::ticketStatus() const {
    return choiceCardStatus(_decidedStatus, _fullTicket);
}

// Without a zone rule service the choice counts as disabled; the empty function is tested before
// it is called.
QColor ScanTicketChoiceWidget::statusColor() const {
    return QColor::fromRgba(choiceCardColor(ticketStatus(), _services.isZoneRuleChoiceEnabled &&
                                                                _services.isZoneRuleChoiceEnabled()));
}

void ScanTicketChoiceWidget::_redraw() {
    const TicketCardPerson person = ticketCardPerson(_fullTicket, TicketCardView::choice);
    _name->setText(person.firstName + QLatin1Char(' ') + person.lastName);
    _mail->setText(person.mail);
    _mail->setVisible(!person.mail.isEmpty());
    const QString barcodes = ticketCardBarcodes(_fullTicket);
    _barcode->setText(barcodes);
    _barcode->setVisible(!barcodes.isEmpty());
    const QString event = ticketCardEventText(_fullTicket);
    _event->setText(event);
    _event->setVisible(!event.isEmpty());
    _publisher->setText(choiceCardPublisherText(_fullTicket));
    const QString chip = choiceCardValidityChip(_fullTicket);
    _chip->setText(chip);
    _chip->setVisible(!chip.isEmpty());
    // A copy of the colour as a property; paintEvent works the colour out again for itself.
    setProperty("statusColour", statusColor());
    // Hidden lines change the height the layout wants, so the parent layout has to ask for
    // sizeHint again.
    updateGeometry();
    update();
}

void ScanTicketChoiceWidget::_onTap() {
    const auto& read = _fullTicket.barcodeRead;
    if (_config.onSelect) {
        _config.onSelect(_fullTicket, read && read->value ? *read->value : std::string());
    }
}

// The button has no text of its own, so the size comes from the layout, with a floor: a layout
// hint of 240 x 95 gives 280 x 95.
QSize ScanTicketChoiceWidget::sizeHint() const {
    return layout() ? layout()->sizeHint().expandedTo(QSize(280, 60)) : QSize(280, 60);
}

QSize ScanTicketChoiceWidget::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(200, 60);
}

void ScanTicketChoiceWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel in on each side, so the antialiased border is not cut at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(hasFocus() ? CustomTheme::teal : CustomTheme::border, 1));
    painter.setBrush(isDown() ? CustomTheme::background : QColor(Qt::white));
    painter.drawRoundedRect(card, 6, 6);
    // The status as a stripe along the left edge.
    painter.setPen(Qt::NoPen);
    // The stripe is 8 wide and starts at 1, so it ends at 9; the column's left margin of 18 keeps
    // the texts clear of it.
    painter.setBrush(statusColor());
    painter.drawRoundedRect(QRectF(card.left(), card.top(), 8, card.height()), 4, 4);
}

} // namespace quorvel
