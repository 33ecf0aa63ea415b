/*
 * Lays out the result panel once and then refills it for each scan. The constructor builds a white
 * card with the résumé on top and the coloured block below, which holds the header, the details
 * and a row of two hidden buttons. setDisplay passes each part its share of the display, and the
 * verdict's colour goes to the block, the details and the panel itself. Clicks go back out through
 * the callbacks in Actions.
 */
#include "ui/scan/scan_display_ticket_widget.h"

#include "ui/common/cancel_action_button_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/responsive_layout.h"
#include "ui/l10n/s.h"
#include "ui/scan/result_colour_block.h"
#include "ui/scan/scan_status_widget.h"
#include "ui/scan/scan_ticket_resume_widget.h"
#include "ui/scan/scan_ticket_top_details_list_widget.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int kPanelMargin = 10;
constexpr int kButtonZone = 75;
} // namespace

ScanDisplayTicketWidget::ScanDisplayTicketWidget(std::shared_ptr<ImageLoaderInterface> photoLoader,
                                                 Actions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)), _color(QColor::fromRgba(result_colors::kRed)) {
    setObjectName(QStringLiteral("scanResultPanel"));
    const S s = S::of(this);
    // Wraps a callback so that an empty one does nothing, where calling an empty std::function
    // would throw.
    const auto call = [](const std::function<void()>& action) {
        return [action] {
            if (action) {
                action();
            }
        };
    };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("scanResultCard"));
    _card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card, so the white background and the round corners do not spread to
    // the widgets inside it.
    _card->setStyleSheet(
        QStringLiteral("QWidget#scanResultCard { background: white; border-radius: 10px; }"));
    outer->addWidget(_card);
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _resume = new ScanTicketResumeWidget(call(_actions.onOpenDetails), _card);
    column->addWidget(_resume);

    _block = new ResultColourBlock(_card);
    column->addWidget(_block, 1);
    auto* inside = new QVBoxLayout(_block);
    inside->setContentsMargins(0, 20, 0, 0);
    inside->setSpacing(10);
    _header = new ScanStatusWidget(_block);
    inside->addWidget(_header, 0, Qt::AlignHCenter);
    _details =
        new ScanTicketTopDetailsListWidget(std::move(photoLoader), call(_actions.onOpenDetails), _block);
    // Ignored leaves the list's height hints out of the layout: a long list gets the room the
    // header and buttons leave, and does not push the panel taller.
    _details->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    inside->addWidget(_details, 1);

    _buttonZone = new QWidget(_block);
    _buttonZone->setObjectName(QStringLiteral("scanResultButtonZone"));
    _buttonZone->setFixedHeight(kButtonZone);
    auto* buttons = new QHBoxLayout(_buttonZone);
    buttons->setContentsMargins(0, 0, 0, 5);
    _validate = new MainActionButtonWidget(s.scanValidateOfflineEntry(),
                                           call(_actions.onValidateOfflineEntry), true, false, _buttonZone);
    _validate->setObjectName(QStringLiteral("scanValidateOfflineEntryButton"));
    _stamp = new CancelActionButtonWidget(s.scanStamp(), call(_actions.onStamp), true, _buttonZone);
    _stamp->setObjectName(QStringLiteral("scanStampButton"));
    for (StyledActionButton* button : {_validate, _stamp}) {
        // A button's 70 and the row's bottom margin of 5 fill the zone's 75 exactly.
        button->setFixedSize(300, 70);
        button->hide();
        buttons->addWidget(button, 0, Qt::AlignCenter);
    }
    inside->addWidget(_buttonZone);
    _buttonZone->hide();
}

void ScanDisplayTicketWidget::setDisplay(const ScanDisplay& display) {
    // Null when the display has no ticket. It points at the display's own ticket, so it is not to
    // be relied on after this call.
    const Ticket* ticket = display.ticket ? &*display.ticket : nullptr;
    _color = QColor::fromRgba(resultColour(display.panel.colour));
    _button = display.panel.action;
    setProperty("verdictColour", _color);
    _block->setColour(_color);

    _resume->setTicket(ticket);
    _header->setDisplay(display.header, display.isBlockingSurveyActive);

    _details->setConfig({display.panel.topDetails, _color});

    _validate->setVisible(_button == ResultPanelButton::validateOfflineEntry);
    _stamp->setVisible(_button == ResultPanelButton::stamp);
    // Hiding the whole zone, not just its buttons, gives its fixed height back to the details.
    _buttonZone->setVisible(_button != ResultPanelButton::none);
    // The block repaints itself on a new colour, but the mobile layout also paints the panel in
    // it.
    update();
}

QWidget* ScanDisplayTicketWidget::colourBlock() const {
    return _block;
}

void ScanDisplayTicketWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (ResponsiveLayout::isMobile(this)) {
        // The margins around the card take the verdict's colour too.
        painter.fillRect(rect(), _color);
        return;
    }
    // A light shadow under the card on the larger layouts.
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomTheme::border);
    // For a card from 10 to 510 down, the shadow runs from 13 to 514, so 4 show below it and 1 on
    // each side, within the panel's margin of 10.
    painter.drawRoundedRect(QRectF(_card->geometry()).translated(0, 3).adjusted(-1, 0, 1, 1), 11, 11);
}

} // namespace quorvel
