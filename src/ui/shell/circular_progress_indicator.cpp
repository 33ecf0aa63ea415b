/*
 * Draws a ring with an arc turning on it: while the widget is shown, a timer advances _angle and
 * asks for a repaint, and paintEvent draws the arc from that angle.
 */
#include "ui/shell/circular_progress_indicator.h"

#include <QPainter>
#include <QTimer>

namespace quorvel {

CircularProgressIndicator::CircularProgressIndicator(QColor color, QColor background, int strokeWidth,
                                                     QWidget* parent)
    : QWidget(parent), _color(std::move(color)), _background(std::move(background)),
      _strokeWidth(strokeWidth), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("circularProgressIndicator"));
    setFixedSize(sizeHint());
    _timer->setInterval(16);
    connect(_timer, &QTimer::timeout, this, [this] {
        // Six degrees a step make a turn in 60 steps, about 960 ms at 16 ms each; 354 wraps to 0.
        _angle = (_angle + 6) % 360;
        update();
    });
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half the stroke is kept free: a stroke of 4 insets the ring
    // by 2.
    const qreal inset = _strokeWidth / 2.0;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(_background, _strokeWidth));
    painter.drawEllipse(ring);
    painter.setPen(QPen(_color, _strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in 1/16 degree, anticlockwise: a quarter-and-a-bit arc turning clockwise.
    painter.drawArc(ring, -_angle * 16, 100 * 16);
}

void CircularProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _timer->start();
}

void CircularProgressIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _timer->stop();
}

} // namespace quorvel
