/*
 * Checks where a modal bottom sheet lies, how it dims the window under it, and that closing it
 * reports once and frees it. The sheet deletes itself through a deferred delete, so the tests hold
 * it in a QPointer and flush those deletes themselves before looking at what remains.
 */
#include "tests/ui/common/common_widget_fixture.h"
#include "ui/common/bottom_sheet.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::test {
namespace {

class BottomSheetTest : public CommonWidgetTest {
protected:
    // A sheet's content: a fixed height and a button that makes the choice.
    QWidget* makeContent() {
        auto* content = new QWidget;
        // The docking test expects the sheet to take exactly this height.
        content->setFixedHeight(200);
        auto* choice = new QPushButton(QStringLiteral("Pick"), content);
        choice->setObjectName(QStringLiteral("pick"));
        // The button hands over only itself; closeSheetOf() finds the sheet around it and closes
        // it as accepted.
        QObject::connect(choice, &QPushButton::clicked, choice,
                         [choice] { BottomSheet::closeSheetOf(choice); });
        return content;
    }
};

TEST_F(BottomSheetTest, DocksToTheBottomOfTheWindowAcrossItsWidth) {
    QPointer<BottomSheet> sheet = BottomSheet::open(makeContent(), window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
    // The sheet is a window of its own with its geometry in screen coordinates, so the parent's
    // area is mapped to the screen before the two are compared.
    const QRect windowArea(window->mapToGlobal(QPoint(0, 0)), window->size());
    EXPECT_EQ(sheet->geometry().bottom(), windowArea.bottom());
    EXPECT_EQ(sheet->width(), windowArea.width());
    EXPECT_EQ(sheet->height(), 200);
    EXPECT_TRUE(sheet->isModal());
    // The window under it is dimmed as under a dialog, and comes back once it closes.
    const QPoint above(10, 10);
    const QColor before = window->palette().color(QPalette::Window);
    EXPECT_LT(window->grab().toImage().pixelColor(above).lightness(), before.lightness() / 2);
    sheet->reject();
    // Runs the pending deletes at once, so the sheet is gone before the window is grabbed again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->grab().toImage().pixelColor(above), before);
}

TEST_F(BottomSheetTest, EscapeAndAChoiceEachCloseItOnceAndFreeIt) {
    for (const bool byChoice : {false, true}) {
        SCOPED_TRACE(byChoice ? "a choice" : "Escape");
        int closings = 0;
        QPointer<BottomSheet> sheet =
            BottomSheet::open(makeContent(), window.get(), [&closings] { ++closings; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
        if (byChoice)
            QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("pick")), Qt::LeftButton);
        else
            QTest::keyClick(sheet.data(), Qt::Key_Escape);
        // Checked before the deletes are flushed, while the sheet still exists and its result can
        // be read.
        EXPECT_EQ(closings, 1);
        EXPECT_EQ(sheet->result(), byChoice ? QDialog::Accepted : QDialog::Rejected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sheet.isNull());
    }
}

TEST_F(BottomSheetTest, AWidgetOutsideAnySheetClosesNothing) {
    QWidget loose;
    EXPECT_FALSE(BottomSheet::closeSheetOf(&loose));
}

} // namespace
} // namespace quorvel::test
