/*
 * Checks the layout and colour of a 24-pixel title with a 4-pixel teal bar on one of its four
 * sides, and the text form of the side values. The tests get a shown title from place(), which
 * takes its parent window from the common fixture, then look up the bar and the label by object
 * name and compare their geometry. The expected positions follow from the margins of 16 and 8 and
 * a gap of 8 between bar and text.
 */
#include "ui/common/text_with_border.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>

namespace quorvel {
namespace {

class TextWithBorderTest : public test::CommonWidgetTest {
protected:
    // As every screen passes it, on `side`, in a place 400 wide.
    TextWithBorder* place(BorderSide side) {
        auto* title =
            new TextWithBorder(QStringLiteral("Scan"), 24, QFont::Normal, Qt::black, CustomTheme::teal, 4, 32,
                               QMargins(16, 8, 16, 8), side, window.get());
        // A bar at the left or right is tested in a row of fixed width, with the height taken from
        // the size hint; a bar above or below is tested at the title's own size.
        if (side == BorderSide::left || side == BorderSide::right)
            title->setGeometry(0, 0, 400, title->sizeHint().height());
        else
            title->adjustSize();
        title->show();
        QApplication::processEvents();
        return title;
    }
    static QWidget* bar(QWidget* title) { return title->findChild<QWidget*>("textWithBorderBar"); }
    static QLabel* text(QWidget* title) { return title->findChild<QLabel*>("textWithBorderText"); }
};

TEST_F(TextWithBorderTest, LeftPutsTheBarFirstAsHighAsTheRow) {
    TextWithBorder* title = place(BorderSide::left);

    EXPECT_EQ(bar(title)->geometry(), QRect(16, 8, 4, title->height() - 16));
    EXPECT_GE(bar(title)->height(), 32);
    EXPECT_EQ(text(title)->x(), 16 + 4 + 8);
    // QRect::right() is x + width - 1, so a text that ends at the margin, 400 - 16, gives 383.
    EXPECT_EQ(text(title)->geometry().right(), 400 - 16 - 1);
    EXPECT_TRUE(text(title)->alignment() & Qt::AlignLeft);
    EXPECT_EQ(text(title)->font().pixelSize(), 24);
    // The bar covers x 16 to 19, so 17 lies inside it.
    EXPECT_EQ(title->grab().toImage().pixelColor(17, title->height() / 2), CustomTheme::teal);
}

TEST_F(TextWithBorderTest, RightPutsTheBarAfterTheTextAtTheEndOfTheRow) {
    TextWithBorder* title = place(BorderSide::right);

    EXPECT_EQ(bar(title)->geometry().right(), 400 - 16 - 1);
    EXPECT_EQ(bar(title)->width(), 4);
    EXPECT_EQ(text(title)->x(), 16);
    EXPECT_EQ(text(title)->geometry().right() + 1 + 8, bar(title)->x());
    EXPECT_TRUE(text(title)->alignment() & Qt::AlignRight);
    // Here the bar covers x 380 to 383, and 400 - 18 = 382 lies inside it.
    EXPECT_EQ(title->grab().toImage().pixelColor(400 - 18, title->height() / 2), CustomTheme::teal);
}

TEST_F(TextWithBorderTest, TopAndBottomStackTheBarAndTheTextAsWideAsTheText) {
    TextWithBorder* top = place(BorderSide::top);
    EXPECT_LT(bar(top)->y(), text(top)->y());
    EXPECT_EQ(bar(top)->width(), text(top)->width());
    EXPECT_EQ(text(top)->y(), bar(top)->geometry().bottom() + 1 + 8);

    TextWithBorder* bottom = place(BorderSide::bottom);
    EXPECT_GT(bar(bottom)->y(), text(bottom)->y());
    EXPECT_EQ(bar(bottom)->x(), text(bottom)->x());
}

TEST_F(TextWithBorderTest, SideTextForms) {
    EXPECT_EQ(toString(BorderSide::left), "BorderSide.left");
    EXPECT_EQ(toString(BorderSide::right), "BorderSide.right");
    EXPECT_EQ(toString(BorderSide::top), "BorderSide.top");
    EXPECT_EQ(toString(BorderSide::bottom), "BorderSide.bottom");
}

} // namespace
} // namespace quorvel
