#include "tests/app/screens/setup/login_fixture.h"

#include "ui/setup/access_config_list_widget.h"
#include "ui/setup/tutorial_widget.h"

#include <QLabel>
#include <QTest>

namespace quorvel::test {
namespace {

class TutorialTest : public LoginTest {
protected:
    TutorialWidget* openTutorial(QSize size = tablet) {
        showRoute(QStringLiteral("/tutorial"), size);
        return find<TutorialWidget>(QStringLiteral("tutorialWidget"));
    }
    QStringList texts(const char* name) const {
        QStringList found;
        for (QLabel* label : navigator->currentScreen()->findChildren<QLabel*>(QString::fromLatin1(name)))
            found << label->text();
        return found;
    }
};

TEST_F(TutorialTest, ShowsTheThreeStepsJoinedByTheirLines) {
    ASSERT_NE(openTutorial(), nullptr);
    EXPECT_EQ(texts("tutorialStepTitle"), (QStringList{"Step 1", "Step 2", "Step 3"}));
    EXPECT_EQ(texts("tutorialStepDescription"),
              (QStringList{"I choose my zone of control", "I choose my events", "I scan !"}));
    EXPECT_EQ(navigator->currentScreen()->findChildren<QWidget*>(QStringLiteral("tutorialStepLine")).size(),
              2)
        << "no line after the last step";
    EXPECT_NE(find<QPushButton>(QStringLiteral("tutorialButton")), nullptr);
}

// The first showing after a connection: the button holds the first focus, and Enter leads on to the zone
// choice and marks the tutorial seen.
TEST_F(TutorialTest, UntilSeenItsButtonHoldsTheFocusAndLeadsOnToTheZoneChoice) {
    for (const QSize size : {mobile, tablet}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        settings->setIsTutorialAlreadySeen(false);
        ASSERT_NE(openTutorial(size), nullptr);
        auto* button = find<QPushButton>(QStringLiteral("tutorialButton"));
        ASSERT_NE(button, nullptr);
        settle();
        EXPECT_EQ(window->focusWidget(), button);
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_EQ(navigator->currentRouteName(), "/access_config_choice");
        EXPECT_TRUE(settings->getIsTutorialAlreadySeen());
        // The zone list's load, which finds no server here, ends before the next round: its error dialog
        // belongs to this round.
        auto* zones = find<AccessConfigListWidget>(QStringLiteral("accessConfigList"));
        if (zones)
            (void)QTest::qWaitFor([zones] { return !zones->isLoading(); }, 5000);
        navigator->closeAllDialogs();
        settle();
    }
}

// The menu's Tutorial entry has no lock: once the tutorial was seen it is only the three steps, and the
// zone choice stays behind the zone card's password and upload check.
TEST_F(TutorialTest, OnceSeenTheMenusTutorialLeadsNowhereNearTheZoneChoice) {
    storeUser();
    storeZone();
    settings->setSecurityPopUpEnable(true);
    settings->setIsTutorialAlreadySeen(true);
    for (const QSize size : {mobile, tablet}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        ASSERT_NE(openMenu(size), nullptr);
        pressTab("menuTabSetup");
        tapEntry(QStringLiteral("/tutorial"));
        ASSERT_EQ(route(), "/tutorial");
        settle();
        EXPECT_EQ(find<QPushButton>(QStringLiteral("tutorialButton")), nullptr);
        if (QWidget* focused = window->focusWidget())
            QTest::keyClick(focused, Qt::Key_Return);
        settle();
        EXPECT_NE(route(), "/access_config_choice");
        EXPECT_TRUE(settings->getIsTutorialAlreadySeen());
    }
}

} // namespace
} // namespace quorvel::test
