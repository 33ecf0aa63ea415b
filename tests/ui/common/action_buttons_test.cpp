/*
 * Puts real action buttons on the fixture's window and reads back their size, font, colours, focus
 * and reaction to input. Most tests pass their buttons to place(), which makes them the current
 * screen and processes events, so layout and focus have settled before anything is expected.
 * Colours come both from the palette and from a rendered grab. Where input matters, the button's
 * callback changes a local counter captured by reference, so that counter has to stay in scope as
 * long as the button can be pressed.
 */
#include "ui/common/action_button_widget.h"
#include "ui/common/cancel_action_button_widget.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/common/main_action_button_with_icon_widget.h"
#include "ui/common/menu_action_button_with_icon_widget.h"

#include "tests/ui/common/common_widget_fixture.h"

#include "ui/theme/focus_ring.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {
namespace {

class ActionButtonsTest : public test::CommonWidgetTest {
protected:
    // Shows the buttons in a row on a new screen and gives them their first frame.
    void place(const QList<StyledActionButton*>& buttons) {
        auto* screen = new QWidget;
        // The layout is installed on the screen, so the buttons added to it become the screen's
        // children and need no parent of their own.
        auto* row = new QHBoxLayout(screen);
        for (StyledActionButton* button : buttons)
            row->addWidget(button, 0, Qt::AlignLeft);
        // The stretch takes the spare width, and the left alignment above keeps the row from
        // widening a button, so sizes read later are the buttons' own.
        row->addStretch(1);
        navigator->resetTo(screen, QStringLiteral("/screen"));
        // Layout and focus changes arrive through events; expectations made before this call could
        // see geometry that is not final.
        QCoreApplication::processEvents();
    }

    // Samples one pixel at mid-width near the top edge instead of the centre, where a letter of
    // the label could be hit in place of the fill. Widget coordinates serve as image pixels, which
    // holds at a device pixel ratio of 1.
    static QColor fillOf(QWidget* button) {
        // Inside the focus ring, which a button that takes the focus when shown wears.
        return button->grab().toImage().pixelColor(button->width() / 2, FocusRing::kWidth + 4);
    }
};

TEST_F(ActionButtonsTest, EachButtonWearsItsStyleAtTheFixedSize) {
    auto* main = new MainActionButtonWidget("Ok", [] {});
    // The third argument switches the action on or off, the fourth says whether the button asks
    // for the focus. Only the first button asks here, so the row has a single candidate.
    auto* inactive = new MainActionButtonWidget(
        "Ok", [] {}, false, false);
    auto* secondary = new SecondaryActionButtonWidget(
        "No", [] {}, true, false);
    auto* warning = new WarningActionButtonWidget(
        "Del", [] {}, true, false);
    place({main, inactive, secondary, warning});

    // One row per button. The two main buttons share an object name and a text colour; the
    // inactive one differs by its paler fill and normal weight.
    const struct {
        StyledActionButton* button;
        const char* objectName;
        QColor fill;
        QColor text;
        QFont::Weight weight;
    } cases[] = {
        {main, "mainActionButton", CustomTheme::teal, CustomTheme::white, QFont::Bold},
        {inactive, "mainActionButton", CustomTheme::paleTeal, CustomTheme::white, QFont::Normal},
        {secondary, "secondaryActionButton", CustomTheme::white, CustomTheme::textDark, QFont::Bold},
        {warning, "warningActionButton", CustomTheme::red, CustomTheme::white, QFont::Bold},
    };
    for (const auto& c : cases) {
        // Two cases carry the text "Ok", so the suffix is what tells them apart in a failure
        // message.
        SCOPED_TRACE(c.button->text().toStdString() + (c.button->isActionEnabled() ? "" : " inactive"));
        EXPECT_EQ(c.button->objectName(), c.objectName);
        EXPECT_EQ(c.button->size(), QSize(115, 60));
        EXPECT_EQ(c.button->font().pixelSize(), 25);
        EXPECT_EQ(c.button->font().weight(), c.weight);
        EXPECT_EQ(fillOf(c.button), c.fill);
        EXPECT_EQ(c.button->palette().color(QPalette::ButtonText), c.text);
    }
}

TEST_F(ActionButtonsTest, ADisabledMainButtonDoesNothingByPointerOrKeyboard) {
    // Runs the four combinations of icon and enabled state. The counter is new in each round, so
    // presses do not add up across rounds.
    for (const bool withIcon : {false, true})
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(std::string(withIcon ? "with icon, " : "") + (enabled ? "enabled" : "disabled"));
            int calls = 0;
            // The shared base type lets both kinds of button go through the same input steps
            // below.
            StyledActionButton* button = nullptr;
            if (withIcon)
                button = new MainActionButtonWithIconWidget(
                    "Scan", "assets/icones/scanner.svg", [&calls] { ++calls; }, enabled);
            else
                button = new MainActionButtonWidget(
                    "Ok", [&calls] { ++calls; }, enabled);
            place({button});
            // Fatal, because the key presses below stand for a user typing at the focused button.
            // It is expected for the disabled button too, which still takes the focus.
            ASSERT_EQ(QApplication::focusWidget(), button);
            // Still a working button to the toolkit: only its action is off.
            EXPECT_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
            QTest::keyClick(button, Qt::Key_Return);
            QTest::keyClick(button, Qt::Key_Enter);
            // One click plus Space, Return and Enter makes 4 calls when enabled; a disabled button
            // swallows all four and leaves 0.
            EXPECT_EQ(calls, enabled ? 4 : 0);
        }
}

