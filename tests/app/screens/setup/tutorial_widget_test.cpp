#include "tests/app/screens/setup/login_fixture.h"

#include "ui/setup/tutorial_widget.h"

#include <QLabel>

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

TEST_F(TutorialTest, OnceSeenItShowsNoButtonAndTheFlagStays) {
    settings->setIsTutorialAlreadySeen(true);
    TutorialWidget* tutorial = openTutorial();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->isSeen());
    EXPECT_EQ(find<QPushButton>(QStringLiteral("tutorialButton")), nullptr);
    EXPECT_TRUE(settings->getIsTutorialAlreadySeen());
}

} // namespace
} // namespace quorvel::test
