/*
 * Opens dialogs on the fixture's window, either as widgets handed to the navigator or through
 * showMessage() and showChoice(), then clicks and reads pixels to check looks, layout and closing.
 * The navigator's count and top dialog tell whether a dialog is still open, while a QPointer tells
 * whether its object is gone. These are separate moments: a closed dialog's object lives on until
 * deferred deletions are delivered, and two tests press a button in that gap to check that it no
 * longer acts. Loops that open dialogs deliver those deletions before the next round.
 */
#include "ui/common/info_dialog_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/message_dialog.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/warning_dialog_widget.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "ui/shell/dialog_overlay.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvel {
namespace {

class DialogFrameTest : public test::CommonWidgetTest {
protected:
    // Works for any dialog type built from a button list, a title and a content widget. The button
    // keeps a reference to okCalls, so the caller's counter must outlive the dialog. Ok closes
    // whichever dialog is on top at that moment, which is this one only while nothing has been
    // opened over it.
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
        // A QPointer turns null when the dialog is destroyed, which the last check of the round
        // relies on.
        QPointer<InfoDialogWidget> dialog = openWithOk<InfoDialogWidget>(okCalls, closeOnOutsideTap);
        // A tap inside the dialog never closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(dialog->width() / 2, dialog->height() / 2));
        EXPECT_EQ(navigator->openDialogCount(), 1);
        tapOutside();
        EXPECT_EQ(navigator->openDialogCount(), closeOnOutsideTap ? 0 : 1);
        // Closing by an outside tap must not count as pressing Ok.
        EXPECT_EQ(okCalls, 0);
        // Only in this round is the dialog still open, so Ok is left to close it and to prove that
        // the ignored tap did not disable it.
        if (!closeOnOutsideTap) {
            QTest::mouseClick(dialog->findChild<QWidget*>("mainActionButton"), Qt::LeftButton);
            EXPECT_EQ(okCalls, 1);
            EXPECT_EQ(navigator->openDialogCount(), 0);
        }
        // Closing only schedules the deletion; without this call the pointer below would still be
        // set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(DialogFrameTest, InfoAndWarningDialogsWearTheirColours) {
    int okCalls = 0;
    // Both dialogs are opened while the table is being built, so the warning dialog lies over the
    // info dialog during the whole loop. That does not disturb the pixel checks, because grab()
    // renders one widget with its children and not what covers it on the screen.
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
        // Sampled close to the band's upper edge and, in the next check, close to its left edge,
        // to stay clear of the title's letters.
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
    // 70 percent of the 800 pixel window.
    EXPECT_EQ(dialog->content()->width(), 560);
    EXPECT_EQ(dialog->content()->geometry().left(), 30);
    QWidget* actions = dialog->findChild<QWidget*>("dialogActions");
    QWidget* cancel = dialog->findChild<QWidget*>("secondaryActionButton");
    QWidget* ok = dialog->findChild<QWidget*>("mainActionButton");
    EXPECT_LT(cancel->x(), ok->x());
    // QRect::right() is x + width - 1, so a gap of 10 pixels to the edge gives width - 1 - 10. The
    // bottom edge follows the same rule.
    EXPECT_EQ(ok->geometry().right(), actions->width() - 1 - 10);
    EXPECT_EQ(ok->geometry().bottom(), actions->height() - 1 - 10);

    // The width is not fixed on opening: with the dialog still open, 70 percent of 1000 gives 700.
    window->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->content()->width(), 700);
    EXPECT_EQ(okCalls, 0);
}