TEST_F(ActionButtonsTest, ALongLabelShrinksToFitInsteadOfBeingCut) {
    const QString longLabel = QStringLiteral("Download tickets");
    auto* tight = new MainActionButtonWidget(longLabel, [] {});
    auto* roomy = new SecondaryActionButtonWidget(
        longLabel, [] {}, true, false);
    auto* shortLabel = new WarningActionButtonWidget(
        "OK", [] {}, true, false);
    place({tight, roomy, shortLabel});
    // Replaces the button's 115 by 60 box, so the label has to be fitted again to the new size.
    roomy->setFixedSize(400, 70); // a caller's box of its own size
    QCoreApplication::processEvents();

    EXPECT_EQ(tight->size(), QSize(115, 60));
    EXPECT_LT(tight->labelPixelSize(), 25);
    // With 11 pixels of padding at each side, 115 - 22 leaves 93 pixels for the text. The font now
    // on the button is measured, which shows that the whole label fits.
    EXPECT_LE(QFontMetricsF(tight->font()).horizontalAdvance(longLabel), 115 - 2 * 11);
    // A 400-pixel box leaves 378 pixels after the same padding, enough for the label at the full
    // 25.
    EXPECT_EQ(roomy->labelPixelSize(), 25);
    EXPECT_EQ(shortLabel->labelPixelSize(), 25);
    // The text is still complete, so the fit comes from a smaller font and not from an ellipsis.
    EXPECT_EQ(tight->text(), longLabel);

    // Back in a small box, the label shrinks again.
    roomy->setFixedSize(115, 60);
    QCoreApplication::processEvents();
    // The same button was at 25 a moment ago, so the size has to be worked out anew on a resize
    // and not just once at construction.
    EXPECT_LT(roomy->labelPixelSize(), 25);
}

