/*
 * Shows everything known about one ticket as a scrolling list of titled sections, ending with its
 * stamp history. The constructor builds the frame with an empty history and queues _load, which
 * reads the ticket again and then its gates through the given services. When both reads have
 * ended, well or not, _rebuild inserts the sections above the history and the loaded signal is
 * sent. The members _ticket, _found and _gates carry the results from _load to _rebuild, and
 * _isMarkDownDisplayed goes from getBarcodeAuditList to the button.
 */
#include "ui/scan/scan_ticket_all_details_widget.h"

#include "core/platform/log.h"
#include "ui/common/menu_action_button_with_icon_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/result_icon_widget.h"
#include "ui/l10n/s.h"
#include "ui/scan/html_text_widget.h"
#include "ui/scan/scan_ticket_choice_widget.h"
#include "ui/scan/ticket_detail_rules.h"
#include "ui/scan/ticket_detail_widget.h"
#include "ui/scan/ticket_result_rules.h"
#include "ui/theme/custom_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kDetailRowIcon = 18;

// One row of an icon and a coloured text.
QWidget* detailsSheetRow(QWidget* parent, ResultIcon icon, QRgb color, const QString& text, int iconSize,
                         qreal fontSize, int textWidth = 0) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ticketDetailRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    auto* glyph = new PlainLabel(row);
    // Rendered for the screen's pixel ratio, so that the icon stays sharp on dense displays.
    glyph->setPixmap(
        ResultIconWidget::pixmap(icon, iconSize, QColor::fromRgba(color), row->devicePixelRatioF()));
    glyph->setFixedSize(iconSize, iconSize);
    line->addWidget(glyph, 0, Qt::AlignTop);
    auto* label = new PlainLabel(text, row);
    label->setObjectName(QStringLiteral("ticketDetailRowText"));
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(QColor::fromRgba(color).name()).arg(int(fontSize)));
    // Zero, the default, leaves the text free to take the whole width of the row.
    if (textWidth > 0) {
        label->setMaximumWidth(textWidth);
    }
    line->addWidget(label, 1);
    return row;
}

} // namespace