TEST_F(DialogFrameTest, AMessageButtonRunsItsActionAndClosesOnlyItsOwnMessage) {
    // Listed in the order in which the buttons are passed to showMessage(), because the row check
    // below compares by index.
    const struct {
        const char* label;
        const char* objectName;
    } buttons[] = {
        {"Cancel", "messageCancel"}, {"Ok", "mainActionButton"}, {"Delete", "warningActionButton"}};
    for (const auto& pressed : buttons) {
        SCOPED_TRACE(pressed.label);
        std::vector<std::string> ran;
        int closed = 0;
        // A plain child of the window is enough as the starting point: the message still opens in
        // that window's navigator.
        auto* from = new QWidget(window.get());
        // Only Cancel is given an object name. The other two are expected to carry the name
        // belonging to their style, "mainActionButton" and "warningActionButton".
        QPointer<QWidget> message = showMessage(
            from, "Title", "Something happened",
            {{"Cancel", MessageButtonStyle::secondary, [&ran] { ran.push_back("Cancel"); }, "messageCancel"},
             {"Ok", MessageButtonStyle::main, [&ran] { ran.push_back("Ok"); }},
             {"Delete", MessageButtonStyle::warning, [&ran] { ran.push_back("Delete"); }}},
            {.objectName = "testMessage", .textObjectName = "testMessageText", .onClosed = [&closed] {
                 ++closed;
             }});
        ASSERT_TRUE(message);
        EXPECT_EQ(message->objectName(), "testMessage");
        EXPECT_EQ(message->findChild<QLabel*>("testMessageText")->text(), "Something happened");
        QCoreApplication::processEvents();
        // The buttons stand in the order given, left to right.
        auto row = message->findChild<QWidget*>("dialogActions")->findChildren<QPushButton*>();
        // findChildren() follows the object tree, not the screen, so the buttons are sorted by x
        // before their order is judged.
        std::sort(row.begin(), row.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        ASSERT_EQ(row.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(row[i]->text(), buttons[i].label);
            EXPECT_EQ(row[i]->objectName(), buttons[i].objectName);
        }

        // An alert opened over the message meanwhile stays when the message's button is pressed.
        auto* alert = new InfoDialogWidget({}, "Alert", new QLabel("Connection lost"));
        // Puts the alert on top, so a button that simply closed the top dialog would take the
        // alert away and leave the message.
        navigator->openDialog(alert, false);
        auto* button = message->findChild<QPushButton*>(pressed.objectName);
        button->click();
        EXPECT_EQ(ran, std::vector<std::string>{pressed.label});
        EXPECT_EQ(closed, 1);
        // Two dialogs were open before the press; the one left must be the alert.
        EXPECT_EQ(navigator->openDialogCount(), 1);
        EXPECT_EQ(navigator->topDialog(), alert);
        // A second press on the closed message answers nothing.
        button->click();
        // The button can still be pressed because its deletion is pending, so the message itself
        // has to ignore the second press.
        EXPECT_EQ(ran.size(), 1u);
        navigator->closeAllDialogs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(message.isNull());
    }
}

TEST_F(DialogFrameTest, AMessageIsTheWarningDialogWhenAskedAndNothingOpensOutsideAWindowWithANavigator) {
    auto* content = new QLabel("Connection lost");
    QPointer<QLabel> contentRef(content);
    // A top-level widget without a navigator.
    QWidget alone;
    EXPECT_EQ(showMessage(&alone, "Title", content, {{"Ok"}}), nullptr);
    // The content is gone as soon as the call returns, with no event processing in between.
    // showMessage() owns what it is given even when it opens nothing, so a caller must not use or
    // delete the content afterwards.
    EXPECT_TRUE(contentRef.isNull());

    auto* warning = qobject_cast<DialogFrameWidget*>(showMessage(
        window.get(), "Alert", "Connection lost", {{"Ok", MessageButtonStyle::warning}}, {.warning = true}));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->tone(), DialogFrameWidget::Tone::warning);
    // No object name was passed, so the dialog carries the one for its tone; the plain message at
    // the end of this test is "infoDialog" in the same way.
    EXPECT_EQ(warning->objectName(), "warningDialog");
    EXPECT_EQ(warning->title(), "Alert");
    // A tap outside closes a message unless its caller said otherwise.
    tapOutside();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    showMessage(window.get(), "Title", "Text", {{"Ok"}}, {.closeOnOutsideTap = false});
    tapOutside();
    EXPECT_EQ(navigator->openDialogCount(), 1);
    EXPECT_EQ(navigator->topDialog()->objectName(), "infoDialog");
}

