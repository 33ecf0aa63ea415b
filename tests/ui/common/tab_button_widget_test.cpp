/*
 * Checks a tab button's colours at rest, under the pointer and with keyboard focus, and that
 * presses and focus changes are reported. The fixture places buttons in the window and counts
 * their presses, and pointer movement is simulated by sending enter and leave events straight to
 * the widget. Most colours are read from the button's accessors, with a few painted pixels
 * compared to show that the drawing agrees.
 */
#include "ui/common/tab_button_widget.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "ui/theme/custom_theme.h"

#include <QEnterEvent>

namespace quorvel {
namespace {

// Expected both under the pointer on a selected button and with keyboard focus.
const QColor kTabTestHoverFill(0xDD, 0xDD, 0xDD);
const QColor kTabTestHoverText(0x33, 0x33, 0x33);

class TabButtonWidgetTest : public test::CommonWidgetTest {
protected:
    // The button is selected when value equals selected. Its parent is set on construction, so the
    // count below already includes it: the first button lands at y = 20 + 60 = 80 and the second
    // at 140, without overlap.
    TabButtonWidget* place(int value, int selected, bool focusedFlag = false) {
        auto* button = new TabButtonWidget(
            value, selected, QStringLiteral("Scan"), [this] { ++presses; }, focusedFlag, false, window.get());
        button->move(20, 20 + 60 * static_cast<int>(window->findChildren<TabButtonWidget*>().size()));
        button->show();
        return button;
    }

    // Sent directly to the widget, so the result does not depend on where the real pointer is.
    static void hover(QWidget* widget) {
        QEnterEvent enter(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                          widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &enter);
    }
    static void unhover(QWidget* widget) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }

    int presses = 0;
};

TEST_F(TabButtonWidgetTest, ColoursAtRestFollowTheSelection) {
    TabButtonWidget* selected = place(1, 1);
    TabButtonWidget* other = place(2, 1);

    EXPECT_TRUE(selected->isSelected());
    EXPECT_EQ(selected->backgroundColor(), CustomTheme::teal);
    EXPECT_EQ(selected->textColor(), CustomTheme::white);
    EXPECT_EQ(selected->outlineColor(), CustomTheme::teal);
    EXPECT_FALSE(other->isSelected());
    EXPECT_EQ(other->backgroundColor(), CustomTheme::white);
    EXPECT_EQ(other->textColor(), QColor(0x3C, 0x3C, 0x3C));
    EXPECT_EQ(other->outlineColor(), QColor(0xD8, 0xD8, 0xD8));
    // Inset 16 across and 8 up and down around the label.
    const QSize text = selected->fontMetrics().size(Qt::TextSingleLine, "Scan");
    EXPECT_EQ(selected->sizeHint(), text + QSize(32, 16));
    // What is painted is what is resolved.
    EXPECT_EQ(selected->grab().toImage().pixelColor(8, selected->height() / 2), CustomTheme::teal);
}

TEST_F(TabButtonWidgetTest, SelectedAndHoveredIsDarkTextOnLightGreyUntilThePointerLeaves) {
    TabButtonWidget* button = place(1, 1);

    hover(button);
    EXPECT_EQ(button->backgroundColor(), kTabTestHoverFill);
    EXPECT_EQ(button->textColor(), kTabTestHoverText);
    // The outline keeps the selection colour while the fill and text change.
    EXPECT_EQ(button->outlineColor(), CustomTheme::teal);
    // At x = 8 the sample falls inside the left inset of 16, so it hits the background and not a
    // letter.
    EXPECT_EQ(button->grab().toImage().pixelColor(8, button->height() / 2), kTabTestHoverFill);

    unhover(button);
    EXPECT_EQ(button->backgroundColor(), CustomTheme::teal);
    EXPECT_EQ(button->textColor(), CustomTheme::white);
}

// Focus greys the background in all three cases. The text darkens only for a selected button with
// the flag set; an unselected one keeps its resting colour despite the flag.
TEST_F(TabButtonWidgetTest, KeyboardFocusGreysTheBackgroundAndTheFocusedFlagDarkensTheSelectedText) {
    struct Case {
        bool selected;
        bool focusedFlag;
        QColor text;
    };
    const Case cases[] = {
        {true, true, kTabTestHoverText},
        {true, false, CustomTheme::white},
        {false, true, QColor(0x3C, 0x3C, 0x3C)},
    };
    for (const Case& c : cases) {
        // The value is always 1, so a second argument of 1 makes the button selected and 2 leaves
        // it unselected.
        TabButtonWidget* button = place(1, c.selected ? 1 : 2, c.focusedFlag);
        button->setFocus();
        // Focus may arrive only after the window becomes active, so it is waited for before the
        // colours are read.
        ASSERT_TRUE(waitUntil([button] { return button->hasFocus(); }));
        EXPECT_EQ(button->backgroundColor(), kTabTestHoverFill) << c.selected << c.focusedFlag;
        EXPECT_EQ(button->textColor(), c.text) << c.selected << c.focusedFlag;
        // Removed so that the next case starts without a focused button and lands in the same
        // place.
        delete button;
    }
}

TEST_F(TabButtonWidgetTest, PressCallsTheActionAndFocusIsReported) {
    TabButtonWidget* button = place(2, 1);
    QList<bool> focusReports;
    QObject::connect(button, &TabButtonWidget::focusChanged, [&](bool has) { focusReports << has; });

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    button->setFocus();
    // The space key has to run the same action as the click, which takes the count from 1 to 2.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(presses, 2);
    button->clearFocus();
    // One gain and one loss: whether the click or setFocus() gave the focus, it must not be
    // reported twice.
    EXPECT_EQ(focusReports, QList<bool>({true, false}));
}

// The last flag, which place() leaves false, asks for the focus, so the test never calls
// setFocus() itself.
TEST_F(TabButtonWidgetTest, AutofocusTakesTheFocusWhenShown) {
    auto* button = new TabButtonWidget(QVariant(3), QVariant(3), QStringLiteral("Alerts"), {}, false, true,
                                       window.get());
    button->show();
    EXPECT_TRUE(waitUntil([button] { return button->hasFocus(); }));
}

} // namespace
} // namespace quorvel
