#include "tests/ui/scan/scan_screen_fixture.h"

#include "core/application/service/scan_reader_manager.h"
#include "ui/scan/warning_toast.h"

#include <QDir>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes the scan screen (waiting, a warning toast, a valid
// ticket stamped, a refusal, an unknown barcode offline, the gate confirmation) at the three sizes.
TEST_F(ScanScreenTest, ScreenshotsOfTheScanScreen) {
    const QByteArray folder = qgetenv("QUORVEL_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    auto save = [&](const QString& name) {
        settle();
        window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + ".png"));
    };
    settings->setAutomaticStamp(true);
    settings->setOfflineEntryValidationEnable(true);
    for (const QSize size : {mobile, tablet, desktop}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        settings->setScanAppBarType(size == mobile ? 2 : 0);
        health->online = true;
        ASSERT_TRUE(openScan(size));
        save("scan_waiting" + suffix);
        screen()->session().warnSearchPending("screenshots");
        time->advance(WarningToast::slideTime);
        save("scan_warning_toast" + suffix);
        time->advance(WarningToast::lifeTime);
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

} // namespace
} // namespace quorvel::test
