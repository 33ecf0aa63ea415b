/*
 * Taps the login screen's hidden area and checks when it asks for the secret code. Ten taps are
 * needed, and the count is lost after too long a pause between two of them. Virtual time makes the
 * pauses exact: 2900 milliseconds keep the count, 3100 reset it.
 */
#include "tests/app/screens/setup/login_fixture.h"

#include <QLabel>

namespace quorvel::test {
namespace {

using std::chrono::milliseconds;

class LoginHiddenAreaTest : public LoginTest {
protected:
    void tap() {
        auto* area = find<QWidget>(QStringLiteral("hiddenArea"));
        ASSERT_NE(area, nullptr);
        QTest::mouseClick(area, Qt::LeftButton);
    }
    QString countdown() const { return find<QLabel>(QStringLiteral("hiddenAreaCountdown"))->text(); }
    // Checks the dialog's name too, so another dialog isn't taken for the secret code's.
    bool secretCodeAsked() const {
        return navigator->topDialog() && navigator->topDialog()->objectName() == "editorSecretCodeDialog";
    }
};

TEST_F(LoginHiddenAreaTest, NineTapsAPauseAndOneTapOpenNothing) {
    openLogin();
    for (int i = 0; i < 9; ++i) {
        if (i > 0)
            time->advance(milliseconds(500));
        tap();
    }
    EXPECT_EQ(countdown(), "1");
    time->advance(milliseconds(3100));
    EXPECT_EQ(countdown(), "") << "the count went back to 0";
    // Would be the tenth tap and open the dialog had the pause not reset the count.
    tap();
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_EQ(countdown(), "");
}

TEST_F(LoginHiddenAreaTest, TenQuickTapsAskForTheSecretCodeWithACountdown) {
    openLogin();
    // The countdown gives the taps still missing and starts at the seventh: 10 - 7 = 3.
    const QStringList expected{"", "", "", "", "", "", "3", "2", "1"};
    for (int i = 0; i < 9; ++i) {
        if (i > 0)
            time->advance(milliseconds(2900));
        tap();
        EXPECT_EQ(countdown(), expected[i]) << "after tap " << i + 1;
    }
    time->advance(milliseconds(2900));
    tap();
    settle();
    ASSERT_TRUE(secretCodeAsked());
    EXPECT_EQ(countdown(), "");

    // The right code opens the advanced settings over the login screen.
    auto* code = navigator->topDialog()->findChild<QLineEdit*>(QStringLiteral("secretCodeField"));
    ASSERT_NE(code, nullptr);
    QTest::keyClicks(code, QString::fromLatin1(secretCode));
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return navigator->currentRouteName() == "/advanced_settings"; }, 10000));
    EXPECT_TRUE(navigator->pop());
    EXPECT_EQ(navigator->currentRouteName(), "/login");
}

TEST_F(LoginHiddenAreaTest, AWrongCodeClosesTheDialogAndTheCountStartsAgain) {
    openLogin();
    // No virtual time passes between these taps, so none of them can be lost to a pause.
    for (int i = 0; i < 10; ++i)
        tap();
    settle();
    ASSERT_TRUE(secretCodeAsked());
    auto* code = navigator->topDialog()->findChild<QLineEdit*>(QStringLiteral("secretCodeField"));
    QTest::keyClicks(code, QStringLiteral("0000"));
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->openDialogCount() == 0; }, 10000));
    EXPECT_EQ(navigator->currentRouteName(), "/login");
    // Counts as a first tap again, which shows no countdown and opens nothing.
    tap();
    EXPECT_EQ(countdown(), "");
    EXPECT_EQ(navigator->openDialogCount(), 0);
}

} // namespace
} // namespace quorvel::test
