#pragma once

#include <QColor>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>

namespace quorvel {

// An on/off switch that shows the value it is given: a tap reports the opposite value and moves nothing
// by itself; the knob moves (200 ms, ease-in-out) when the caller gives the other value with setValue or
// builds the switch again. Without a change action it only shows the value and takes neither taps nor focus
// (the settings rows handle the tap themselves).
class CustomToggleSwitch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal knobPosition READ knobPosition WRITE setKnobPosition)
public:
    static constexpr int kWidth = 50;
    static constexpr int kHeight = 28;

    CustomToggleSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    bool value() const { return _value; }
    void setValue(bool value);

    // 0 at the left end (false), 1 at the right end (true); in between while the knob moves.
    qreal knobPosition() const { return _knobPosition; }
    void setKnobPosition(qreal position);
    QRectF knobRect() const;
    QColor knobColor() const;
    QPropertyAnimation* animation() const { return _animation; }

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tap();

    bool _value;
    std::function<void(bool)> _onChanged;
    qreal _knobPosition;
    bool _pressed = false;
    QPropertyAnimation* _animation;
};

} // namespace quorvel
