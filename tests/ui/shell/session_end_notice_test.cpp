#include "tests/ui/shell/shell_harness.h"

#include "core/application/http_client/server_session_end.h"
#include "ui/shell/session_end_notice.h"
#include "ui/shell/upload_refusal_dialog.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// However many requests the server refused, the agent is told once, and the login screen follows.
TEST(SessionEndNotice, TheAgentIsToldOnceThenTakenToTheLoginScreen) {
    ShellHarness shell;
    shell.open(QStringLiteral("/downloaded_tickets_resume"), ShellHarness::tablet);
    ServerSessionEnd source;
    new SessionEndNotice(source, *shell.navigator);
    source.notifyEnded();
    source.notifyEnded();
    ShellHarness::settle();
    EXPECT_EQ(shell.navigator->openDialogCount(), 1);
    auto* ok = shell.window->findChild<QPushButton*>(QStringLiteral("sessionEndedOkButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(shell.navigator->currentRouteName(), QStringLiteral("/downloaded_tickets_resume"));
    QTest::keyClick(ok, Qt::Key_Return);
    ShellHarness::settle();
    EXPECT_EQ(shell.navigator->openDialogCount(), 0);
    EXPECT_EQ(shell.navigator->currentRouteName(), QStringLiteral("/login"));
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// A stamp left after an upload while the server answers was refused by it: being offline is not the reason.
TEST(UploadRefusalText, SaysOfflineOnlyWhenTheDeviceIsOffline) {
    ShellHarness shell;
    shell.setOnline(true);
    EXPECT_EQ(
        upload_refusal::text(shell.window.get(), QStringLiteral("Impossible to disconnect:"), 2),
        QStringLiteral("Impossible to disconnect:\nThere are 2 unsynchronized elements: the server has not "
                       "accepted them. See the unsent stamps."));
    shell.setOnline(false);
    EXPECT_EQ(
        upload_refusal::text(shell.window.get(), QStringLiteral("Impossible to disconnect:"), 1),
        QStringLiteral("Impossible to disconnect:\nThere is 1 unsynchronized element found while offline. "
                       "Please reconnect and sync."));
}

} // namespace
} // namespace quorvel::test
