/*
 * Shows a scan header whose verdict, colours and texts were already decided in a
 * ScanStatusHeaderDisplay. The constructor lays out an icon beside a title and a detail label and
 * leaves them empty. Each setDisplay call turns the colour roles into real colours, writes the
 * texts in the widget's language and sizes the pill again, reusing the same child widgets. It also
 * stores the main colour that statusColor returns, so setDisplay has to come before that getter is
 * of use.
 */
#include "ui/scan/scan_status_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/result_icon_widget.h"
#include "ui/common/style_sheet.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_status_header_rules.h"
#include "ui/scan/ticket_result_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

ScanStatusWidget::ScanStatusWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scanStatusHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(6);
    _icon = new ResultIconWidget(50, this);
    _icon->setObjectName(QStringLiteral("scanResultIcon"));
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    _title = new PlainLabel(this);
    _title->setObjectName(QStringLiteral("scanResultStatus"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    _detail = new PlainLabel(this);
    _detail->setObjectName(QStringLiteral("scanResultDetail"));
    _detail->setAlignment(Qt::AlignCenter);
    _detail->setWordWrap(true);
    column->addStretch(1);
    column->addWidget(_title);
    column->addStretch(1);
    column->addWidget(_detail);
    column->addStretch(1);
    row->addLayout(column, 1);
}

// Takes no decision about the ticket: it maps roles to colours and text descriptions to strings.
// Everything is written on each call, so nothing of the previous scan's header stays behind.
void ScanStatusWidget::setDisplay(const ScanStatusHeaderDisplay& header, bool isBlockingSurveyActive) {
    const S s = S::of(this);
    _color = QColor::fromRgba(resultColour(header.colour));
    // The detail has a colour role of its own, apart from the title and icon, and its weight
    // follows from that role.
    const ScanStatusDetailStyle detailStyle = scanStatusDetailStyle(header.detailColour);
    const QColor detailColor = QColor::fromRgba(detailStyle.color);
    _icon->setIcon(header.icon, _color);

    const bool desktop = ResponsiveLayout::isDesktop(this);
    // The size is fixed again on each call, since both the layout and the waiting survey can
    // differ from the last one.
    setFixedSize(desktop ? 350 : 300, isBlockingSurveyActive ? 80 : 76);
    const int columnWidth = desktop ? 250 : 200;
    _title->setFixedWidth(columnWidth);
    _detail->setFixedWidth(columnWidth);
    const qreal titleSize = ResponsiveLayout::getResponsiveFontSize(this, 18);
    const qreal detailSize = ResponsiveLayout::getResponsiveFontSize(this, 12);
    setStyleSheetIfChanged(_title, QStringLiteral("color: %1; font-size: %2px; font-weight: bold;")
                                       .arg(_color.name())
                                       .arg(int(titleSize)));
    setStyleSheetIfChanged(_detail,
                           QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                               .arg(detailColor.name())
                               .arg(int(detailSize))
                               .arg(detailStyle.bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    // At most two lines of title, cut with an ellipsis.
    QString title = scanStatusTitleText(s, header.title);
    // A title of three lines or more keeps its first two, with the ellipsis on the second; one or
    // two lines pass unchanged.
    QStringList lines = title.split(QLatin1Char('\n'));
    if (lines.size() > 2) {
        lines = lines.mid(0, 2);
        lines.last() += QStringLiteral("…");
        title = lines.join(QLatin1Char('\n'));
    }
    _title->setText(title);
    // This limit also covers a long line that wraps. With a title size of 20 it is int(52.0) + 2 =
    // 54 pixels.
    _title->setMaximumHeight(int(titleSize * 1.3 * 2) + 2);
    const QString detail = scanStatusDetailText(s, header.detail);
    _detail->setText(detail);
    // An empty detail is hidden, so its label takes no height from the title.
    _detail->setVisible(!detail.isEmpty());
    update();
}

void ScanStatusWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Follows the height set by setDisplay, so the ends stay round at both 76 and 80 pixels.
    const qreal radius = std::min<qreal>(40, height() / 2.0);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace quorvel