// The order vector records both callbacks, so comparing it shows which ran first as well as
// whether each ran.
TEST_F(DialogFrameTest, AMessageButtonClosesBeforeOrAfterItsActionOrLeavesTheMessageOpen) {
    const struct {
        MessageButtonClosing closing;
        std::vector<std::string> order;
        bool staysOpen;
        // A closed message ignores the second press and stays at 1; one that stays open runs its
        // action again and reaches 2.
        std::size_t actionsAfterTwoPresses;
    } cases[] = {
        {MessageButtonClosing::beforeAction, {"closed", "action"}, false, 1},
        // A caller's onClosed reads what the action decided.
        {MessageButtonClosing::afterAction, {"action", "closed"}, false, 1},
        {MessageButtonClosing::never, {"action"}, true, 2},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(static_cast<int>(one.closing));
        std::vector<std::string> order;
        QPointer<QWidget> message =
            showMessage(window.get(), "Title", "Text",
                        {{"Ok", MessageButtonStyle::main, [&order] { order.push_back("action"); }, "okButton",
                          one.closing}},
                        {.onClosed = [&order] { order.push_back("closed"); }});
        ASSERT_TRUE(message);
        auto* ok = message->findChild<QPushButton*>("okButton");
        ok->click();
        EXPECT_EQ(order, one.order);
        EXPECT_EQ(navigator->openDialogCount(), one.staysOpen ? 1 : 0);
        // For the two closing cases this reaches a message that is closed but not yet deleted.
        ok->click();
        EXPECT_EQ(std::count(order.begin(), order.end(), "action"), one.actionsAfterTwoPresses);
        // Needed for the message left open by the last case. It has to happen within the round,
        // because the message's callbacks refer to this round's order vector.
        navigator->closeAllDialogs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DialogFrameTest, AChoiceHoldsTheCallersButtonsAndEscapePressesItsWayOut) {
    auto* styled = new QPushButton("Later");
    // The three buttons differ in what makes a way out: Refuse has an action, Later is a
    // ready-made widget, and Cancel has neither, so Escape must pick Cancel. Outside taps are
    // switched off, which leaves the key as the only thing that can close the dialog here.
    auto* choice = qobject_cast<DialogFrameWidget*>(showChoice(
        window.get(), "Choose", "One of them", new QLabel("Cards"),
        {{"Refuse", MessageButtonStyle::secondary, [] {}, "refuseButton"},
         {.label = "", .style = MessageButtonStyle::secondary, .objectName = "laterButton", .styled = styled},
         {"Cancel", MessageButtonStyle::secondary, {}, "cancelButton"}},
        {.closeOnOutsideTap = false, .focusStartsOnWayOut = true}));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->objectName(), "choiceDialog");
    EXPECT_EQ(choice->title(), "Choose");
    EXPECT_TRUE(choice->focusStartsOnWayOut());
    // A ready-made button takes the object name from its entry but keeps its own text, even though
    // the entry's label is empty.
    EXPECT_EQ(styled->objectName(), "laterButton");
    EXPECT_EQ(styled->text(), "Later");
    // Neither a button with an action nor one the caller styled is the way out.
    ASSERT_EQ(choice->wayOut(), choice->findChild<QPushButton*>("cancelButton"));
    QCoreApplication::processEvents();
    // Sent to the top dialog directly, so the result does not depend on which child has the focus.
    QTest::keyClick(navigator->topDialog(), Qt::Key_Escape);
    EXPECT_EQ(navigator->openDialogCount(), 0);

    QWidget alone;
    auto* content = new QLabel("Cards");
    QPointer<QLabel> contentRef(content);
    // Tracks the button, since showChoice() takes over ready-made buttons as well as the content
    // and has to delete both when it cannot open.
    QPointer<QPushButton> styledRef(new QPushButton("Later"));
    EXPECT_EQ(showChoice(&alone, "Choose", {}, content, {{.label = "", .styled = styledRef}}), nullptr);
    // Nothing opens outside a window with a navigator: what was handed over goes.
    EXPECT_TRUE(contentRef.isNull());
    EXPECT_TRUE(styledRef.isNull());
}

} // namespace
} // namespace quorvel
