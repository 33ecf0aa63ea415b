/*
 * Draws one found ticket at once from the data it was given, then reads the ticket again after the
 * first show and redraws. Mouse and keyboard both end in the same tap handler, which picks a
 * barcode, updates the search text and hands the choice to the dialog or to the callback. The
 * drawn ticket is also the one handed on, so a tap before the reload finishes passes the first
 * data. A flag shared with the running load tells it whether the card still exists.
 */
#include "ui/scan/ticket_search_detail_widget.h"

#include "core/platform/log.h"
#include "ui/common/keyboard_activation.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/s.h"
#include "ui/scan/manual_search_dialog.h"
#include "ui/scan/ticket_card_rules.h"
#include "ui/shell/navigator.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

// The card and search text are copied out of the config because both change later, while `_config`
// keeps the values first given.
TicketSearchDetailWidget::TicketSearchDetailWidget(Config config, Loader load,
                                                   SearchTextOfChoice searchTextOfChoice, QWidget* parent)
    : QFrame(parent), _config(std::move(config)), _load(std::move(load)),
      _searchTextOfChoice(std::move(searchTextOfChoice)), _card(_config.card),
      _currentSearch(_config.currentSearch) {
    setObjectName(QStringLiteral("ticketSearchCard"));
    setCursor(Qt::PointingHandCursor);
    // Picked by Enter or Space as by a tap.
    keyboard_activation::enable(*this, [this] { _onTap(); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 12, 8);
    column->setSpacing(2);
    _name = new PlainLabel(this);
    _name->setObjectName(QStringLiteral("ticketSearchCardName"));
    _name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #222222;"));
    _mail = new PlainLabel(this);
    _mail->setObjectName(QStringLiteral("ticketSearchCardMail"));
    _barcodes = new PlainLabel(this);
    _barcodes->setObjectName(QStringLiteral("ticketSearchCardBarcodes"));
    auto* personIcon = new PlainLabel(this);
    personIcon->setPixmap(
        svg_icon::pixmap(QStringLiteral("assets/icones/agent.svg"), 14, QColor(0x75, 0x75, 0x75)));
    // The lines let mouse events through, so a press on a text or on the icon counts as a press on
    // the card.
    for (QLabel* line : {_name, _mail, _barcodes, static_cast<QLabel*>(personIcon)}) {
        line->setTextInteractionFlags(Qt::NoTextInteraction);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    column->addWidget(_name);
    column->addWidget(_mail);
    auto* barcodeLine = new QHBoxLayout();
    barcodeLine->setSpacing(6);
    barcodeLine->addWidget(personIcon);
    barcodeLine->addWidget(_barcodes, 1);
    column->addLayout(barcodeLine);
    _redraw();
}

// A load may still be waiting: it holds its own reference to the flag, which outlives the card,
// and sees false when it resumes.
TicketSearchDetailWidget::~TicketSearchDetailWidget() {
    *_alive = false;
}

// Show events come again whenever the card reappears, but the flag lets one load start, and a
// failed one is not repeated. The queued call has the card as its context, so Qt drops it if the
// card is deleted first.
void TicketSearchDetailWidget::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (!_loadStarted) {
        _loadStarted = true;
        // After the first drawing, as the list shows the card at once with what it was given.
        QMetaObject::invokeMethod(
            this, [this] { auto loading = _loadCard(); }, Qt::QueuedConnection);
    }
}

// A found ticket replaces the card's data; none keeps the old data but still counts as loaded; an
// exception keeps it and leaves isLoaded() false.
QCoro::Task<> TicketSearchDetailWidget::_loadCard() {
    // Copied before the await, since `_alive` itself cannot be read once the card is gone. Both
    // the normal path and the handler must test it before they touch a member.
    const std::shared_ptr<bool> alive = _alive;
    const std::string id = _card.ticket.id;
    try {
        auto lookup = _load(id, _config.withStatus);
        auto card = co_await lookup;
        if (!*alive) {
            co_return;
        }
        if (card) {
            _card = std::move(*card);
        }
    } catch (const std::exception& error) {
        // The card stays as first drawn.
        if (*alive) {
            log::w("TicketSearchDetailWidget - ticket " + id + " could not be loaded", error.what());
        }
        co_return;
    }
    _loaded = true;
    _redraw();
}

void TicketSearchDetailWidget::_redraw() {
    const Ticket& ticket = _card.ticket;
    const auto person = ticketCardPerson(ticket, TicketCardView::search);
    _name->setText(person.firstName + QLatin1Char(' ') + person.lastName);
    _mail->setText(QStringLiteral("\u2709  ") + person.mail);
    QString barcodes = ticketCardBarcodes(ticket);
    const QString validity = searchCardValidityText(ticket);
    // The gap is added with the validity text, so a ticket without one shows its barcodes alone.
    if (!validity.isEmpty()) {
        barcodes += QStringLiteral("    ") + validity;
    }
    _barcodes->setText(barcodes);
    // name() gives the colour as #rrggbb without its alpha, the form put into the style sheet and
    // the property.
    const QColor stripe = QColor::fromRgba(verdictColor(_card.verdict));
    setStyleSheet(
        QStringLiteral("#ticketSearchCard { background: white; border: 1px solid #E0E0E0; "
                       "border-left: 6px solid %1; border-radius: 4px; } QLabel { color: #444444; }")
            .arg(stripe.name()));
    setProperty("stripeColor", stripe.name());
}

// A press dragged off the card and released outside chooses nothing. The tap comes last, as its
// callback may delete the card.
void TicketSearchDetailWidget::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _onTap();
    }
}

// Without a barcode to select, it shows a message and returns before the search text changes.
void TicketSearchDetailWidget::_onTap() {
    const auto barcode = searchCardSelectionBarcode(_card.ticket);
    if (!barcode) {
        const S s = S::of(this);
        auto* text = new PlainLabel(searchCardNoBarcodeText());
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        showMessage(this, s.warningTitle(), text,
                    {{s.ok(), MessageButtonStyle::main, {}, QStringLiteral("searchCardNoBarcodeOk")}},
                    {.objectName = QStringLiteral("searchCardNoBarcodeDialog")});
        return;
    }
    const std::string chosen = barcode->toStdString();
    // The result is stored, so a second tap on the same card starts from the text the first one
    // produced.
    if (_searchTextOfChoice) {
        _currentSearch = _searchTextOfChoice(_currentSearch);
    }
    // Dialog mode returns here, so onTicketSelected is not called even if it was set.
    if (_config.isDialogMode) {
        ManualSearchDialog::closeWith(this, {QString::fromStdString(chosen), _currentSearch, _card.ticket});
        return;
    }
    if (_config.onTicketSelected) {
        // The callback may rebuild the list and so delete this card: it runs on copies.
        const auto select = _config.onTicketSelected;
        const Ticket ticket = _card.ticket;
        const QString search = _currentSearch;
        select(ticket, chosen, search);
    }
}

} // namespace quorvel
