/*
 * Clicks through the downloaded-tickets résumé in a test window and checks where its scan button
 * leads, how its layout follows the window size and how it copes with a password dialog that is
 * closed or destroyed. Each test prepares services and settings first and calls openResume()
 * afterwards, so the screen finds them in place. Clicks are followed by settle() or a bounded
 * qWaitFor, since a dialog or route may change only after the click has returned. Outcomes are
 * read from the navigator, the stored previous screen and the widgets.
 */
#include "tests/app/screens/setup/resume_fixture.h"

#include "ui/common/breadcrumb_widget.h"
#include "ui/common/main_action_button_with_icon_widget.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/menu_scan_area_widget.h"

namespace quorvel::test {
namespace {

// The fields up to password set the scene; route and previousScreen are what must hold afterwards.
// A previousScreen still at "/before" means that the scan did not open the gate choice.
struct ResumeScanCase {
    const char* name;
    bool gateStored;
    int localGates;
    bool countFails;
    bool securityPopUp;
    // "none": no password asked; "right", "wrong" or "closed": how the agent answers it.
    const char* password;
    const char* route;
    const char* previousScreen;
};

class ResumeScanTest : public ResumeTest, public testing::WithParamInterface<ResumeScanCase> {};

TEST_P(ResumeScanTest, ScanGoesToTheScanScreenOrFirstToTheGateChoiceBehindThePassword) {
    const ResumeScanCase c = GetParam();
    makeReady();
    if (c.gateStored)
        storeGate();
    addLocalGates(c.localGates);
    // Swapped in after the gates are added and before the screen opens, so the scan meets a
    // repository that cannot count. The expected outcome equals that of zero gates: straight to
    // the scan screen.
    if (c.countFails)
        ServiceLocator::instance().registerSingleton<GateRepositoryInterface>(
            std::make_shared<UncountableGates>(), "database");
    settings->setSecurityPopUpEnable(c.securityPopUp);
    settings->setPreviousScreen("/before");
    openResume();
    QTest::mouseClick(find<QPushButton>("scanButton"), Qt::LeftButton);
    settle();
    const std::string password = c.password;
    if (password == "none") {
        EXPECT_EQ(passwordDialog(), nullptr);
    } else {
        ASSERT_TRUE(QTest::qWaitFor([this] { return passwordDialog() != nullptr; }, 5000));
        EXPECT_EQ(passwordDialog()->level(), PasswordLevel::classic);
        if (password == "closed") {
            navigator->closeAllDialogs();
            settle();
        } else {
            answerPassword(password == "right" ? classicPassword : "not-it");
        }
    }
    // Only a case that leaves the résumé can wait for a change; one that stays would use up the
    // five seconds and fail. It relies on the settle() below before its route is compared.
    if (std::string(c.route) != "/downloaded_tickets_resume") {
        EXPECT_TRUE(QTest::qWaitFor([this] { return route() != "/downloaded_tickets_resume"; }, 5000));
    }
    settle();
    EXPECT_EQ(route(), c.route);
    EXPECT_EQ(settings->getPreviousScreen(), c.previousScreen);
}

// The password is asked only when no gate is stored, at least one local gate is counted and the
// lock is on. Two gates with none chosen therefore ask first and then reach /gate_choice, while
// zero gates under the same lock go straight to /scan_tickets. The names become part of the test
// names, where GoogleTest accepts only letters, digits and underscores and no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Gates, ResumeScanTest,
    testing::Values(ResumeScanCase{"gate_chosen", true, 2, false, true, "none", "/scan_tickets", "/before"},
                    ResumeScanCase{"gates_none_chosen", false, 2, false, true, "right", "/gate_choice",
                                   "/downloaded_tickets_resume"},
                    ResumeScanCase{"wrong_password", false, 1, false, true, "wrong",
                                   "/downloaded_tickets_resume", "/before"},
                    ResumeScanCase{"dialog_closed", false, 1, false, true, "closed",
                                   "/downloaded_tickets_resume", "/before"},
                    ResumeScanCase{"lock_off", false, 1, false, false, "none", "/gate_choice",
                                   "/downloaded_tickets_resume"},
                    ResumeScanCase{"no_gate", false, 0, false, true, "none", "/scan_tickets", "/before"},
                    ResumeScanCase{"count_fails", false, 0, true, true, "none", "/scan_tickets", "/before"}),
    [](const testing::TestParamInfo<ResumeScanCase>& info) { return std::string(info.param.name); });

TEST_F(ResumeTest, AClosedPasswordDialogLeavesScanUsableAgain) {
    makeReady();
    addLocalGates(1);
    openResume();
    auto* scan = find<QPushButton>("scanButton");
    QTest::mouseClick(scan, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return passwordDialog() != nullptr; }, 5000));
    // A second press while the dialog is up opens no second one.
    QTest::mouseClick(scan, Qt::LeftButton);
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 1);
    navigator->closeAllDialogs();
    settle();
    QTest::mouseClick(find<QPushButton>("scanButton"), Qt::LeftButton);
    // Times out if whatever held back the second press outlives the closed dialog.
    EXPECT_TRUE(QTest::qWaitFor([this] { return passwordDialog() != nullptr; }, 5000));
}

