/*
 * Draws result glyphs with one static paint routine, shared by the live widget and by pixmap, so
 * both look the same at a given size. The shapes are laid out as fractions of a centred square and
 * scale with it. setIcon stores the glyph and colour and schedules a repaint; paintEvent reads
 * them back.
 */
#include "ui/common/result_icon_widget.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

ResultIconWidget::ResultIconWidget(int size, QWidget* parent) : QWidget(parent) {
    setFixedSize(size, size);
}

void ResultIconWidget::setIcon(ResultIcon icon, const QColor& color) {
    if (icon == _icon && color == _color) {
        return;
    }
    _icon = icon;
    _color = color;
    update();
}

void ResultIconWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), _icon, _color);
}

QPixmap ResultIconWidget::pixmap(ResultIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
    // Size 20 at a ratio of 1.5 allocates 30 x 30 device pixels. Setting the ratio before the
    // painter starts lets the drawing below keep using 20 x 20 logical units.
    QPixmap image(QSize(size, size) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, size, size), icon, color);
    return image;
}

void ResultIconWidget::paint(QPainter& painter, const QRectF& box, ResultIcon icon, const QColor& color) {
    if (icon == ResultIcon::none) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // A tenth of the side, but at least 1.5: side 48 gives 4.8, while any side under 15 gets 1.5
    // so that thin lines stay visible.
    const qreal stroke = std::max<qreal>(1.5, side / 10);
    // A pen is centred on its outline, so the disc is inset by half a stroke to keep the ring
    // inside the square. Side 48 gives an inset of 2.4 and a disc 43.2 wide.
    const QRectF disc = square.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Maps fractions of the square to painter coordinates, with y growing downwards: in a 48
    // square at the origin, (0.5, 0.25) becomes (24, 12).
    const auto at = [&square](qreal x, qreal y) {
        return QPointF(square.left() + x * square.width(), square.top() + y * square.height());
    };
    QPen white(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPen line(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (icon) {
    case ResultIcon::checkCircle: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(disc);
        painter.setPen(white);
        QPainterPath tick;
        tick.moveTo(at(0.28, 0.52));
        tick.lineTo(at(0.44, 0.68));
        tick.lineTo(at(0.73, 0.36));
        // The brush still holds the disc's colour, and drawPath would fill the open tick as if it
        // were closed.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        break;
    }
    case ResultIcon::crossedCircle:
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc);
        painter.drawLine(at(0.25, 0.25), at(0.75, 0.75));
        break;
    case ResultIcon::questionMark: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(disc);
        QFont font = painter.font();
        // Side 48 gives int(33.6) = 33 pixels; the floor of 6 keeps the size valid for very small
        // boxes.
        font.setPixelSize(std::max(6, int(side * 0.7)));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(square, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case ResultIcon::restore: {
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        // The arc below counts in sixteenths of a degree, anticlockwise from three o'clock. It
        // starts at 120 degrees and runs 300 clockwise to 180, leaving a 60 degree gap at the
        // upper left beside the arrow head.
        const QRectF ring = square.adjusted(side * 0.18, side * 0.18, -side * 0.18, -side * 0.18);
        // An open ring turning back on itself, its arrow head at the top left.
        painter.drawArc(ring, 120 * 16, -300 * 16);
        QPainterPath head;
        head.moveTo(at(0.12, 0.22));
        head.lineTo(at(0.30, 0.38));
        head.lineTo(at(0.38, 0.14));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(head);
        break;
    }
    case ResultIcon::warningTriangle: {
        QPainterPath triangle;
        triangle.moveTo(at(0.5, 0.06));
        triangle.lineTo(at(0.96, 0.92));
        triangle.lineTo(at(0.04, 0.92));
        triangle.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(triangle);
        painter.setPen(white);
        painter.drawLine(at(0.5, 0.36), at(0.5, 0.62));
        // The round cap turns this single point into a dot as wide as the stroke.
        painter.drawPoint(at(0.5, 0.78));
        break;
    }
    case ResultIcon::wifiOff: {
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        for (const qreal r : {0.42, 0.28}) {
            // The top is 0.75 - r and the height 2r, so both arcs share the centre (0.5, 0.75).
            // Each spans 90 degrees from 45, the upper quarter of its circle.
            const QRectF arc(square.center().x() - r * side, square.top() + (0.75 - r) * side, 2 * r * side,
                             2 * r * side);
            painter.drawArc(arc, 45 * 16, 90 * 16);
        }
        painter.drawPoint(at(0.5, 0.72));
        painter.drawLine(at(0.15, 0.1), at(0.85, 0.9));
        break;
    }
    case ResultIcon::none:
        break;
    }
    painter.restore();
}

} // namespace quorvel
