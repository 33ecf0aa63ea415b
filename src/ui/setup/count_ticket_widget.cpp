/*
 * Draws a coloured square followed by a count and its label, wrapped to the width available.
 * drawnAt does all the measuring for a given width, and the height, the size hints, the shown
 * lines and the painting all rest on it, so they agree. Nothing is cached: each call measures anew
 * with the current font.
 */
#include "ui/setup/count_ticket_widget.h"

#include "ui/setup/gauge_sizes.h"
#include "ui/theme/custom_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr int kCountLineMaxLines = 2;
constexpr qreal kCountSquareRadius = 4;

} // namespace

CountTicketWidget::CountTicketWidget(const QString& count, const QString& label, const QColor& colour,
                                     QWidget* parent)
    : QWidget(parent), _text(count + QLatin1Char(' ') + label), _colour(colour) {
    setObjectName(QStringLiteral("countTicket"));
    setAccessibleName(_text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets a layout ask for the height that fits the width it gives, since a narrower place can
    // need a second line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

CountTicketWidget::Drawn CountTicketWidget::drawnAt(int width) const {
    const CountLineSizes sizes = gauge_sizes::lineFor(width);
    Drawn drawn;
    drawn.font = font();
    drawn.font.setPixelSize(static_cast<int>(std::lround(sizes.fontSize)));
    drawn.font.setBold(true);
    drawn.squareSide = sizes.squareSide;
    drawn.gap = sizes.gap;
    const QFontMetricsF metrics(drawn.font);
    drawn.lineHeight = metrics.height();
    // Keeps the line width positive when the place is too narrow for any text.
    const qreal room = std::max<qreal>(sizes.textWidth, 1);

    QTextLayout layout(_text, drawn.font);
    layout.beginLayout();
    int consumed = 0;
    // Wraps the first line normally, then gives the second all that is left. The loop ends early
    // when the text runs out, so a short text gives one line.
    while (drawn.lines.size() < kCountLineMaxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(room);
        if (drawn.lines.size() == kCountLineMaxLines - 1) {
            // The last line takes the rest, cut with an ellipsis when it does not fit.
            drawn.lines << metrics.elidedText(_text.mid(consumed).trimmed(), Qt::ElideRight, room);
            consumed = static_cast<int>(_text.size());
            break;
        }
        // The line's length is known only after its width is set. Trimming removes the space at
        // the break, and `consumed` marks where the next line starts.
        drawn.lines << _text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // The widest line, not the room available, is what paintEvent centres the row by.
    for (const QString& line : std::as_const(drawn.lines))
        drawn.widest = std::max(drawn.widest, metrics.horizontalAdvance(line));
    return drawn;
}

QStringList CountTicketWidget::shownLines() const {
    return drawnAt(width()).lines;
}

// The taller of text and square decides: two lines of 20 beside a square of 16 need 40, one line
// of 20 beside a square of 24 needs 24. At least one line is counted.
int CountTicketWidget::heightForWidth(int width) const {
    const Drawn drawn = drawnAt(width);
    const qreal text = drawn.lineHeight * std::max<qsizetype>(drawn.lines.size(), 1);
    return static_cast<int>(std::ceil(std::max(text, drawn.squareSide)));
}

// Measures at 200 or more, so a widget still narrow before its layout does not ask for the height
// of a squeezed text.
QSize CountTicketWidget::sizeHint() const {
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

// A minimum width of 0 lets the line shrink with its place; the height still follows the current
// width.
QSize CountTicketWidget::minimumSizeHint() const {
    return {0, heightForWidth(std::max(width(), 1))};
}

void CountTicketWidget::paintEvent(QPaintEvent*) {
    const Drawn drawn = drawnAt(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal rowWidth = drawn.squareSide + drawn.gap + drawn.widest;
    // Centres square, gap and text as one row: 16 + 8 + 176 in a width of 300 starts at 50, with
    // the text at 74. A row wider than the place starts at 0.
    const qreal left = std::max<qreal>((width() - rowWidth) / 2, 0);
    const qreal textHeight = drawn.lineHeight * drawn.lines.size();
    const qreal rowHeight = std::max(textHeight, drawn.squareSide);
    const qreal top = (height() - rowHeight) / 2;

    QPainterPath square;
    square.addRoundedRect(
        QRectF(left, top + (rowHeight - drawn.squareSide) / 2, drawn.squareSide, drawn.squareSide),
        kCountSquareRadius, kCountSquareRadius);
    painter.fillPath(square, _colour);

    painter.setFont(drawn.font);
    painter.setPen(CustomTheme::textDark);
    // Text and square are each centred in the row's height, so the square stands midway beside two
    // lines.
    qreal y = top + (rowHeight - textHeight) / 2;
    const qreal x = left + drawn.squareSide + drawn.gap;
    for (const QString& line : std::as_const(drawn.lines)) {
        painter.drawText(QRectF(x, y, width() - x, drawn.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += drawn.lineHeight;
    }
}

} // namespace quorvel
