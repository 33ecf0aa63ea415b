#include "infrastructure/persistence/database/my_database.h"
#include "tests/app/screens/settings/settings_fixture.h"
#include "tests/support/capturing_log_printer.h"
#include "ui/common/snack_bar.h"
#include "ui/settings/backup_restore_wrapper.h"
#include "ui/settings/settings_backup_widget.h"

#include <QDateTime>
#include <QLabel>

#include <functional>
#include <vector>

#include <sys/stat.h>

namespace quorvel::test {
namespace {

class BackupScreensTest : public SettingsTest {
protected:
    BackupManager backups() const { return BackupManager(supportFolder(), time.get()); }
    // A backup of the document as it stands; a second later than any before.
    void makeBackup(BackupType type) {
        ASSERT_TRUE(runTask(store()->written()));
        time->advance(std::chrono::seconds(2));
        BackupManager manager = backups();
        ASSERT_TRUE(runTask(manager.createBackup(type)));
    }
    SettingsBackupWidget* openBackupCard() {
        openPage("/advanced_settings");
        advancedPage()->changeTab(AdvancedSettingsTab::backup);
        settle();
        auto* card = find<SettingsBackupWidget>();
        EXPECT_TRUE(card && QTest::qWaitFor([card] { return card->isLoaded(); }, 5000));
        return card;
    }
    // Opens the choice dialog from the card and waits for it.
    QWidget* openChoiceFromCard() {
        tap("backupRestoreCardButton");
        EXPECT_TRUE(QTest::qWaitFor([this] { return navigator->openDialogCount() == 1; }, 5000));
        settle();
        return navigator->topDialog();
    }
    QString snackText() const {
        auto* snack = window->findChild<SnackBar*>();
        return snack ? snack->text() : QString();
    }
};

TEST_F(BackupScreensTest, TheChoiceOpensOnTheNewestKindThereIsElseOnFactorySettings) {
    struct Case {
        const char* what;
        std::vector<BackupType> made;
        bool automaticSelectable;
        bool manualSelectable;
        const char* checked; // objectName of the checked row, or ""
    };
    const Case cases[] = {
        {"none", {}, false, false, ""},
        {"manual only", {BackupType::manual}, false, true, "backupOptionManual"},
        {"both", {BackupType::manual, BackupType::automatic}, true, true, "backupOptionAutomatic"},
    };
    settings->setAutomaticStamp(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (BackupType type : c.made)
            makeBackup(type);
        openBackupCard();
        QWidget* dialog = openChoiceFromCard();
        ASSERT_NE(dialog, nullptr);
        auto* automatic = dialog->findChild<QRadioButton*>("backupOptionAutomatic");
        auto* manual = dialog->findChild<QRadioButton*>("backupOptionManual");
        EXPECT_EQ(automatic->isEnabled(), c.automaticSelectable);
        EXPECT_EQ(manual->isEnabled(), c.manualSelectable);
        EXPECT_EQ(automatic->isChecked(), QString(c.checked) == "backupOptionAutomatic");
        EXPECT_EQ(manual->isChecked(), QString(c.checked) == "backupOptionManual");
        if (c.made.empty()) {
            tapInDialog("backupRestoreButton");
            EXPECT_TRUE(QTest::qWaitFor([this] { return snackText() == "Factory settings kept"; }, 5000));
            EXPECT_TRUE(exits->codes.empty());
        } else {
            tapInDialog("backupCancelButton");
        }
        EXPECT_EQ(navigator->openDialogCount(), 0);
    }
}

TEST_F(BackupScreensTest, AManualBackupIsListedAfterItIsMadeAndAFailedOneShowsARedSnackBar) {
    settings->setAutomaticStamp(false);
    ASSERT_TRUE(runTask(store()->written()));
    SettingsBackupWidget* card = openBackupCard();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->manualBackup().has_value());
    tap("backupCreateManualButton");
    EXPECT_TRUE(QTest::qWaitFor([card] { return card->manualBackup().has_value(); }, 5000));
    EXPECT_EQ(snackText(), "Manual backup created successfully");
    EXPECT_EQ(window->findChild<SnackBar*>()->background(), QColor(0x27, 0xA8, 0x3C));

