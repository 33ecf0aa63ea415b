/*
 * Checks how backups of the JSON settings document are made, listed, rotated and restored, and how
 * a burst of triggers is gathered into one automatic backup. The tests lay out files in a
 * temporary folder, run the manager's coroutines to their end with waitFor and then compare what
 * lies on disk. A virtual clock and a fixed time zone decide the timestamp in a new backup's name,
 * so the expected names can be written out in full. Two of the restore tests keep a store open on
 * the same document, since its unwritten changes must not overwrite what was restored. A global
 * flag stands for a pending restore and is cleared after each test.
 */
#include "infrastructure/persistence/backup_manager.h"
#include "infrastructure/persistence/backup_trigger.h"
#include "infrastructure/persistence/prefs_restore_pending.h"

#include "core/application/persistence/settings_manager.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"

#include "tests/support/capturing_log_printer.h"
#include "tests/support/file_mode.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"
#include "tests/support/virtual_time.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

const QString documentName = "quorvel_prefs.json";

class BackupTest : public test::TempDirTest {
protected:
    // The base class has to run first, because the manager is built on the temporary folder's
    // path.
    void SetUp() override {
        test::TempDirTest::SetUp();
        // The clock takes microseconds, hence the factor 1000 on Qt's milliseconds. The wall time
        // is read in the fixture's own zone, so a backup made without moving the clock is stamped
        // 2026-03-07_08-05-09.
        time.setNow(QDateTime(QDate(2026, 3, 7), QTime(8, 5, 9), Qt::LocalTime).toMSecsSinceEpoch() * 1000);
        manager = std::make_unique<BackupManager>(tempPath(), &time);
    }
    // The flag is global and outlives the fixture. Left set, it would make the triggers of a later
    // test start no backup.
    void TearDown() override { prefsRestorePending = false; }

