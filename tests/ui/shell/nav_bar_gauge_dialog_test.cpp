/*
 * Clicks the gauge item of either nav bar and checks that it opens a dialog over the current route
 * instead of moving to another one. A helper builds a bare screen around one bar, and the test
 * repeats the same steps with the bottom bar at mobile size and the side bar at desktop size. A
 * click on the overlay outside the dialog must then close it.
 */
#include "tests/ui/shell/shell_harness.h"
#include "ui/setup/gauge_dialog_widget.h"
#include "ui/shell/bottom_nav_bar_widget.h"
#include "ui/shell/dialog_overlay.h"
#include "ui/shell/nav_bar_action_button_widget.h"
#include "ui/shell/side_nav_bar_widget.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// A screen that places a bar itself, as the scan screen does, asking the gauge item to open the dialog.
QWidget* screenWithGaugeDialogBar(bool bottom, const WindowServices& window) {
    auto* screen = new QWidget;
    auto* layout = new QVBoxLayout(screen);
    const auto connection = NavBarConnectionState::Services::fromWindow(window);
    if (bottom)
        layout->addWidget(new BottomNavBarWidget(connection, NavItem::none, true, true));
    else
        layout->addWidget(new SideNavBarWidget(connection, SideNavBarWidget::logoutServices(window),
                                               NavItem::none, true, true));
    return screen;
}

TEST(NavBarGaugeDialogTest, TheGaugeItemOpensTheGaugeDialogClosableByATapOutside) {
    for (const bool bottom : {true, false}) {
        SCOPED_TRACE(bottom ? "bottom bar" : "side bar");
        ShellHarness shell;
        shell.allowGauge();
        shell.window->resize(bottom ? ShellHarness::mobile : ShellHarness::desktop);
        shell.window->show();
        // The harness has no such route: the screen is built by hand and named here, so the route
        // check below can tell a dialog from a move.
        shell.navigator->resetTo(screenWithGaugeDialogBar(bottom, shell.navigator->services()),
                                 "/scan_tickets");
        ShellHarness::settle();
        auto* gauge = shell.navigator->currentScreen()->findChild<NavBarActionButtonWidget*>("navGauge");
        ASSERT_NE(gauge, nullptr);
        QTest::mouseClick(gauge, Qt::LeftButton);
        ShellHarness::settle();
        EXPECT_EQ(shell.navigator->currentRouteName(), "/scan_tickets");
        ASSERT_EQ(shell.navigator->openDialogCount(), 1);
        EXPECT_NE(qobject_cast<GaugeDialogWidget*>(shell.navigator->topDialog()), nullptr);
        // Without a point the click would land in the middle of the overlay, so a spot near its
        // corner is given.
        QTest::mouseClick(shell.window->findChild<DialogOverlay*>("dialogOverlay"), Qt::LeftButton, {},
                          QPoint(2, 2));
        EXPECT_EQ(shell.navigator->openDialogCount(), 0);
    }
}

} // namespace
} // namespace quorvel::test
