#include "tests/app/screens/setup/login_fixture.h"

#include <QDir>

namespace quorvel::test {
namespace {

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes the login screen (empty, filled with the countdown,
// with a failure dialog, connecting) and the tutorial at the three sizes.
TEST_F(LoginTest, ScreenshotsOfTheLoginAndTheTutorial) {
    if (screenshotFolder().isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    auto save = [&](const QString& name) { saveScreenshot(name); };
    for (const QSize size : windowSizes) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        openLogin(size);
        save("login_empty" + suffix);
        fillForm(QString::fromLatin1(agentEmail), QStringLiteral("secret"), QStringLiteral("Gate 3"));
        for (int i = 0; i < 8; ++i)
            QTest::mouseClick(find<QWidget>(QStringLiteral("hiddenArea")), Qt::LeftButton);
        save("login_filled_countdown" + suffix);
        pressEnterIn("passwordField");
        save("login_connecting" + suffix);
        ASSERT_TRUE(waitForConnectionEnd());
        save("login_error" + suffix);
        navigator->closeAllDialogs();

        navigator->resetTo(navigator->buildScreen(QStringLiteral("/tutorial")), QStringLiteral("/tutorial"));
        save("tutorial" + suffix);
    }
}

} // namespace
} // namespace quorvel::test