// _ticket is copied from the member _config, because the parameter has been moved from by then.
// This needs _config to be declared before _ticket in the class.
ScanTicketAllDetailsWidget::ScanTicketAllDetailsWidget(Services services, Config config, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _ticket(_config.ticket), _services(std::move(services)) {
    setObjectName(QStringLiteral("ticketDetails"));
    const S s = S::of(this);
    // Without this attribute a QWidget subclass does not paint the background its style sheet asks
    // for.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this widget, so the background does not spread to the children.
    setStyleSheet(
        QStringLiteral("QWidget#ticketDetails { background: %1; }").arg(CustomTheme::background.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(_config.mobile ? 85 : 60);
    auto* headerColumn = new QVBoxLayout(header);
    if (_config.mobile) {
        auto* grab = new QWidget(header);
        grab->setFixedSize(50, 2);
        grab->setStyleSheet(QStringLiteral("background: #D8D8D8;"));
        headerColumn->addWidget(grab, 0, Qt::AlignHCenter);
    }
    auto* title = new PlainLabel(s.scanTicketInfos(), header);
    title->setObjectName(QStringLiteral("ticketDetailsTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("font-size: 26px; font-weight: 500; color: %1;").arg(CustomTheme::textDark.name()));
    headerColumn->addWidget(title);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ticketDetailsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    const QScreen* screen = QApplication::primaryScreen();
    // Without a screen 700 stands in, which gives the phone sheet a minimum of int(318.18) = 318
    // pixels.
    const int screenHeight = screen ? screen->size().height() : 700;
    if (_config.mobile) {
        // In the centred dialog of the larger layouts the dialog gives the height instead.
        scroll->setMinimumHeight(int(screenHeight / 2.2));
    }
    _list = new QWidget;
    _list->setObjectName(QStringLiteral("ticketDetailsList"));
    _list->setStyleSheet(QStringLiteral("QWidget#ticketDetailsList { background: transparent; }"));
    _sections = new QVBoxLayout(_list);
    _sections->setContentsMargins(20, 0, 20, 20);
    _sections->setSpacing(10);
    scroll->setWidget(_list);
    column->addWidget(scroll, 1);

    _markDown =
        new MenuActionButtonWithIconWidget(s.markDown(), QStringLiteral("assets/icones/restore.svg"), [this] {
            if (_config.onMarkDown) {
                _config.onMarkDown();
            }
        });
    _markDown->setObjectName(QStringLiteral("scanMarkDownButton"));
    _history = new TicketDetailWidget(stampHistoryTitle(_ticket), {}, _markDown, _list);
    // Hidden until _rebuild knows from the ticket as read whether marking down may be offered.
    _markDown->hide();
    _sections->addWidget(_history);
    // Keeps the sections together at the top when they are shorter than the view.
    _sections->addStretch(1);

    // Queued, so that the reading starts after the constructor has returned and the creator has
    // had time to connect to the loaded signal. If the widget is deleted first, Qt drops the call.
    // The Task may go out of scope here, as the coroutine runs on without it.
    QMetaObject::invokeMethod(
        this, [this] { auto loading = _load(); }, Qt::QueuedConnection);
}

// The widget can be deleted while a read is suspended. The two functions and the ticket are
// therefore copied into the coroutine's own locals, and self is checked after each wait, in the
// error paths too, before a member is touched.
QCoro::Task<> ScanTicketAllDetailsWidget::_load() {
    QPointer<ScanTicketAllDetailsWidget> self(this);
    auto readTicket = _services.readTicket;
    auto readGates = _services.readGates;
    const Ticket given = _config.ticket;
    try {
        auto reading = readTicket(given);
        auto read = co_await reading;
        if (!self) {
            co_return;
        }
        // An empty result is not an error: _ticket keeps the copy given at the start, and _rebuild
        // stops early on _found.
        _found = read.has_value();
        if (read) {
            _ticket = std::move(*read);
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        // Logged with the id of the local copy. A failed read ends up like a ticket that was not
        // found, and the gates are still read for the given ticket.
        log::e("ScanTicketAllDetailsWidget - the ticket " + given.id + " could not be read", error.what());
        _found = false;
    }
    try {
        auto reading = readGates(_ticket);
        auto found = co_await reading;
        if (!self) {
            co_return;
        }
        _gates = std::move(found);
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        log::e("ScanTicketAllDetailsWidget - the gates could not be read", error.what());
        // A failure here costs just the gates section; the rest of the ticket is still shown.
        _gates.clear();
    }
    // Reached after failed reads as well, so whoever waits for the loaded signal is not left
    // waiting.
    _loaded = true;
    _rebuild();
    emit loaded();
}

// Adds nothing for an empty text, so callers need not check. Each section goes in right before the
// history, which moves down by one: the first lands at index 0, the next at 1, and so the sections
// appear in the order of the calls.
void ScanTicketAllDetailsWidget::_addTextSection(const QString& title, const QString& text, bool html) {
    if (text.isEmpty()) {
        return;
    }
    const qreal size = ResponsiveLayout::getResponsiveFontSize(this, 14);
    QWidget* content = nullptr;
    // Text that may hold markup but has no "<" still takes the plain label: "Student card" becomes
    // a label, "<b>Student card</b>" is rendered.
    if (html && text.contains(QLatin1Char('<'))) {
        auto* rendered = new HtmlTextWidget;
        rendered->setObjectName(QStringLiteral("ticketDetailHtml"));
        rendered->setMinimumHeight(50);
        rendered->setHtml(text, {CustomTheme::textDark, size, 1.4, false});
        content = rendered;
    } else {
        auto* label = new PlainLabel(text);
        label->setObjectName(QStringLiteral("ticketDetailText"));
        label->setWordWrap(true);
        label->setStyleSheet(
            QStringLiteral("color: %1; font-size: %2px;").arg(CustomTheme::textDark.name()).arg(int(size)));
        content = label;
    }
    auto* gap = new QWidget;
    gap->setFixedHeight(5);
    _sections->insertWidget(_sections->indexOf(_history),
                            new TicketDetailWidget(title, {gap, content}, nullptr));
}

// Without gates the list is wholly empty, without even the gap, and _rebuild relies on that to
// leave out the section. The rows have no parent yet, so the caller must place them in a widget
// that will own them.
QList<QWidget*> ScanTicketAllDetailsWidget::getGateList() const {
    QList<QWidget*> rows;
    if (_gates.empty()) {
        return rows;
    }
    auto* gap = new QWidget;
    gap->setFixedHeight(5);
    rows.append(gap);
    const qreal size = ResponsiveLayout::getResponsiveFontSize(this, 14);
    for (const auto& gate : _gates) {
        rows.append(detailsSheetRow(nullptr,
                                    gate.refused ? ResultIcon::crossedCircle : ResultIcon::checkCircle,
                                    gate.refused ? result_colors::kRed : result_colors::kGreen,
                                    QString::fromStdString(gate.name), kDetailRowIcon, size));
    }
    return rows;
}

// Builds the history rows and, as a side effect, decides whether the mark down button is shown.
// _rebuild must therefore call it before it sets the button's visibility.
QList<QWidget*> ScanTicketAllDetailsWidget::getBarcodeAuditList() {
    QList<QWidget*> rows;
    const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const int screenWidth = screen ? screen->size().width() : 1280;
    // Wide screens get a fixed 600; the others leave 120 pixels for the icon and the margins. A
    // width of 360 gives 240, and 700 gives 580.
    const int textWidth = screenWidth > 700 ? 600 : screenWidth - 120;
    const qreal size = ResponsiveLayout::getResponsiveFontSize(this, 14);
    const Device* device = _config.device ? &*_config.device : nullptr;
    if (_ticket.barcodeAudits) {
        auto* gap = new QWidget;
        gap->setFixedHeight(5);
        rows.append(gap);
        for (const auto& audit : historyStamps(_ticket)) {
            // Both the type and the label are used without a check, so historyStamps must return
            // only stamps that have a type with a label.
            const auto label = stampLabel(*audit->type);
            auto* row = detailsSheetRow(nullptr, label->icon, label->iconColor,
                                        stampHistoryText(*audit, device), 25, size, textWidth);
            // The icon and the text take different colours.
            if (auto* text = row->findChild<QLabel*>(QStringLiteral("ticketDetailRowText"))) {
                // The new sheet replaces the one set by detailsSheetRow, which is why the font
                // size is given again.
                text->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                        .arg(QColor::fromRgba(label->textColor).name())
                                        .arg(int(size)));
            }
            row->setObjectName(QStringLiteral("ticketDetailHistoryRow"));
            rows.append(row);
        }
    }
    // Set outside the condition above, so the flag is also up to date for a ticket without audits.
    _isMarkDownDisplayed = quorvel::isMarkDownDisplayed(_config.authorizeMarkDown, _ticket);
    return rows;
}

// Only adds sections and clears none, so it is meant to run once for each widget; a second run
// would show them twice.
void ScanTicketAllDetailsWidget::_rebuild() {
    const S s = S::of(this);
    // The title is set again because the ticket as read can differ from the one the constructor
    // had. This comes before the early return, so it also holds for a ticket that was not found.
    _history->setTitle(stampHistoryTitle(_ticket));
    if (!_found) {
        // Not in the local database any more: the header and the history title only.
        return;
    }
    _addTextSection(s.scanDetailsEvent(), detailEventText(_ticket));
    if (_ticket.barcodes) {
        QList<QWidget*> rows;
        auto* gap = new QWidget;
        gap->setFixedHeight(5);
        rows.append(gap);
        const qreal size = ResponsiveLayout::getResponsiveFontSize(this, 14);
        for (const auto& barcode : detailBarcodeRows(_ticket)) {
            rows.append(detailsSheetRow(
                nullptr, barcode.canceled ? ResultIcon::crossedCircle : ResultIcon::checkCircle,
                barcode.canceled ? result_colors::kRed : result_colors::kGreen, barcode.text, kDetailRowIcon,
                size));
        }
        _sections->insertWidget(_sections->indexOf(_history),
                                new TicketDetailWidget(s.scanDetailsBarcode(1), rows, nullptr));
    }
    _addTextSection(s.scanDetailsHolder(), detailHolderText(_ticket));
    _addTextSection(s.scanDetailsOwner(), detailOwnerText(_ticket));
    _addTextSection(s.scanDetailsPrices(1), detailPriceText(_ticket));
    // The proofs are the one text here that may be rendered as HTML.
    _addTextSection(s.scanDetailsPricesProofs(1), detailProofText(_ticket), true);
    _addTextSection(s.scanDetailsPlaces(1), detailPlaceText(_ticket));
    _addTextSection(s.scanDetailsPublisher(), detailPublisherText(_ticket));
    if (auto gates = getGateList(); !gates.isEmpty()) {
        _sections->insertWidget(_sections->indexOf(_history),
                                new TicketDetailWidget(s.scanDetailsGates(1), gates, nullptr));
    }
    // Adds a card for a ticket linked to this one, or nothing when there is none. The card gets
    // its own copy of the ticket, and a choice on it is passed to onSelectTicket if the creator
    // set one.
    const auto linked = [this](const QString& title, const TicketPtr& ticket, const QString& name) {
        if (!ticket) {
            return;
        }
        ScanTicketChoiceWidget::Config card;
        card.ticket = *ticket;
        card.onSelect = [this](const Ticket& chosen, const std::string& barcode) {
            if (_config.onSelectTicket) {
                _config.onSelectTicket(chosen, barcode);
            }
        };
        auto* tile = new ScanTicketChoiceWidget(_services.linkedTickets, std::move(card));
        tile->setObjectName(name);
        _sections->insertWidget(_sections->indexOf(_history), new TicketDetailWidget(title, {tile}, nullptr));
    };
    linked(s.scanDetailsSellTicket(), _ticket.sellTicketObject, QStringLiteral("ticketDetailsSellTicket"));
    linked(s.scanDetailsNewTicket(), _ticket.newTicketObject, QStringLiteral("ticketDetailsNewTicket"));
    // The rows come without a parent, and the history takes them over here. The call runs once
    // before the loop, so the flag read below is set even when it returns no rows.
    for (QWidget* row : getBarcodeAuditList()) {
        row->setParent(_history);
        _history->rows()->addWidget(row);
    }
    _markDown->setVisible(_isMarkDownDisplayed);
}

} // namespace quorvel
