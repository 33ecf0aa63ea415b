#pragma once

#include <QSlider>
#include <QStyle>
#include <QTest>

namespace quorvel::test {

// The centre of the slider's thumb at `position` (the settings rows draw a thumb 20 wide).
inline QPoint sliderThumbAt(const QSlider* slider, int position) {
    constexpr int thumb = 20;
    const int x = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), position,
                                                  slider->width() - thumb) +
                  thumb / 2;
    return {x, slider->height() / 2};
}

// Presses the thumb where it stands and drags it, a few pixels at a time, to `position`.
inline void dragSliderTo(QSlider* slider, int position) {
    const QPoint from = sliderThumbAt(slider, slider->value());
    const QPoint to = sliderThumbAt(slider, position);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    const int step = from.x() < to.x() ? 3 : -3;
    for (int x = from.x(); (step > 0 ? x <= to.x() : x >= to.x()); x += step)
        QTest::mouseMove(slider, QPoint(x, from.y()));
    QTest::mouseMove(slider, to);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

} // namespace quorvel::test
