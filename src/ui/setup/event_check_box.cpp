/*
 * Paints a check box whose state is set from outside; the setters ask for a repaint only when the
 * value really changes, and paintEvent() draws from the two flags.
 */
#include "ui/setup/event_check_box.h"

#include "ui/theme/custom_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

EventCheckBox::EventCheckBox(int side, QColor fill, QColor mark, QWidget* parent)
    : QWidget(parent), _side(side), _fill(std::move(fill)), _mark(std::move(mark)) {
    setFixedSize(side, side);
}

void EventCheckBox::setTicked(bool ticked) {
    if (_ticked == ticked)
        return;
    _ticked = ticked;
    update();
}

void EventCheckBox::setGreyed(bool greyed) {
    if (_greyed == greyed)
        return;
    _greyed = greyed;
    update();
}

void EventCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 because the frame's pen is 2 wide and centred on the path, so its outer half
    // would otherwise be cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = _side / 6.0;
    if (!_ticked) {
        painter.setPen(QPen(_greyed ? CustomTheme::border : CustomTheme::hintGrey, 2));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, radius, radius);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(_greyed ? CustomTheme::paleTeal : _fill);
    painter.drawRoundedRect(box, radius, radius);
    QPainterPath check;
    // Fractions of the box keep the mark's shape at any size: with side 52 the box is 50 wide and
    // starts at 1, so the mark runs (12, 27), (22, 37), (40, 16).
    check.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    check.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    check.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
    painter.setPen(QPen(_mark, qMax(2.0, _side / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
}

} // namespace quorvel
