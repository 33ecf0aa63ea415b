#include "tests/ui/common/common_widget_fixture.h"
#include "ui/common/message_dialog.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <chrono>
#include <memory>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// Two dialogs over a screen, as a scan finds them: a message, and a notice that must stay.
class NavigatorGiveWayTest : public CommonWidgetTest {
protected:
    void SetUp() override {
        CommonWidgetTest::SetUp();
        navigator->setRoutes({{QStringLiteral("/a"), [](const QVariantMap&) { return new QLabel("a"); }}});
        navigator->resetTo(navigator->buildScreen(QStringLiteral("/a")), QStringLiteral("/a"));
    }
    // The flag is shared with the closing callback: the window, destroyed after the test's body, closes
    // what is still open, and the callback must not write into what has gone by then.
    QPointer<QWidget> open(const char* name, bool mustStay, std::shared_ptr<bool> closed = {}) {
        return showMessage(window.get(), QString::fromLatin1(name), QStringLiteral("text"), {{"Ok"}},
                           {.objectName = QString::fromLatin1(name),
                            .closeOnOutsideTap = false,
                            .mustStay = mustStay,
                            .onClosed = [closed = std::move(closed)] {
                                if (closed)
                                    *closed = true;
                            }});
    }
    static bool focusInside(const QWidget* dialog) {
        const QWidget* focused = QApplication::focusWidget();
        return dialog && focused && (focused == dialog || dialog->isAncestorOf(focused));
    }
    void pass(std::chrono::milliseconds time) {
        this->time->advance(time);
        ScreenHarness::settle();
    }
};

// What must be seen at once closes a message, and sets a notice that must stay aside until it was in sight
// for the time asked since the last giving way; the notice comes back at its place, under a dialog opened
// meanwhile.
TEST_F(NavigatorGiveWayTest, ANoticeThatMustStayStepsAsideAndComesBackUnderWhatOpenedMeanwhile) {
    const auto messageClosed = std::make_shared<bool>(false);
    const auto noticeClosed = std::make_shared<bool>(false);
    QPointer<QWidget> message = open("message", false, messageClosed);
    QPointer<QWidget> notice = open("notice", true, noticeClosed);
    ASSERT_EQ(navigator->openDialogs().size(), 2);

    navigator->giveWay(navigator->openDialogs(), 5s);
    ScreenHarness::settle();
    EXPECT_TRUE(*messageClosed);
    EXPECT_FALSE(*noticeClosed) << "set aside, not answered";
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_EQ(navigator->topDialog(), nullptr);

    // Another giving way (the next scan) gives the verdict its full time again.
    pass(3s);
    navigator->giveWay(navigator->openDialogs(), 5s);
    pass(3s);
    EXPECT_FALSE(notice->isVisible());

    QPointer<QWidget> question = open("question", false);
    pass(2s);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(*noticeClosed);
    EXPECT_EQ(navigator->openDialogCount(), 2);
    EXPECT_EQ(navigator->topDialog(), question.data());
    EXPECT_TRUE(focusInside(question));

    navigator->closeDialog(question);
    ScreenHarness::settle();
    EXPECT_EQ(navigator->topDialog(), notice.data());
    EXPECT_FALSE(*noticeClosed);
}

} // namespace
} // namespace quorvel::test