    // Replaces the whole file, so a case can reuse a name. The content is on disk when this
    // returns, because the local QFile closes on leaving. A failed ASSERT ends this helper but not
    // the test that called it.
    void write(const QString& name, const QByteArray& content) const {
        QFile file(tempFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // A file that cannot be opened reads as a marker text, so a comparison can tell a missing
    // document from an empty one.
    QByteArray read(const QString& name) const {
        QFile file(tempFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
    }
    // Sorted by name, which puts the document before its backups: after the common prefix
    // "quorvel_prefs", '.' sorts before '_'.
    QStringList files() const { return QDir(tempPath()).entryList(QDir::Files, QDir::Name); }
    // Keeps the order in which the manager returns the backups, because the tests check that order
    // too.
    std::vector<QString> listedNames() {
        std::vector<QString> names;
        for (const auto& backup : QCoro::waitFor(manager->listBackups()))
            names.push_back(backup.fileName);
        return names;
    }

    // Set up as a member, the zone is already in force when SetUp converts the local time,
    // whatever the zone of the machine.
    test::ScopedTimeZone zone{"Europe/Paris"};
    test::VirtualTime time;
    // Declared after the clock it points to: members are destroyed in reverse order, so the
    // manager goes first.
    std::unique_ptr<BackupManager> manager;
};

TEST_F(BackupTest, ABackupIsMadeOnlyOfAnExistingValidDocument) {
    // The two flags are separate because a missing document is not corrupted and still yields no
    // backup.
    struct Case {
        const char* name;
        std::optional<QByteArray> document;
        bool corrupted;
        bool created;
    };
    const std::vector<Case> cases = {
        {"no document", std::nullopt, false, false},
        {"an object", QByteArray(R"({"quorvel.AUTOMATIC_STAMP":false})"), false, true},
        {"an empty object", QByteArray("{}"), false, true},
        // JSON, but no store can open it: a backup of it would rotate out the last good one.
        {"a list", QByteArray("[]"), true, false},
        {"null", QByteArray("null"), true, false},
        {"a text", QByteArray(R"("x")"), true, false},
        {"a number", QByteArray("7"), true, false},
        {"not JSON", QByteArray(R"({"quorvel.AUTOMATIC_STAMP":)"), true, false},
        {"empty file", QByteArray(""), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from an empty folder. The clock stands still, so the backup of an earlier case
        // would have the very name expected here and could hide a missing one.
        QDir(tempPath()).removeRecursively();
        QDir().mkpath(tempPath());
        if (c.document)
            write(documentName, *c.document);
        EXPECT_EQ(QCoro::waitFor(manager->isPrefsFileCorrupted()), c.corrupted);
        // The check and the store follow one rule: what is not corrupt opens.
        bool opens = true;
        try {
            // A missing document opens as well, and opening it leaves no file behind: the first
            // case still counts zero files below. The store is gone again before the backup is
            // made.
            KeyValueStore store(tempFile(documentName));
        } catch (const KeyValueStoreError&) {
            opens = false;
        }
        EXPECT_EQ(opens, !c.corrupted);
        EXPECT_EQ(QCoro::waitFor(manager->createBackup(BackupType::manual)), c.created);
        const QString backupName = "quorvel_prefs_backup_manual_2026-03-07_08-05-09.json";
        if (c.created) {
            EXPECT_EQ(files(), QStringList({documentName, backupName}));
            EXPECT_EQ(read(backupName), *c.document) << "a byte-for-byte copy";
            // Owner read and write, nothing for group or others.
            EXPECT_EQ(test::fileMode(tempFile(backupName)), 0600);
        } else {
            // What remains is the document itself, or nothing when the case has none.
            EXPECT_EQ(files().size(), c.document ? 1 : 0) << "no file created";
        }
    }
}

TEST_F(BackupTest, OneBackupIsKeptPerKind) {
    write(documentName, R"({"quorvel.v":3})");
    write("quorvel_prefs_backup_auto_2026-03-01_10-00-00.json", "{}");
    write("quorvel_prefs_backup_auto_2026-03-02_10-00-00.json", "{}");
    write("quorvel_prefs_backup_manual_2026-03-03_10-00-00.json", "{}");
    // Both older automatic backups give way to the new one, while the manual one stays although it
    // is older than the new file: rotation looks at one kind at a time.
    EXPECT_TRUE(QCoro::waitFor(manager->createBackup(BackupType::automatic)));
    EXPECT_EQ(listedNames(), (std::vector<QString>{"quorvel_prefs_backup_auto_2026-03-07_08-05-09.json",
                                                   "quorvel_prefs_backup_manual_2026-03-03_10-00-00.json"}));
}

TEST_F(BackupTest, TheListingReadsKindAndTimeFromTheNameNewestFirst) {
    // The flag tells whether the name should be listed. The files are written within moments of
    // each other and in another order than the expected one, so the sorting has to rest on the
    // time in the name.
    const std::vector<std::pair<QString, bool>> entries = {
        {"quorvel_prefs_backup_auto_2026-03-01_10-00-00.json", true},
        {"quorvel_prefs_backup_manual_2026-03-05_23-59-59.json", true},
        {"quorvel_prefs_backup_manual_2026-03-02_07-00-00.xml", true},
        {"quorvel_prefs_backup_auto_2026-13-45_10-00-00.json", false}, // right form, impossible time
        {"quorvel_prefs_backup_auto_2026-03-06_10-00-00.json.tmp", false},
        {"quorvel_prefs_backup_weekly_2026-03-06_10-00-00.json", false},
        {"quorvel_prefs_backup_auto_2026-03-06.json", false},
        {"other_backup_auto_2026-03-06_10-00-00.json", false},
        {"quorvel_prefs.json", false},
    };
    for (const auto& [name, listed] : entries)
        write(name, "{}");
    EXPECT_EQ(listedNames(), (std::vector<QString>{"quorvel_prefs_backup_manual_2026-03-05_23-59-59.json",
                                                   "quorvel_prefs_backup_manual_2026-03-02_07-00-00.xml",
                                                   "quorvel_prefs_backup_auto_2026-03-01_10-00-00.json"}));
    // Two manual backups exist, of 5 and 2 March; the newer one is returned.
    const auto manual = QCoro::waitFor(manager->getBackupByType(BackupType::manual));
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->type, BackupType::manual);
    EXPECT_EQ(manual->file, tempFile("quorvel_prefs_backup_manual_2026-03-05_23-59-59.json"));
    // The time in the name is taken as written, with no shift and no zone suffix in the text.
    EXPECT_EQ(manual->createdAt.toIso8601String(), "2026-03-05T23:59:59.000");

    // With both manual files gone the automatic one remains, and it must not be offered in place
    // of a manual one.
    QFile::remove(tempFile("quorvel_prefs_backup_manual_2026-03-05_23-59-59.json"));
    QFile::remove(tempFile("quorvel_prefs_backup_manual_2026-03-02_07-00-00.xml"));
    EXPECT_EQ(QCoro::waitFor(manager->getBackupByType(BackupType::manual)), std::nullopt);
    // Backslashes separate folders here whatever platform the test runs on.
    EXPECT_EQ(BackupManager::backupFileNameFor("C:\\Users\\agent\\quorvel_prefs.json"), "quorvel_prefs.json");
    EXPECT_EQ(toString(BackupType::automatic), "BackupType.automatic");
}

TEST_F(BackupTest, ARestoreReplacesTheDocumentOnlyWithAValidJsonCopy) {
    struct Case {
        const char* name;
        QString backupName;
        std::optional<QByteArray> backupContent; // none: the file is missing
        bool restored;
        bool restoreCopyLeft;
    };
    const std::vector<Case> cases = {
        {"valid JSON", "quorvel_prefs_backup_manual_2026-03-01_10-00-00.json",
         QByteArray(R"({"quorvel.AUTOMATIC_STAMP":false})"), true, false},
        {"missing file", "quorvel_prefs_backup_manual_2026-03-01_10-00-00.json", std::nullopt, false, false},
        {"corrupted", "quorvel_prefs_backup_manual_2026-03-01_10-00-00.json", QByteArray("{oops"), false,
         false},
        {"not an object", "quorvel_prefs_backup_manual_2026-03-01_10-00-00.json", QByteArray("[]"), false,
         false},
        // Passes the XML check, then fails as JSON once copied: the document stays as it was.
        {"XML", "quorvel_prefs_backup_manual_2026-03-01_10-00-00.xml",
         QByteArray("<map><int v=\"1\"/></map>"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(tempPath()).removeRecursively();
        QDir().mkpath(tempPath());
        const QByteArray before = R"({"quorvel.AUTOMATIC_STAMP":true})";
        write(documentName, before);
        if (c.backupContent)
            write(c.backupName, *c.backupContent);
        // Built by hand instead of through the listing, so that it can name a file that does not
        // exist. The creation time is left at its default and plays no part in the outcome.
        BackupInfo backup{c.backupName, BackupType::manual, DateTime(), tempFile(c.backupName)};
        EXPECT_EQ(QCoro::waitFor(manager->restoreBackup(backup)), c.restored);
        // Either the backup's exact bytes or the old document's: a failed restore must not leave a
        // mixture or an empty file.
        EXPECT_EQ(read(documentName), c.restored ? *c.backupContent : before);
        EXPECT_EQ(QFile::exists(tempFile(documentName + ".restore")), c.restoreCopyLeft);
    }
}

TEST_F(BackupTest, ARestoreFollowedBySettingsWritesLeavesTheRestoredDocumentOnDisk) {
    write(documentName, R"({"quorvel.AUTOMATIC_STAMP":true})");
    // This store is open before the restore and holds the old values in memory. A later write from
    // it would put them back over the restored document.
    auto store = std::make_shared<KeyValueStore>(tempFile(documentName));
    SettingsManager settings(std::make_shared<KeyValueStorage>(store));
    settings.setPreviousScreen("/menu");
    // Wait until this write is done, so that the one change still pending at the restore is the
    // log level set below.
    ASSERT_TRUE(QCoro::waitFor(store->written()));

    const QByteArray restored =
        R"({"quorvel.AUTOMATIC_STAMP":false,"quorvel.PREVIOUS_SCREEN":"/scan_tickets"})";
    write("quorvel_prefs_backup_auto_2026-03-01_10-00-00.json", restored);
    const auto backup = QCoro::waitFor(manager->getBackupByType(BackupType::automatic));
    ASSERT_TRUE(backup);
    settings.setLogFileLevel(2); // a rewrite pending while the restore runs
    ASSERT_TRUE(QCoro::waitFor(manager->restoreBackup(*backup)));

    // The settings object goes on working after the restore, but its changes must not reach the
    // disk: written() reports false and the file keeps the restored bytes.
    settings.resetToDefaults();
    settings.setAgent("Gate 7");
    EXPECT_FALSE(QCoro::waitFor(store->written()));
    store.reset();
    EXPECT_EQ(read(documentName), restored);
}

TEST_F(BackupTest, ARestoreKeepingTheLoginTakesTheRunningStoresUserAndTokenOrTheirAbsence) {
    struct Case {
        // The cases differ in what the running store knows of a login; the backup with agent A's
        // login is the same for both.
        const char* what;
        QByteArray running;      // the document of the open store
        std::string pendingUser; // set in the store after its last write; empty: none
        nlohmann::ordered_json expected;
    };
    // Neither this text nor the running documents name a server, so both sides agree on it and the
    // running login may be kept.
    const QByteArray backupText =
        R"({"quorvel.PMP_CHECK_LEVEL":0,"quorvel.current_user":"A","quorvel.current_token":"tA","quorvel.selected_zone":"Z"})";
    const Case cases[] = {
        {"nobody logged in now",
         R"({"quorvel.PMP_CHECK_LEVEL":1})",
         "",
         {{"quorvel.PMP_CHECK_LEVEL", 0}, {"quorvel.selected_zone", "Z"}}},
        {"agent B logged in since, not yet written",
         R"({"quorvel.current_token":"tB"})",
         "B",
         {{"quorvel.PMP_CHECK_LEVEL", 0},
          {"quorvel.current_user", "B"},
          {"quorvel.current_token", "tB"},
          {"quorvel.selected_zone", "Z"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written before the store opens, so the store starts from this document; the user set
        // below exists in its memory alone until the next write.
        write(documentName, c.running);
        auto store = std::make_shared<KeyValueStore>(tempFile(documentName));
        if (!c.pendingUser.empty())
            store->setValue("current_user", c.pendingUser);
        write("quorvel_prefs_backup_manual_2026-03-01_10-00-00.json", backupText);
        const auto backup = QCoro::waitFor(manager->getBackupByType(BackupType::manual));
        ASSERT_TRUE(backup);
        // The manager is handed the backup and not the store, yet it has to use the store's
        // current values: B comes from memory, tB from the document. In the first case A and tA
        // must vanish instead of being restored.
        ASSERT_TRUE(QCoro::waitFor(manager->restoreBackupKeepingLogin(*backup)));
        // Let go of the store before reading, so that a write made while it closes would show up
        // in the comparison.
        store.reset();
        // ordered_json compares key order too, so the replaced user and token have to stand where
        // the backup had them, before the zone.
        EXPECT_EQ(nlohmann::ordered_json::parse(read(documentName).toStdString()), c.expected);
        EXPECT_EQ(read(backup->fileName), backupText) << "the backup itself is untouched";
    }
}

// A login belongs to its server: a backup made under another host, environment or domain never pairs the
// running login with that server, and brings its own login back neither.
TEST_F(BackupTest, ARestoreKeepingTheLoginUnderAnotherServerKeepsNoLogin) {
    struct Case {
        const char* what;
        const char* backupServer; // the backup's server settings, after its login
        bool loginKept;
    };
    // A fragment without braces: it is joined to a login both in the running document and, in the
    // first case, in the backup.
    const char* const runningServer =
        R"("quorvel.ACCESS_CONTROL_API_HOST":"gate.north.test","quorvel.API_ENVIRONMENT_ID":"prod",)"
        R"("quorvel.API_DOMAIN_ID":"north")";
    // A backup that names no server counts as another server, because the running document does
    // name one.
    const Case cases[] = {
        {"the same server", runningServer, true},
        {"another domain",
         R"("quorvel.ACCESS_CONTROL_API_HOST":"gate.north.test","quorvel.API_ENVIRONMENT_ID":"prod",)"
         R"("quorvel.API_DOMAIN_ID":"south")",
         false},
        {"another host",
         R"("quorvel.ACCESS_CONTROL_API_HOST":"gate.south.test","quorvel.API_ENVIRONMENT_ID":"prod",)"
         R"("quorvel.API_DOMAIN_ID":"north")",
         false},
        {"no server named", R"("quorvel.PMP_CHECK_LEVEL":0)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No store is opened in this test, so the running login can come from the document alone.
        // The fragments hold no closing brace, which is why it is added here.
        write(documentName, QByteArray(R"({"quorvel.current_user":"B","quorvel.current_token":"tB",)") +
                                runningServer + "}");
        write("quorvel_prefs_backup_manual_2026-03-01_10-00-00.json",
              QByteArray(R"({"quorvel.current_user":"A","quorvel.current_token":"tA",)") + c.backupServer +
                  "}");
        const auto backup = QCoro::waitFor(manager->getBackupByType(BackupType::manual));
        ASSERT_TRUE(backup);
        ASSERT_TRUE(QCoro::waitFor(manager->restoreBackupKeepingLogin(*backup)));
        const auto restored = nlohmann::ordered_json::parse(read(documentName).toStdString());
        // When the servers match, B replaces the backup's A. Otherwise both keys must be missing
        // altogether, which rules out B's login and A's alike.
        if (c.loginKept) {
            EXPECT_EQ(restored.value("quorvel.current_user", ""), "B");
            EXPECT_EQ(restored.value("quorvel.current_token", ""), "tB");
        } else {
            EXPECT_FALSE(restored.contains("quorvel.current_user")) << restored.dump();
            EXPECT_FALSE(restored.contains("quorvel.current_token")) << restored.dump();
        }
    }
}

TEST_F(BackupTest, ACorruptDocumentIsDeletedAndItsLastAutomaticBackupSurvivesLaterOnesAndARestart) {
    EXPECT_FALSE(QCoro::waitFor(manager->deleteCorruptedFile())) << "no document";

    // One day older than the fixture's clock, so ordinary rotation would drop it at the next
    // automatic backup.
    const QString goodBackup = "quorvel_prefs_backup_auto_2026-03-06_18-00-00.json";
    write(goodBackup, R"({"quorvel.IS_TICKETS_DOWNLOADED":true})");
    write(documentName, "{torn");
    {
        // Both reach the log file, not only the console.
        test::CapturedLog captured;
        ASSERT_TRUE(QCoro::waitFor(manager->isPrefsFileCorrupted()));
        EXPECT_TRUE(QCoro::waitFor(manager->deleteCorruptedFile()));
        std::vector<std::pair<LogLevel, std::string>> lines;
        // Compare the text up to the first colon and leave out the variable part. A message
        // without a colon is kept whole, since find then returns npos.
        for (const LogRecord& record : captured.records())
            lines.emplace_back(record.level, record.message.substr(0, record.message.find(':')));
        // One line from the check and one from the deletion, in that order; a second warning from
        // the deletion would fail here.
        EXPECT_EQ(lines, (std::vector<std::pair<LogLevel, std::string>>{
                             {LogLevel::warning, "Key-value document is corrupted"},
                             {LogLevel::info, "Corrupted key-value document deleted"}}));
    }
    EXPECT_FALSE(QFile::exists(tempFile(documentName)));

    // The agent declines the restore: the empty store is written and backed up, the good backup stays.
    auto store = std::make_shared<KeyValueStore>(tempFile(documentName));
    KeyValueStorage(store).setBool("AUTOMATIC_STAMP", true);
    ASSERT_TRUE(QCoro::waitFor(store->written()));
    EXPECT_TRUE(QCoro::waitFor(manager->createBackup(BackupType::automatic)));
    // Two automatic backups at once: the one left from before the corruption is spared from the
    // rule of one per kind.
    EXPECT_EQ(listedNames(),
              (std::vector<QString>{"quorvel_prefs_backup_auto_2026-03-07_08-05-09.json", goodBackup}));
    store.reset();

    // A restart keeps only what is on disk: the same files in another folder, with new objects over them.
    QTemporaryDir restarted;
    const QDir restartedFolder(restarted.path());
    for (const QString& name : files())
        ASSERT_TRUE(QFile::copy(tempFile(name), restartedFolder.filePath(name))) << name.toStdString();
    // The new manager has seen neither the corruption nor the deletion, so it must spare the good
    // backup on the strength of the copied files.
    manager = std::make_unique<BackupManager>(restarted.path(), &time);
    store = std::make_shared<KeyValueStore>(restartedFolder.filePath(documentName));
    // Two further backups show that sparing one file does not stop rotation: those of 7 and 8
    // March are dropped and the one of 9 March stays beside the good one.
    for (const char* later : {"2026-03-08_09-00-00", "2026-03-09_09-00-00"}) {
        time.setNow(QDateTime::fromString(later, "yyyy-MM-dd_HH-mm-ss").toMSecsSinceEpoch() * 1000);
        // A new value gives the store something to write before the document is backed up.
        KeyValueStorage(store).setString("AGENT", later);
        ASSERT_TRUE(QCoro::waitFor(store->written()));
        EXPECT_TRUE(QCoro::waitFor(manager->createBackup(BackupType::automatic)));
    }
    EXPECT_EQ(listedNames(),
              (std::vector<QString>{"quorvel_prefs_backup_auto_2026-03-09_09-00-00.json", goodBackup}));
}

TEST_F(BackupTest, TriggersWithinTwoSecondsLeadToOneAutomaticBackup) {
    write(documentName, "{}");
    int jobs = 0;
    // Counts when a job starts, so a backup that started and failed would be noticed as well.
    BackupTrigger trigger(time, [&]() -> QCoro::Task<bool> {
        ++jobs;
        co_return co_await manager->createBackup(BackupType::automatic);
    });
    // Triggers fall at 0, 200, 400, 600 and 800 ms and the loop ends at 1000 ms. Each trigger
    // restarts the wait of two seconds, so the job is due at 2800 ms: 1799 ms more gives 2799 and
    // no job, one more millisecond starts it.
    for (int i = 0; i < 5; ++i) {
        trigger.triggerBackup();
        time.advance(200ms);
    }
    time.advance(1799ms);
    EXPECT_EQ(jobs, 0);
    time.advance(1ms);
    EXPECT_EQ(jobs, 1);
    EXPECT_EQ(listedNames().size(), 1u);
    time.advance(10s);
    EXPECT_EQ(jobs, 1);

    // While a restore is pending a trigger cancels the pending backup and starts none.
    trigger.triggerBackup();
    // Halfway through the wait, so a timer that was not cancelled would fire within the ten
    // seconds below.
    time.advance(1s);
    prefsRestorePending = true;
    trigger.triggerBackup();
    time.advance(10s);
    EXPECT_EQ(jobs, 1);
    // The job count alone would not show a timer left running without effect.
    EXPECT_EQ(time.activeTimerCount(), 0);
}

TEST_F(BackupTest, ATimerFiringWhileABackupRunsSkipsIt) {
    int started = 0;
    BackupTrigger trigger(time, [&]() -> QCoro::Task<bool> {
        ++started;
        // Keeps the job busy from 2 s to 7 s. The second trigger comes at 2 s and its timer fires
        // at 4 s, inside that span.
        co_await time.sleep(5s);
        co_return true;
    });
    trigger.triggerBackup();
    time.advance(2s);
    EXPECT_TRUE(trigger.isInProgress());
    trigger.triggerBackup();
    time.advance(2s); // fires while the first runs
    EXPECT_EQ(started, 1);
    time.advance(10s);
    EXPECT_FALSE(trigger.isInProgress());
    EXPECT_EQ(started, 1) << "no retry after a skipped backup";

    // A failing job still clears the flag.
    BackupTrigger failing(time, []() -> QCoro::Task<bool> {
        throw std::runtime_error("disk gone");
        // Not reached, but a co_return makes the lambda a coroutine, so the exception is stored in
        // the task instead of leaving the call directly.
        co_return true;
    });
    failing.triggerBackup();
    time.advance(2s);
    EXPECT_FALSE(failing.isInProgress());
}

} // namespace
} // namespace quorvel
