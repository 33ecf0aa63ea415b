/*
 * Walks through the settings pages at three window sizes and saves a picture of each state on the
 * way. It is skipped unless the folder variable is set, so a normal run writes nothing. Data is
 * prepared once, and every dialog or sheet opened for a picture is closed again, so that the next
 * page or size starts clear.
 */
#include "tests/ui/settings/settings_fixture.h"
#include "ui/settings/settings_backup_widget.h"

namespace quorvel::test {
namespace {

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes every tab of both pages, a chooser sheet and the
// backup choice at the three sizes.
TEST_F(SettingsTest, Screenshots) {
    const QByteArray folder = qgetenv("QUORVEL_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    storeUser({{"ROLE_ADMIN"}});
    settings->setDefaultAgent("GATE_PC_3");
    // The store's writes are run to their end before the backup is made, so the two do not
    // overlap.
    runTask(store()->written());
    BackupManager manager(supportFolder(), time.get());
    runTask(manager.createBackup(BackupType::automatic));
    for (QSize size : {mobile, tablet, desktop}) {
        // Common prefix of the pictures of one size: a window of 800 by 600 would give
        // "<folder>/800x600-". The folder must already exist, as saving does not create it and the
        // checks would fail.
        const QString name = QStringLiteral("%1/%2x%3-")
                                 .arg(QString::fromLocal8Bit(folder))
                                 .arg(size.width())
                                 .arg(size.height());
        openPage("/settings", size);
        QApplication::setActiveWindow(window.get());
        for (SettingsTab tab :
             {SettingsTab::scan, SettingsTab::display, SettingsTab::alerts, SettingsTab::performance}) {
            settingsPage()->changeTab(tab);
            settle();
            // Named by the number behind the enum, so reordering the tabs renames the files.
            EXPECT_TRUE(window->grab().save(name + QStringLiteral("settings-%1.png").arg(int(tab))));
        }
        // The loop ended on the performance tab, and the row clicked next belongs to the alerts
        // tab.
        settingsPage()->changeTab(SettingsTab::alerts);
        settle();
        QTest::mouseClick(find<QWidget>("alertSoundTypeRow")->findChild<SettingCard*>(), Qt::LeftButton);
        settle();
        if (BottomSheet* sheet = openSheet()) {
            EXPECT_TRUE(sheet->grab().save(name + "sheet.png"));
            sheet->reject();
            settle();
        }
        openPage("/advanced_settings", size);
        for (AdvancedSettingsTab tab : {AdvancedSettingsTab::connectionSection, AdvancedSettingsTab::logs,
                                        AdvancedSettingsTab::backup}) {
            advancedPage()->changeTab(tab);
            settle();
            // The backup card fills in after the tab opens, so up to 5 seconds are given for its
            // content before the picture. On a tab without the card the wait is skipped.
            if (auto* card = find<SettingsBackupWidget>())
                QTest::qWaitFor([card] { return card->isLoaded(); }, 5000);
            settle();
            EXPECT_TRUE(window->grab().save(name + QStringLiteral("advanced-%1.png").arg(int(tab))));
        }
        tap("backupRestoreCardButton");
        // The dialog opens some time after the tap, so its count is polled instead of being read
        // at once.
        QTest::qWaitFor([this] { return navigator->openDialogCount() == 1; }, 5000);
        settle();
        EXPECT_TRUE(window->grab().save(name + "backup-choice.png"));
        // Closed before the tab change, so that the taps below reach the page and not the dialog.
        navigator->closeAllDialogs();
        advancedPage()->changeTab(AdvancedSettingsTab::connectionSection);
        settle();
        choose("domainRow", 1);
        settle();
        tap("validateButton");
        EXPECT_TRUE(window->grab().save(name + "warning.png"));
        navigator->closeAllDialogs();
        settle();
    }
}

} // namespace
} // namespace quorvel::test
