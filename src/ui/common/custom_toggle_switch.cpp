/*
 * Draws an on/off switch and turns left clicks, Space and Enter into a request to its caller.
 * Control runs in a loop: tap() hands the opposite value to the callback, the caller may answer
 * with setValue(), and that animates the knobPosition property, each step passing through
 * setKnobPosition() to a repaint. Painting follows _knobPosition rather than _value, so the knob's
 * place and colour change together.
 */
#include "ui/common/custom_toggle_switch.h"

#include "ui/theme/custom_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

const QColor kSwitchTrackFill(0xF7, 0xF7, 0xF7);
const QColor kSwitchKnobOff(0xB3, 0xB3, 0xB3);
constexpr qreal kSwitchOutlineWidth = 1.5;
constexpr qreal kSwitchTrackRadius = 15;
// The knob's box: 2 from the near end, 22 from the far one, 2 from the top and the bottom.
constexpr qreal kSwitchNearOffset = 2;
constexpr qreal kSwitchFarOffset = 22;
constexpr int kSwitchAnimationMs = 200;

QEasingCurve switchEaseInOut() {
    // The usual ease-in-out: a cubic Bézier through (0.42, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Both control points keep their y within 0 and 1, so the knob never overshoots an end.
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QColor mixSwitchColours(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
}

} // namespace

CustomToggleSwitch::CustomToggleSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _knobPosition(value ? 1.0 : 0.0),
      _animation(new QPropertyAnimation(this, "knobPosition", this)) {
    setObjectName(QStringLiteral("customToggleSwitch"));
    setFixedSize(kWidth, kHeight);
    _animation->setDuration(kSwitchAnimationMs);
    _animation->setEasingCurve(switchEaseInOut());
    if (_onChanged) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    } else {
        setFocusPolicy(Qt::NoFocus);
        // Mouse events now go to the widget beneath, as if the switch were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void CustomToggleSwitch::setValue(bool value) {
    if (value == _value)
        return;
    _value = value;
    _animation->stop();
    // Starting from where the knob stands avoids a jump when the value changes during a move:
    // turned back at 0.6, it runs from 0.6 to 0, again over the full duration.
    _animation->setStartValue(_knobPosition);
    _animation->setEndValue(value ? 1.0 : 0.0);
    _animation->start();
}

void CustomToggleSwitch::setKnobPosition(qreal position) {
    _knobPosition = position;
    update();
}

QRectF CustomToggleSwitch::knobRect() const {
    // At position 0 the box spans x 2 to 28 and the 24-wide circle 3 to 27; at 1 the box starts at
    // 22 and the circle spans 23 to 47, so both ends leave the same gap of 3.
    const qreal left = kSwitchNearOffset + (kSwitchFarOffset - kSwitchNearOffset) * _knobPosition;
    const QRectF box(left, kSwitchNearOffset, kWidth - kSwitchNearOffset - kSwitchFarOffset,
                     kHeight - 2 * kSwitchNearOffset);
    // A circle as high as the box, centred in it.
    const qreal diameter = std::min(box.width(), box.height());
    return {box.center().x() - diameter / 2, box.center().y() - diameter / 2, diameter, diameter};
}

QColor CustomToggleSwitch::knobColor() const {
    // Clamped because setKnobPosition() takes any number, and a position past an end would mix a
    // colour beyond the two given.
    return mixSwitchColours(kSwitchKnobOff, CustomTheme::teal, std::clamp(_knobPosition, 0.0, 1.0));
}

void CustomToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = kSwitchOutlineWidth / 2;
    // A pen is centred on its path, so half its width (0.75) is taken off each side to keep the
    // outline inside the widget. That leaves a height of 26.5 and caps the radius below at 13.25.
    const QRectF track = QRectF(0, 0, kWidth, kHeight).adjusted(half, half, -half, -half);
    const qreal radius = std::min(kSwitchTrackRadius, track.height() / 2);
    painter.setPen(QPen(CustomTheme::border, kSwitchOutlineWidth));
    painter.setBrush(kSwitchTrackFill);
    painter.drawRoundedRect(track, radius, radius);
    if (_pressed || hasFocus()) {
        // The press (and the keyboard focus) shows as a light wash within the outline.
        QColor wash = CustomTheme::teal;
        wash.setAlpha(_pressed ? 0x33 : 0x1A);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(track, radius, radius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColor());
    painter.drawEllipse(knobRect());
}

void CustomToggleSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _pressed = true;
    update();
}

void CustomToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before tap(), whose callback may rebuild the screen; nothing here touches the switch
    // after it. A release outside the switch cancels the press.
    _pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        tap();
}

void CustomToggleSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CustomToggleSwitch::tap() {
    // The caller decides: the knob moves only when it is given the other value.
    if (_onChanged) {
        // The callback may destroy this switch, and _onChanged with it; the copy keeps the running
        // function alive.
        const auto onChanged = _onChanged;
        onChanged(!_value);
    }
}

} // namespace quorvel
