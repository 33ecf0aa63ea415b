#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/application/scan/scan_session.h"
#include "core/application/service/scan_reader_manager.h"
#include "ui/common/warning_toast.h"

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes them there; without it the tests are skipped.
class ScanScreenshotsTest : public ScanScreenTest {
protected:
    void SetUp() override {
        ScanScreenTest::SetUp();
        if (screenshotFolder().isEmpty())
            GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    }
    void save(const QString& name) { saveScreenshot(name); }
};

// The scan screen (waiting, a warning toast, a valid ticket stamped, a refusal, an unknown barcode offline,
// the gate confirmation) at the three sizes.
TEST_F(ScanScreenshotsTest, ScreenshotsOfTheScanScreen) {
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

// The rule choice and its confirmation, the stamp choice and the mark-down confirmation, at the three sizes.
TEST_F(ScanScreenshotsTest, ScreenshotsOfTheRuleAndStampChoices) {
    settings->setAutomaticStamp(false);
    settings->setZoneAccessRightChoiceEnable(true);
    storeEntryFromAnotherDevice("/api/barcode_audits/70");
    // One with an author, for a title of two lines.
    auto signedEntry = entryFromAnotherDevice("/api/barcode_audits/71");
    signedEntry.compostedAt = DateTime::parse("2025-12-31T23:05:00Z");
    signedEntry.agent = "Ann Agent";
    database->insertOrUpdateAllBarcodeAudits({signedEntry});
    for (const QSize size : {mobile, tablet, desktop}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(openScan(size));
        time->advance(6s);
        screen()->session().scan(ScanRequest::read("TWO-RULES"));
        waitForLookup();
        click(QStringLiteral("scanStampButton"));
        save("rule_choice" + suffix);
        click(QStringLiteral("zoneRuleChoiceRow0"));
        save("rule_confirmation" + suffix);
        click(QStringLiteral("zoneRuleConfirmRefuseButton"));
        time->advance(6s);
        screen()->session().scan(ScanRequest::read("VALID-1"));
        waitForLookup();
        ASSERT_TRUE(markDownFromDetails(QStringLiteral("markDownChoiceDialog")));
        save("stamp_choice" + suffix);
        click(QStringLiteral("markDownChoiceRow0"));
        save("mark_down_confirmation" + suffix);
        click(QStringLiteral("markDownConfirmRefuseButton"));
    }
}

// The configuration résumé closed and open, over each layout (QUORVEL_SCREENSHOTS=<folder>).
TEST_F(ScanScreenshotsTest, ScreenshotsOfTheConfigurationResume) {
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
