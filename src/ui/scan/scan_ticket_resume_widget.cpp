/*
 * Shows a ticket as a name over a barcode, with a button that calls the handler given at
 * construction. The constructor lays the parts out empty, and setTicket gives them their style,
 * texts and visibility, so it has to run before the line shows anything useful. The same widgets
 * serve ticket after ticket, which is why setTicket settles what is shown and hidden for each
 * case.
 */
#include "ui/scan/scan_ticket_resume_widget.h"

#include "core/domain/enum/ticket_status.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/style_sheet.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/s.h"
#include "ui/scan/ticket_card_rules.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

ScanTicketResumeWidget::ScanTicketResumeWidget(std::function<void()> onOpenDetails, QWidget* parent)
    : QWidget(parent), _onOpenDetails(std::move(onOpenDetails)) {
    setObjectName(QStringLiteral("scanTicketResume"));
    // The height stays at 70 whichever texts are hidden, so the panel below does not jump between
    // tickets.
    setFixedHeight(70);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(15, 5, 15, 5);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _name = new PlainLabel(this);
    _name->setObjectName(QStringLiteral("scanTicketResumeName"));
    _barcode = new PlainLabel(this);
    _barcode->setObjectName(QStringLiteral("scanTicketResumeBarcode"));
    // Ignored takes the text's length out of the width calculation: a long name is cut at the
    // label's edge and cannot push the button out or widen the panel.
    for (QLabel* label : {_name, _barcode}) {
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // The stretches above and below keep the texts centred, also when the barcode stands alone.
    texts->addStretch(1);
    texts->addWidget(_name);
    texts->addWidget(_barcode);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    _details = new QPushButton(this);
    _details->setObjectName(QStringLiteral("scanTicketDetailsButton"));
    _details->setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a tap leaves the focus in the scan field.
    _details->setFocusPolicy(Qt::TabFocus);
    // The details open as soon as the pointer goes down: a scan that follows the tap is not lost to it.
    connect(_details, &QPushButton::pressed, this, [this] {
        if (_onOpenDetails) {
            _onOpenDetails();
        }
    });
    row->addWidget(_details, 0, Qt::AlignVCenter);
}

// Null empties the line. The pointer is read during the call and not kept. Font sizes are worked
// out anew at each call, so a change of layout shows from the next ticket on.
void ScanTicketResumeWidget::setTicket(const Ticket* ticket) {
    const S s = S::of(this);
    const qreal nameSize = ResponsiveLayout::getResponsiveFontSize(this, 14);
    const qreal barcodeSize = ResponsiveLayout::getResponsiveFontSize(this, 12);
    const qreal pillSize = ResponsiveLayout::getResponsiveFontSize(this, 10);
    // The size is cut to whole pixels, 14.7 becoming 14, so small changes in the responsive size
    // often give the same sheet and no restyling.
    setStyleSheetIfChanged(_name, QStringLiteral("font-size: %1px; font-weight: bold; color: %2;")
                                      .arg(int(nameSize))
                                      .arg(CustomTheme::textDark.name()));
    setStyleSheetIfChanged(_barcode, QStringLiteral("font-size: %1px; color: %2;")
                                         .arg(int(barcodeSize))
                                         .arg(CustomTheme::textDark.name()));
    setStyleSheetIfChanged(_details,
                           QStringLiteral("QPushButton { background: black; color: white; border: none; "
                                          "border-radius: 14px; padding: 6px 12px; font-size: %1px; }")
                               .arg(int(pillSize)));
    _details->setText(s.scanTicketInfos());
    // The pill's icon is drawn once per screen density, not at every redraw.
    if (_detailsIconRatio != devicePixelRatioF()) {
        // The stored ratio starts at 0, which no screen has, so the first call draws the icon;
        // after that a move to a screen of another density does.
        _detailsIconRatio = devicePixelRatioF();
        _details->setIcon(QIcon(svg_icon::pixmap(QStringLiteral("assets/icones/details_info.svg"), 16,
                                                 Qt::white, _detailsIconRatio)));
    }
    if (!ticket) {
        _name->clear();
        _barcode->clear();
        _name->hide();
        _barcode->hide();
        _details->hide();
        return;
    }
    // Set before the status is looked at: an unknown ticket still shows the barcode that was
    // scanned, but has no name or details to offer.
    _barcode->setText(ticketResumeBarcodeText(*ticket));
    _barcode->show();
    if (ticket->status == TicketStatus::unknown) {
        _name->hide();
        _details->hide();
        return;
    }
    const TicketCardPerson person = ticketCardPerson(*ticket, TicketCardView::summary);
    _name->setText(person.firstName + QLatin1Char(' ') + person.lastName);
    // Shown explicitly, since an earlier call for an unknown or absent ticket may have hidden it.
    _name->show();
    _details->show();
}

} // namespace quorvel
