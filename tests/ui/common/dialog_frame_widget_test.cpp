#include "ui/common/info_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/warning_dialog_widget.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "ui/shell/dialog_overlay.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>

namespace quorvel {
namespace {

class DialogFrameTest : public test::CommonWidgetTest {
protected:
    template <class Dialog> Dialog* openWithOk(int& okCalls, bool closeOnOutsideTap) {
        auto* dialog =
            new Dialog({new MainActionButtonWidget("Ok",
                                                   [this, &okCalls] {
                                                       ++okCalls;
                                                       navigator->closeDialog(navigator->topDialog());
                                                   })},
                       "Title", new QLabel("Something happened"));
        navigator->openDialog(dialog, closeOnOutsideTap);
        QCoreApplication::processEvents();
        return dialog;
    }

    void tapOutside() {
        QTest::mouseClick(window->findChild<DialogOverlay*>("dialogOverlay"), Qt::LeftButton, {},
                          QPoint(3, 3));
    }
};

TEST_F(DialogFrameTest, ATapOutsideClosesOnlyWhenTheCallerAsked) {
    for (const bool closeOnOutsideTap : {false, true}) {
        SCOPED_TRACE(closeOnOutsideTap);
        int okCalls = 0;
        QPointer<InfoDialogWidget> dialog = openWithOk<InfoDialogWidget>(okCalls, closeOnOutsideTap);
        // A tap inside the dialog never closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(dialog->width() / 2, dialog->height() / 2));
        EXPECT_EQ(navigator->openDialogCount(), 1);
        tapOutside();
        EXPECT_EQ(navigator->openDialogCount(), closeOnOutsideTap ? 0 : 1);
        EXPECT_EQ(okCalls, 0);
        if (!closeOnOutsideTap) {
            QTest::mouseClick(dialog->findChild<QWidget*>("mainActionButton"), Qt::LeftButton);
            EXPECT_EQ(okCalls, 1);
            EXPECT_EQ(navigator->openDialogCount(), 0);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(DialogFrameTest, InfoAndWarningDialogsWearTheirColours) {
    int okCalls = 0;
    const struct {
        DialogFrameWidget* dialog;
        QColor band, title, body;
    } cases[] = {
        {openWithOk<InfoDialogWidget>(okCalls, false), CustomTheme::background, CustomTheme::textDark,
         CustomTheme::white},
        {openWithOk<WarningDialogWidget>(okCalls, false), CustomTheme::red, CustomTheme::white,
         CustomTheme::orange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        const QImage image = c.dialog->grab().toImage();
        const QRect band = c.dialog->titleBand()->geometry();
        EXPECT_EQ(band.top(), 0);
        EXPECT_EQ(image.pixelColor(band.center().x(), band.top() + 2), c.band);
        EXPECT_EQ(image.pixelColor(5, band.center().y()), c.band);
        // Rounded upper corners: the very corner is not the band's colour.
        EXPECT_NE(image.pixelColor(0, 0), c.band);
        EXPECT_EQ(image.pixelColor(5, band.bottom() + 10), c.body);
        auto* title = c.dialog->findChild<QLabel*>("dialogTitle");
        EXPECT_EQ(title->text(), "Title");
        EXPECT_EQ(title->palette().color(QPalette::WindowText), c.title);
        EXPECT_EQ(title->font().pixelSize(), 25);
        EXPECT_TRUE(title->font().bold());
    }
}

TEST_F(DialogFrameTest, TheContentTakesSeventyPercentOfTheWindowAndActionsSitAtTheRight) {
    int okCalls = 0;
    auto* dialog = new InfoDialogWidget(
        {new SecondaryActionButtonWidget("Cancel", [] {}), new MainActionButtonWidget("Ok", [] {})}, "Title",
        new QLabel("Something happened"));
    navigator->openDialog(dialog, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->content()->width(), 560);
    EXPECT_EQ(dialog->content()->geometry().left(), 30);
    QWidget* actions = dialog->findChild<QWidget*>("dialogActions");
    QWidget* cancel = dialog->findChild<QWidget*>("secondaryActionButton");
    QWidget* ok = dialog->findChild<QWidget*>("mainActionButton");
    EXPECT_LT(cancel->x(), ok->x());
    EXPECT_EQ(ok->geometry().right(), actions->width() - 1 - 10);
    EXPECT_EQ(ok->geometry().bottom(), actions->height() - 1 - 10);

    window->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->content()->width(), 700);
    EXPECT_EQ(okCalls, 0);
}

} // namespace
} // namespace quorvel
