/*
 * Writes pictures of the settings pages to a folder for a person to look at, and does nothing
 * unless that folder is set. For each window size it goes through the tabs of /settings, a chooser
 * sheet, the tabs of /advanced_settings, the backup choice and the warning. Each sheet or dialog
 * is closed before the next step, since it would otherwise cover the following picture.
 */
#include "tests/app/screens/settings/settings_fixture.h"
#include "ui/settings/settings_backup_widget.h"

namespace quorvel::test {
namespace {

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes every tab of both pages, a chooser sheet and the
// backup choice at the three sizes.
TEST_F(SettingsTest, Screenshots) {
    if (screenshotFolder().isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    storeUser({{"ROLE_ADMIN"}});
    settings->setDefaultAgent("GATE_PC_3");
    // The document is written out before the backup is made, so the backup has the settings above
    // to copy.
    runTask(store()->written());
    BackupManager manager(supportFolder(), time.get());
    runTask(manager.createBackup(BackupType::automatic));
    for (QSize size : windowSizes) {
        const QString name = QStringLiteral("%1x%2-").arg(size.width()).arg(size.height());
        openPage("/settings", size);
        QApplication::setActiveWindow(window.get());
        for (SettingsTab tab :
             {SettingsTab::scan, SettingsTab::display, SettingsTab::alerts, SettingsTab::performance}) {
            settingsPage()->changeTab(tab);
            settle();
            EXPECT_TRUE(saveScreenshot(name + QStringLiteral("settings-%1").arg(int(tab))));
        }
        // The loop above ended on the performance tab, and the sound row is on the alerts tab.
        settingsPage()->changeTab(SettingsTab::alerts);
        settle();
        QTest::mouseClick(find<QWidget>("alertSoundTypeRow")->findChild<SettingCard*>(), Qt::LeftButton);
        settle();
        if (BottomSheet* sheet = openSheet()) {
            EXPECT_TRUE(saveScreenshot(sheet, name + "sheet"));
            sheet->reject();
            settle();
        }
        openPage("/advanced_settings", size);
        for (AdvancedSettingsTab tab : {AdvancedSettingsTab::connectionSection, AdvancedSettingsTab::logs,
                                        AdvancedSettingsTab::backup}) {
            advancedPage()->changeTab(tab);
            settle();
            // On tabs without the backup card find() gives null and there is nothing to wait for.
            // With the card, the list of backups loads asynchronously and would be missing from an
            // early picture.
            if (auto* card = find<SettingsBackupWidget>()) {
                EXPECT_TRUE(QTest::qWaitFor([card] { return card->isLoaded(); }, 5000)) << "backups listed";
            }
            settle();
            EXPECT_TRUE(saveScreenshot(name + QStringLiteral("advanced-%1").arg(int(tab))));
        }
        // The loop ended on the backup tab, so its restore button can be tapped without another
        // tab change.
        tap("backupRestoreCardButton");
        ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->openDialogCount() == 1; }, 5000));
        settle();
        EXPECT_TRUE(saveScreenshot(name + "backup-choice"));
        navigator->closeAllDialogs();
        advancedPage()->changeTab(AdvancedSettingsTab::connectionSection);
        settle();
        // Another domain is chosen first, so that the validation has a change to warn about.
        choose("domainRow", 1);
        settle();
        tap("validateButton");
        EXPECT_TRUE(saveScreenshot(name + "warning"));
        navigator->closeAllDialogs();
        settle();
    }
}

} // namespace
} // namespace quorvel::test