TEST_F(ResumeTest, TheLayoutFollowsTheWindow) {
    makeReady();
    for (QSize size : {mobile, tablet, desktop}) {
        SCOPED_TRACE(size.width());
        openResume(size);
        // Tablet and desktop share the wide arrangement; only mobile drops the breadcrumb and
        // takes the taller end space.
        const bool wide = size != mobile;
        auto* area = find<MenuScanAreaWidget>();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->isMobileArrangement(), !wide);
        EXPECT_EQ(area->scanButton()->size(), QSize(300, 75));
        EXPECT_EQ(area->scanButton()->label(), "Scan");
        auto* breadcrumb = find<BreadcrumbWidget>();
        EXPECT_EQ(breadcrumb != nullptr, wide);
        if (breadcrumb) {
            EXPECT_EQ(breadcrumb->labels(), QStringList{"Gauge"});
        }
        EXPECT_NE(find<MenuEventsWidget>(), nullptr);
        EXPECT_EQ(find<QWidget>("resumeEndSpace")->height(), wide ? 110 : 170);
        // The buttons stand at the bottom of the page, within the window.
        QWidget* page = find<DownloadedTicketsResumeWidget>();
        // mapTo gives the button's corner in page coordinates, so the rectangle can be held
        // against page->rect().
        const QRect scan(area->scanButton()->mapTo(page, QPoint(0, 0)), area->scanButton()->size());
        EXPECT_TRUE(page->rect().contains(scan));
        EXPECT_GT(scan.top(), page->height() / 2);
    }
}

TEST_F(ResumeTest, Screenshots) {
    if (screenshotFolder().isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    fillTickets();
    makeReady();
    storeChosenGate();
    settings->setAutoReloadTodayDataEnable(true);
    for (QSize size : windowSizes) {
        openResume(size);
        QApplication::setActiveWindow(window.get());
        const QString name = QStringLiteral("resume-%1x%2").arg(size.width()).arg(size.height());
        EXPECT_TRUE(saveScreenshot(name + "-waiting"));
        advance(500);
        QTest::qWait(400); // the ring's own animation runs on real time
        EXPECT_TRUE(saveScreenshot(name + "-zone"));
        QTest::mouseClick(gauge()->findChild<QPushButton*>("gaugeGateTab"), Qt::LeftButton);
        settle();
        QTest::qWait(400);
        EXPECT_TRUE(saveScreenshot(name + "-gate"));
    }
}

// The window destroyed with the scan's password open over the résumé, as the program's end destroys it: the
// dialog's closing reaches nothing of the résumé already gone (the sanitizer build sees any touch), and the
// next window's résumé asks for the password again.
TEST_F(ResumeTest, TheWindowDestroyedUnderThePasswordLeavesTheGoneResumeAlone) {
    makeReady();
    addLocalGates(1);
    openResume();
    QTest::mouseClick(find<QPushButton>("scanButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return passwordDialog() != nullptr; }, 5000));
    // The dialog must still be open here; closing it first would repeat the ordinary path of the
    // closed-dialog test.
    destroyWindowWithDialogsOpen();

    buildMenuWindow();
    openResume();
    QTest::mouseClick(find<QPushButton>("scanButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return passwordDialog() != nullptr; }, 5000));
}

} // namespace
} // namespace quorvel::test
