/*
 * Opens one ChoiceDialogWidget per table row through the navigator and checks how its title band
 * treats present and empty texts, finding the labels by object name. The two texts differ when
 * empty: the title label still exists but is hidden, while no subtitle label is created at all.
 */
#include "ui/common/choice_dialog_widget.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "ui/common/secondary_action_button_widget.h"

#include <QLabel>

namespace quorvel {
namespace {

using ChoiceDialogTest = test::CommonWidgetTest;

TEST_F(ChoiceDialogTest, TitleAndSubtitleStackInTheBandAndAnEmptyOneTakesNoSpace) {
    const struct {
        const char* title;
        const char* subtitle;
    } cases[] = {{"Which ticket?", "Several tickets match"}, {"Which ticket?", ""}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.subtitle);
        auto* dialog = new ChoiceDialogWidget({new SecondaryActionButtonWidget("Cancel", [] {})}, c.title,
                                              c.subtitle, new QLabel("items"));
        navigator->openDialog(dialog, true);
        QCoreApplication::processEvents();
        QWidget* band = dialog->titleBand();
        auto* title = dialog->findChild<QLabel*>("dialogTitle");
        auto* subtitle = dialog->findChild<QLabel*>("dialogSubtitle");
        EXPECT_EQ(title->isVisible(), std::string(c.title) != "");
        EXPECT_EQ(subtitle != nullptr, std::string(c.subtitle) != "");
        if (subtitle) {
            EXPECT_EQ(subtitle->text(), c.subtitle);
            EXPECT_GT(subtitle->y(), title->y());
            EXPECT_EQ(subtitle->palette().color(QPalette::WindowText), CustomTheme::textDark);
        }
        if (std::string(c.title).empty()) {
            EXPECT_EQ(band->height(), 2 * 20); // the band's insets alone
            // 70 percent of the fixture's 800 pixel window: missing texts do not narrow the
            // content.
            EXPECT_EQ(dialog->content()->width(), 560);
        }
        navigator->closeAllDialogs();
        // Qt's processEvents() does not deliver deferred deletions, so they are sent here and the
        // next case starts without this dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace quorvel
