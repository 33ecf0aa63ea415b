/*
 * Fills a rectangle with rounded corners in one colour, behind whatever is laid out inside it.
 * setColour keeps the colour and asks for a repaint, and paintEvent reads it when Qt next paints
 * the widget. Until a valid colour is set, nothing is drawn.
 */
#include "ui/scan/result_colour_block.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

namespace {
constexpr qreal kColourBlockTopRadius = 3;
constexpr qreal kColourBlockBottomRadius = 5;
} // namespace

ResultColourBlock::ResultColourBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scanResultColourBlock"));
}

void ResultColourBlock::setColour(const QColor& colour) {
    if (colour == _colour) {
        return;
    }
    _colour = colour;
    update();
}

void ResultColourBlock::paintEvent(QPaintEvent*) {
    // No verdict yet, no colour: the card shows through.
    if (!_colour.isValid()) {
        return;
    }
    const QRectF box(rect());
    // Each radius is capped at half the height, so the corners of one side never cross: at a
    // height of 8 the bottom radius drops from 5 to 4, while the top one stays 3.
    const qreal top = std::min(kColourBlockTopRadius, box.height() / 2);
    const qreal bottom = std::min(kColourBlockBottomRadius, box.height() / 2);
    // Smaller corners at the top, where the block meets the résumé, than at the card's bottom.
    QPainterPath path;
    path.moveTo(box.left() + top, box.top());
    path.lineTo(box.right() - top, box.top());
    path.quadTo(box.topRight(), QPointF(box.right(), box.top() + top));
    path.lineTo(box.right(), box.bottom() - bottom);
    path.quadTo(box.bottomRight(), QPointF(box.right() - bottom, box.bottom()));
    path.lineTo(box.left() + bottom, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - bottom));
    path.lineTo(box.left(), box.top() + top);
    path.quadTo(box.topLeft(), QPointF(box.left() + top, box.top()));
    path.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, _colour);
}

} // namespace quorvel