TEST_F(ActionButtonsTest, TheFirstButtonThatAsksTakesTheFocusWhenShown) {
    // On a screen: a button that does not ask never takes it.
    auto* secondary = new SecondaryActionButtonWidget(
        "Cancel", [] {}, true, false);
    auto* main = new MainActionButtonWidget("Ok", [] {});
    // The button that does not ask stands first in the row, so position alone cannot explain why
    // the second one gets the focus.
    place({secondary, main});
    EXPECT_EQ(QApplication::focusWidget(), main);

    // In a dialog the first of its buttons wins, though the screen's button held the focus.
    auto* dialog = new InfoDialogWidget(
        {new SecondaryActionButtonWidget("Cancel", [] {}), new WarningActionButtonWidget("Delete", [] {})},
        "Title", new QLabel("Text"));
    navigator->openDialog(dialog, false);
    QCoreApplication::processEvents();
    // Both dialog buttons leave out the focus argument and so ask by default; the order in the
    // list decides between them.
    EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QWidget*>("secondaryActionButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QWidget*>("warningActionButton"));
}

TEST_F(ActionButtonsTest, TheMainButtonWithIconFillsItsWidthWithTheIconInTheFirstTenth) {
    auto* button = new MainActionButtonWithIconWidget("Scan tickets", "assets/icones/scanner.svg", [] {});
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(20, 0, 20, 0);
    column->addWidget(button); // a row of the screen's width
    column->addStretch(1);
    navigator->resetTo(screen, QStringLiteral("/screen"));
    QCoreApplication::processEvents();
    // The window is 800 wide and the column keeps 20 at each side, which leaves 760 for the
    // button.
    EXPECT_EQ(button->width(), 800 - 40);
    EXPECT_EQ(button->text(), ""); // the cells show icon and label
    EXPECT_EQ(button->labelCell()->text(), "Scan tickets");
    const QRect icon = button->iconCell()->geometry();
    const QRect label = button->labelCell()->geometry();
    // 760 - 22 gives 738 inside the padding. Integer division makes the icon cell 73 wide, so both
    // cells meet at x = 84 and the label gets the remaining 665.
    const int inner = button->width() - 2 * 11;
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to compare it with the
    // edge where the label starts.
    EXPECT_EQ(icon.right() + 1, 11 + inner / 10); // the icon at the right of its cell
    EXPECT_EQ(label.left(), 11 + inner / 10);
    EXPECT_EQ(label.width(), inner - inner / 10);
    EXPECT_EQ(button->iconCell()->pixmap().height(), 40);
    EXPECT_EQ(button->labelCell()->font().pixelSize(), 25);
    // The icon is white on teal.
    const QImage shown = button->grab().toImage();
    // This point lies in the 11-pixel padding, where neither icon nor label can cover the fill.
    EXPECT_EQ(shown.pixelColor(8, 8), CustomTheme::teal);
}

TEST_F(ActionButtonsTest, CancelAndMenuButtonsWearTheirStylesAndCancelNeverTakesTheFocus) {
    // Cancel adds 1 and menu adds 10, so the final 11 shows that each callback ran exactly once.
    int calls = 0;
    auto* cancel = new CancelActionButtonWidget("Cancel", [&calls] { ++calls; });
    auto* menu =
        new MenuActionButtonWithIconWidget("Reset", "assets/icones/restore.svg", [&calls] { calls += 10; });
    place({cancel, menu});
    EXPECT_NE(QApplication::focusWidget(), cancel);
    EXPECT_EQ(fillOf(cancel), CustomTheme::textDark);
    EXPECT_EQ(cancel->palette().color(QPalette::ButtonText), CustomTheme::white);
    EXPECT_EQ(menu->size(), QSize(130, 30));
    EXPECT_EQ(fillOf(menu), CustomTheme::teal);
    EXPECT_EQ(menu->labelCell()->font().pixelSize(), 13);
    EXPECT_EQ(menu->iconCell()->pixmap().height(), 20);
    EXPECT_LT(menu->labelCell()->geometry().right(), menu->iconCell()->geometry().left());
    // The last pixel column of a 130-wide button is 129; 9 free pixels to the right of the icon
    // put its own last column at 120.
    EXPECT_EQ(menu->iconCell()->geometry().right(), menu->width() - 1 - 9);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::mouseClick(menu, Qt::LeftButton);
    EXPECT_EQ(calls, 11);
}

} // namespace
} // namespace quorvel
