/*
 * Checks where a CustomToggleSwitch draws its knob, how the knob moves, and what user input does
 * to it. The switch does not change its own value: a tap or the space key only reports the
 * opposite value to the callback, and the knob moves once setValue() is called. Animation steps
 * are set by hand, so no test waits for real time.
 */
#include "ui/common/custom_toggle_switch.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "ui/theme/custom_theme.h"

#include <optional>

namespace quorvel {
namespace {

class CustomToggleSwitchTest : public test::CommonWidgetTest {
protected:
    CustomToggleSwitch* place(bool value) {
        auto* toggle = new CustomToggleSwitch(
            value, [this](bool next) { reported = next; }, window.get());
        toggle->move(20, 20);
        toggle->show();
        return toggle;
    }

    // Empty until the callback runs, which keeps "never called" apart from "reported false".
    std::optional<bool> reported;
};

TEST_F(CustomToggleSwitchTest, KnobStandsWhereTheValueSays) {
    CustomToggleSwitch* on = place(true);
    CustomToggleSwitch* off = place(false);

    EXPECT_EQ(on->size(), QSize(50, 28));
    // Its box is 22 from the near end and 2 from the far one (2 above and below), the circle centred in it.
    EXPECT_EQ(on->knobRect().center(), QPointF(35, 14));
    // Off mirrors on: the box spans x 2 to 28 with its centre at 15, instead of 22 to 48 with its
    // centre at 35.
    EXPECT_EQ(off->knobRect().center(), QPointF(15, 14));
    EXPECT_EQ(on->knobRect().height(), 24);
    EXPECT_EQ(on->knobColor(), CustomTheme::teal);
    EXPECT_EQ(off->knobColor(), QColor(0xB3, 0xB3, 0xB3));
    const QImage image = on->grab().toImage();
    EXPECT_EQ(image.pixelColor(35, 14), CustomTheme::teal);
    // The knob's circle is 24 wide around x 35, so it starts at 23 and x 12 shows the bare track.
    EXPECT_EQ(image.pixelColor(12, 14), QColor(0xF7, 0xF7, 0xF7));
}

TEST_F(CustomToggleSwitchTest, ATapReportsTheOppositeAndLeavesTheKnobWhereItWas) {
    CustomToggleSwitch* toggle = place(true);

    // Lands at the end away from the knob, so the whole switch has to react, not just the circle.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(10, 14));

    // An empty optional does not equal false, so this also fails if nothing was reported.
    ASSERT_EQ(reported, false);
    EXPECT_TRUE(toggle->value());
    EXPECT_EQ(toggle->knobPosition(), 1.0);
    EXPECT_NE(toggle->animation()->state(), QAbstractAnimation::Running);

    reported.reset();
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_EQ(reported, false);
}

TEST_F(CustomToggleSwitchTest, ANewValueMovesTheKnobAndItsColourOver200MsEaseInOut) {
    CustomToggleSwitch* toggle = place(false);

    toggle->setValue(true);

    QPropertyAnimation* animation = toggle->animation();
    EXPECT_EQ(animation->duration(), 200);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    // Slow at both ends, symmetric around the middle.
    const QEasingCurve curve = animation->easingCurve();
    // A linear curve would give 0.1 here and fail.
    EXPECT_LT(curve.valueForProgress(0.1), 0.05);
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.5, 0.01);
    EXPECT_GT(curve.valueForProgress(0.9), 0.95);

    animation->setCurrentTime(100);
    // Half of the 200 ms puts the centre halfway between 15 and 35.
    EXPECT_NEAR(toggle->knobRect().center().x(), 25, 0.5);
    const QColor midway = toggle->knobColor();
    EXPECT_NE(midway, CustomTheme::teal);
    EXPECT_NE(midway, QColor(0xB3, 0xB3, 0xB3));
    animation->setCurrentTime(200);
    EXPECT_EQ(toggle->knobRect().center(), QPointF(35, 14));
    EXPECT_EQ(toggle->knobColor(), CustomTheme::teal);
}

TEST_F(CustomToggleSwitchTest, WithoutAChangeActionTakesNeitherTapsNorFocus) {
    // The empty callback is what makes the switch display-only.
    auto* toggle = new CustomToggleSwitch(true, {}, window.get());
    toggle->show();

    EXPECT_TRUE(toggle->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(toggle->focusPolicy(), Qt::NoFocus);
}

} // namespace
} // namespace quorvel
