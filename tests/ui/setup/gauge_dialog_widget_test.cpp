#include "ui/setup/gauge_dialog_widget.h"

#include "tests/ui/common/common_widget_fixture.h"
#include "tests/ui/setup/gauge_stand_ins.h"
#include "ui/setup/gauge_slot_widget.h"
#include "ui/setup/gauge_widget.h"

#include <QLabel>
#include <QPushButton>

#include <set>

namespace quorvel {
namespace {

class GaugeDialogTest : public test::CommonWidgetTest {
protected:
    void SetUp() override {
        CommonWidgetTest::SetUp();
        standIns = std::make_unique<test::GaugeStandIns>();
    }
    GaugeDialogWidget* open() {
        dialog = new GaugeDialogWidget(test::GaugeStandIns::services());
        navigator->openDialog(dialog, true);
        QCoreApplication::processEvents();
        return dialog;
    }
    QPointer<GaugeDialogWidget> dialog;
    std::unique_ptr<test::GaugeStandIns> standIns;
};

TEST_F(GaugeDialogTest, TheContentIsAsHighAsTheSmallerOf62PercentOfTheWindowAnd450) {
    // 62% of 600 is 372. Of 1000 it is 620, so the cap of 450 applies, and of 720 it is 446.4,
    // which comes out as 446.
    const struct {
        QSize window;
        int height;
    } cases[] = {{{800, 600}, 372}, {{800, 1000}, 450}, {{1280, 720}, 446}};
    open();
    // One dialog stays open through all the sizes, so its content has to follow a resize and not
    // just the size it was opened at.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.height());
        window->resize(c.window);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->content()->height(), c.height);
        // As wide as the dialog may be in the window.
        EXPECT_EQ(dialog->content()->width(), c.window.width() - 2 * 40 - 2 * 20);
        EXPECT_EQ(dialog->gauge()->height(), c.height);
        EXPECT_LE(dialog->height(), c.window.height());
    }
    EXPECT_EQ(dialog->title(), "Gauge");
}

TEST_F(GaugeDialogTest, EachRefreshBuildsANewGaugeWithANewKeyAndCloseCloses) {
    open();
    std::set<QString> keys{dialog->refreshKey().toString()};
    EXPECT_EQ(dialog->gauge()->refreshKey(), dialog->refreshKey());
    ASSERT_NE(dialog->gauge()->gauge(), nullptr);
    EXPECT_EQ(dialog->gauge()->gauge()->refreshKey(), dialog->refreshKey());
    auto* refresh = dialog->findChild<QPushButton*>("refreshButton");
    ASSERT_NE(refresh, nullptr);
    for (int press = 0; press < 2; ++press) {
        QPointer<GaugeSlotWidget> before = dialog->gauge();
        QTest::mouseClick(refresh, Qt::LeftButton);
        // No deferred deletions are run here, so the old slot has to be gone by the time the click
        // returns.
        EXPECT_TRUE(before.isNull());
        ASSERT_EQ(dialog->findChildren<GaugeSlotWidget*>().size(), 1);
        EXPECT_EQ(dialog->gauge()->refreshKey(), dialog->refreshKey());
        EXPECT_TRUE(dialog->gauge()->gauge()->isLoading()) << "a new gauge counts again";
        keys.insert(dialog->refreshKey().toString());
    }
    // The key from opening plus one for each of the two presses; a reused key would make the set
    // smaller.
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(navigator->openDialogCount(), 1);
    auto* close = dialog->findChild<QPushButton*>("secondaryActionButton");
    EXPECT_EQ(close->text(), "Close");
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(navigator->openDialogCount(), 0);
}

} // namespace
} // namespace quorvel
