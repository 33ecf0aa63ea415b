#include "tests/ui/scan/scan_screen_fixture.h"

#include "core/application/service/scan_reader_manager.h"

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes the scan screen (waiting, a valid ticket stamped, a
// refusal, an unknown barcode offline, the gate confirmation) at the three sizes.
TEST_F(ScanScreenTest, ScreenshotsOfTheScanScreen) {
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    auto save = [&](const QString& name) { saveScreenshot(folder, name); };
    settings->setAutomaticStamp(true);
    settings->setOfflineEntryValidationEnable(true);
    for (const QSize size : {mobile, tablet, desktop}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        settings->setScanAppBarType(size == mobile ? 2 : 0);
        health->online = true;
        ASSERT_TRUE(openScan(size));
        save("scan_waiting" + suffix);
        if (size == mobile) {
            // Without a field: the barcode comes from the reader.
            ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(QStringLiteral("VALID-1"));
            waitForLookup();
            save("scan_valid" + suffix);
            continue;
        }
        scan(QStringLiteral("VALID-1"));
        save("scan_valid" + suffix);
        time->advance(6s);
        scan(QStringLiteral("CANCEL-1"));
        save("scan_refused" + suffix);
        health->online = false;
        runTask(ServiceLocator::instance().get<NetworkConnectionManager>()->checkConnection());
        time->advance(6s);
        scan(QStringLiteral("NOBODY-1"));
        save("scan_unknown_offline" + suffix);
    }
    chooseGate("North entrance");
    ASSERT_TRUE(openScan(tablet));
    save("scan_gate_confirmation_1280x720");
}

// The configuration résumé closed and open, over each layout (QUORVEL_SCREENSHOTS=<folder>).
TEST_F(ScanScreenTest, ScreenshotsOfTheConfigurationResume) {
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    auto save = [&](const QString& name) { saveScreenshot(folder, name); };
    settings->setScanAppBarType(0);
    chooseGate("North entrance");
    for (const QSize size : {mobile, tablet, desktop}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(openScan(size));
        click(QStringLiteral("gateConfirmButton"));
        (void)QTest::qWaitFor([this] { return find<QPushButton>(QStringLiteral("configResumeHeader")); },
                              2000);
        time->advance(1s);
        save("scan_resume_closed" + suffix);
        click(QStringLiteral("configResumeHeader"));
        save("scan_resume_open" + suffix);
    }
}

} // namespace
} // namespace quorvel::test