    // A folder nothing can be written to; for a superuser, the place of the next temporary copy is taken too.
    time->advance(std::chrono::seconds(2));
    const QString stamp = QDateTime::fromMSecsSinceEpoch(time->nowMicros() / 1000, Qt::LocalTime)
                              .toString("yyyy-MM-dd_HH-mm-ss");
    ASSERT_TRUE(QDir(supportFolder()).mkdir("quorvel_prefs_backup_manual_" + stamp + ".json.tmp"));
    ::chmod(QFile::encodeName(supportFolder()).constData(), 0555);
    const BackupInfo before = *card->manualBackup();
    tap("backupCreateManualButton");
    EXPECT_TRUE(QTest::qWaitFor([this] { return snackText() == "Error creating backup"; }, 5000));
    ::chmod(QFile::encodeName(supportFolder()).constData(), 0755);
    EXPECT_EQ(window->findChild<SnackBar*>()->background(), CustomTheme::red);
    EXPECT_FALSE(card->isBusy());
    EXPECT_EQ(card->manualBackup(), before);
}

// By keyboard, as at a door station: the rows read both backups again once the new one is written, and the
// focus stays on the button that was pressed instead of running on to the next one while it was disabled.
TEST_F(BackupScreensTest, AManualBackupMadeByKeyboardShowsInItsRowAndTheFocusStaysOnItsButton) {
    settings->setAutomaticStamp(false);
    ASSERT_TRUE(runTask(store()->written()));
    window->resize(tablet);
    openBackupCard();
    auto* create = find<QWidget>(QStringLiteral("backupCreateManualButton"));
    ASSERT_NE(create, nullptr);
    auto detailOf = [this](const QString& row) {
        auto* rowWidget = find<QWidget>(row);
        auto* detail =
            rowWidget ? rowWidget->findChild<QLabel*>(QStringLiteral("backupKindDetail")) : nullptr;
        return detail && detail->isVisible() ? detail->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(detailOf(QStringLiteral("backupManualRow")), "No backup available");
    // A backup made by the program meanwhile (on leaving a page) is read again too.
    makeBackup(BackupType::automatic);
    create->setFocus(Qt::TabFocusReason);
    QTest::keyClick(create, Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return snackText() == "Manual backup created successfully"; }, 5000));
    settle();
    EXPECT_TRUE(detailOf(QStringLiteral("backupManualRow")).startsWith("Created on "))
        << detailOf(QStringLiteral("backupManualRow")).toStdString();
    EXPECT_TRUE(detailOf(QStringLiteral("backupAutomaticRow")).startsWith("Created on "))
        << detailOf(QStringLiteral("backupAutomaticRow")).toStdString();
    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused, create) << (focused ? focused->objectName().toStdString() : "no focus");
}

TEST_F(BackupScreensTest, ACardRestoreBringsBackTheSettingsAndZoneButNotAFormerLogin) {
    // Agent A was logged in when the backup was made.
    storeUser({{"ROLE_ADMIN"}});
    storeZone();
    store()->setValue("current_token", "protected-token-pair");
    settings->setPmpCheckLevel(0);
    makeBackup(BackupType::automatic);
    // Agent A logged out since, and a setting changed.
    store()->remove("current_user");
    store()->remove("current_token");
    settings->setPmpCheckLevel(1);
    ASSERT_TRUE(runTask(store()->written()));

    openBackupCard();
    openChoiceFromCard();
    tapInDialog("backupRestoreButton");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return navigator->topDialog() && navigator->topDialog()->objectName() == "backupRestoredDialog";
        },
        5000));
    EXPECT_TRUE(exits->codes.empty());
    tapInDialog("backupRestoredCloseButton");
    EXPECT_EQ(exits->codes, std::vector<int>{0});

    // The running store writes nothing more: neither a setting nor the backup asked when the page goes.
    settings->setPmpCheckLevel(5);
    navigator->closeAllDialogs();
    navigator->replaceWith("/infos");
    advance(std::chrono::seconds(3));
    runTask(store()->written());
    const Json document = documentJson();
    EXPECT_EQ(document.value("quorvel.PMP_CHECK_LEVEL", Json()), 0);
    EXPECT_TRUE(document.contains("quorvel.selected_zone"));
    EXPECT_FALSE(document.contains("quorvel.current_user"));
    EXPECT_FALSE(document.contains("quorvel.current_token"));
}

TEST_F(BackupScreensTest, AFailedCardRestoreLogsAndShowsARedSnackBarAndTheProgramGoesOn) {
    settings->setAutomaticStamp(false);
    makeBackup(BackupType::manual);
    openBackupCard();
    openChoiceFromCard();
    // The backup goes away while the dialog is open.
    for (const QString& file : backupFiles())
        QFile::remove(supportFolder() + "/" + file);
    CapturedLog log;
    tapInDialog("backupRestoreButton");
    EXPECT_TRUE(QTest::qWaitFor([this] { return snackText() == "Error restoring backup"; }, 5000));
    EXPECT_TRUE(exits->codes.empty());
    bool logged = false;
    for (const LogRecord& record : log.records())
        logged = logged || record.message == "ERROR: Failed to restore backup";
    EXPECT_TRUE(logged);
}

// The window destroyed with a backup dialog open, as the program's end destroys it: the restore that awaited
// the dialog ends on a card already gone without touching it (the sanitizer build sees any touch), restores
// nothing more and ends nothing.
TEST_F(BackupScreensTest, TheWindowDestroyedUnderABackupDialogRestoresAndEndsNothing) {
    settings->setPmpCheckLevel(0);
    makeBackup(BackupType::automatic);
    settings->setPmpCheckLevel(1);
    struct Case {
        const char* name;
        std::function<void()> open;
        int restoredLevel;
    };
    const std::vector<Case> cases{
        {"the choice", [this] { openChoiceFromCard(); }, 1},
        {"the restore done",
         [this] {
             openChoiceFromCard();
             tapInDialog("backupRestoreButton");
             ASSERT_TRUE(QTest::qWaitFor(
                 [this] {
                     return navigator->topDialog() &&
                            navigator->topDialog()->objectName() == "backupRestoredDialog";
                 },
                 5000));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window)
            buildMenuWindow();
        openBackupCard();
        c.open();
        ASSERT_NE(navigator->topDialog(), nullptr);
        destroyWindowWithDialogsOpen();
        EXPECT_TRUE(exits->codes.empty());
        ASSERT_TRUE(runTask(store()->written()));
        EXPECT_EQ(documentJson().value("quorvel.PMP_CHECK_LEVEL", Json()), c.restoredLevel);
    }
}

} // namespace
} // namespace quorvel::test
