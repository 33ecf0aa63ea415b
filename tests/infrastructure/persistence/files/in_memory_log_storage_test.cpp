/*
 * Drives a log buffer that also writes its file-bound lines to one text file per day, using a
 * temporary folder and a clock set by hand. Lines enter through addLog, wait in a queue and reach
 * the disk when the event loop runs or flushToFile is called; the tests then compare buffer, files
 * and return values. A forwarding printer brings the storage's own log messages back into its
 * buffer, which is how warnings and export messages become visible. The clock must be set before
 * lines are added, because the day chooses the file.
 */
#include "infrastructure/persistence/files/in_memory_log_storage.h"
#include "infrastructure/persistence/files/log_storage.h"

#include "core/platform/log.h"

#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"
#include "tests/support/virtual_time.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Builds the instant from local time, as file names carry the local day. Milliseconds times 1000
// give the microseconds the clock takes.
std::int64_t localMicros(int year, int month, int day, int hour = 12) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
}

// Sends the facade's lines to the storage under test, as the printer does (warnings file-bound too).
struct ForwardingPrinter : LogPrinter {
    // Not owned: the printer must be taken off the logger, or pointed elsewhere, before the
    // storage goes and another line is logged.
    InMemoryLogStorage* storage;
    explicit ForwardingPrinter(InMemoryLogStorage* s) : storage(s) {}
    void print(const LogRecord& record) override { storage->addLog(record.message, true); }
};

class InMemoryLogStorageTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        // The clock is set before the storage exists, so no storage ever sees another day first.
        time.setNow(localMicros(2026, 3, 7));
        storage = makeStorage();
        printer = std::make_shared<ForwardingPrinter>(storage.get());
        Logger::instance().addPrinter(printer);
    }
    void TearDown() override {
        // The logger is shared by the whole process and its printer points at this test's storage,
        // so a printer left behind would reach into a destroyed object.
        Logger::instance().clearPrinters();
        // Gives back the write right that the read-only test takes away; without it the files in
        // the folder could not be removed.
        QFile::setPermissions(logs(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::unique_ptr<InMemoryLogStorage> makeStorage() {
        // Folder and retention are passed as functions that read the fixture when called. Calling
        // this again on the same folder plays a restart of the program.
        return std::make_unique<InMemoryLogStorage>(
            time, [this] { return tempPath(); }, [this] { return retention; });
    }
    QString logs() const { return tempPath() + "/Logs"; }
    QString logFile(const QString& name) const { return logs() + "/" + name; }

    std::int64_t lineCount(const QString& name) const {
        QFile file(logFile(name));
        // -1 tells a file that cannot be opened from an empty one, which gives 0.
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
    }
    void writeLines(const QString& name, int count) const {
        // Makes the folder itself, since these files are put in place before a storage has written
        // anything.
        QDir().mkpath(logs());
        QFile file(logFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < count; ++i)
            file.write("old line\n");
    }
    // Takes a full path and creates no folder, which lets a plain file stand where the folder Logs
    // should be.
    static void writeLinesAt(const QString& path, int count) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < count; ++i)
            file.write("old line\n");
    }
    // Every line is bound for the file; without a target they go to the fixture's own storage.
    void addFileLines(int count, InMemoryLogStorage* target = nullptr) {
        for (int i = 0; i < count; ++i)
            (target ? target : storage.get())->addLog("line " + std::to_string(i), true);
    }

    // The order of the members matters: the time zone is in force before any instant is computed,
    // and the storage, which uses the clock, is destroyed before it.
    test::ScopedTimeZone zone{"Europe/Paris"};
    test::VirtualTime time;
    std::int64_t retention = 30;
    std::unique_ptr<InMemoryLogStorage> storage;
    std::shared_ptr<ForwardingPrinter> printer;
};

TEST_F(InMemoryLogStorageTest, TheBufferKeepsTheLastTenThousandLines) {
    for (int i = 1; i <= 10001; ++i)
        storage->addLog("line " + std::to_string(i), false);
    const auto lines = storage->getAllLogs();
    ASSERT_EQ(lines.size(), 10000u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 10001");
    // A flush with nothing to write counts as a success.
    EXPECT_TRUE(storage->flushToFile());
    EXPECT_FALSE(QDir(logs()).exists()) << "lines not bound for the file create nothing";

    storage->clearLogs();
    EXPECT_FALSE(storage->isNotEmpty());
}

TEST_F(InMemoryLogStorageTest, LinesAreWrittenLaterOnTheEventLoopInTheirOrder) {
    storage->addLog("first", true);
    storage->addLog("second", true);
    EXPECT_FALSE(QFile::exists(logFile("quorvel_logs_20260307.txt")));
    // Runs the write that addLog left on the event loop; no explicit flush is needed for lines to
    // reach the disk.
    QCoreApplication::sendPostedEvents();
    QFile file(logFile("quorvel_logs_20260307.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "first\nsecond\n");

    storage->clearLogs();
    EXPECT_EQ(lineCount("quorvel_logs_20260307.txt"), 2) << "clearing the buffer leaves the file";
}

TEST_F(InMemoryLogStorageTest, ADayContinuesInNumberedFilesOfTenThousandLines) {
    // 25000 lines in one flush fill two files of 10000 and leave 5000 for the third, so the change
    // of file happens in the middle of a batch.
    addFileLines(25000);
    EXPECT_TRUE(storage->flushToFile());
    EXPECT_EQ(lineCount("quorvel_logs_20260307.txt"), 10000);
    EXPECT_EQ(lineCount("quorvel_logs_20260307_1.txt"), 10000);
    EXPECT_EQ(lineCount("quorvel_logs_20260307_2.txt"), 5000);

    // After midnight the next line opens the new day's first file.
    time.setNow(localMicros(2026, 3, 8, 0) + 1000);
    addFileLines(1);
    EXPECT_TRUE(storage->flushToFile());
    EXPECT_EQ(lineCount("quorvel_logs_20260308.txt"), 1);
    EXPECT_EQ(lineCount("quorvel_logs_20260307_2.txt"), 5000);
}

TEST_F(InMemoryLogStorageTest, AStartGoesOnInTheDaysHighestFileAndNeverFillsAFilePastItsLimit) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, int>> existing;
        QString expectedFile;
        std::int64_t expectedCount; // after 10 more lines
    };
    // The storage goes on in the file with the highest number, or opens the next one if that is
    // full. With the first file and _2 both full, the next is _3; the free number 1 is not used.
    // Names with an export part, or of another day, do not count.
    const std::vector<Case> cases = {
        {"first file with 400 lines", {{"quorvel_logs_20260307.txt", 400}}, "quorvel_logs_20260307.txt", 410},
        {"first file full", {{"quorvel_logs_20260307.txt", 10000}}, "quorvel_logs_20260307_1.txt", 10},
        {"first file full, 1 and 2 exist",
         {{"quorvel_logs_20260307.txt", 10000},
          {"quorvel_logs_20260307_1.txt", 10000},
          {"quorvel_logs_20260307_2.txt", 30}},
         "quorvel_logs_20260307_2.txt",
         40},
        {"highest file full",
         {{"quorvel_logs_20260307.txt", 10000}, {"quorvel_logs_20260307_2.txt", 10000}},
         "quorvel_logs_20260307_3.txt",
         10},
        {"exports and other days are not continuations",
         {{"quorvel_logs_20260307_export_101010000.txt", 3}, {"quorvel_logs_20260306_4.txt", 5}},
         "quorvel_logs_20260307.txt",
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logs()).removeRecursively();
        for (const auto& [name, count] : c.existing)
            writeLines(name, count);
        // A new storage knows nothing of the lines already there, so it has to learn file and line
        // count from the folder.
        auto restarted = makeStorage();
        addFileLines(10, restarted.get());
        EXPECT_TRUE(restarted->flushToFile());
        EXPECT_EQ(restarted->currentLogFile(), logFile(c.expectedFile));
        EXPECT_EQ(lineCount(c.expectedFile), c.expectedCount);
        // The files that were not chosen must keep their exact line counts.
        for (const auto& [name, count] : c.existing) {
            if (name != c.expectedFile) {
                EXPECT_EQ(lineCount(name), count) << name.toStdString();
            }
        }
    }

    // 400 lines at start: the file takes 9600 more, then the day rotates.
    QDir(logs()).removeRecursively();
    writeLines("quorvel_logs_20260307.txt", 400);
    auto restarted = makeStorage();
    // 400 + 9601 = 10001, one line beyond the limit, and that line alone goes to the next file.
    addFileLines(9601, restarted.get());
    EXPECT_TRUE(restarted->flushToFile());
    EXPECT_EQ(lineCount("quorvel_logs_20260307.txt"), 10000);
    EXPECT_EQ(lineCount("quorvel_logs_20260307_1.txt"), 1);
}

TEST_F(InMemoryLogStorageTest, OldFilesAreDeletedAfterTheRetentionPeriod) {
    retention = 30;
    // The clock stands at 7 March 2026 and February has 28 days, so 30 days back is 5 February. A
    // file of that day is still kept; only older ones go. Names that do not carry a full date in
    // the expected form are left alone.
    const std::vector<std::pair<QString, bool>> files = {
        {"quorvel_logs_20260204.txt", false},   // 31 days before
        {"quorvel_logs_20260204_3.txt", false}, // its continuation
        {"quorvel_logs_20260204_export_080000000.txt", false},
        {"quorvel_logs_20260205.txt", true}, // 30 days before
        {"quorvel_logs_20260401.txt", true}, // in the future
        {"notes.txt", true},
        {"quorvel_logs_2026.txt", true},
    };
    for (const auto& [name, kept] : files)
        writeLines(name, 1);
    // The old files were put there after the storage was made, so it is writing this line that
    // brings about the deletion.
    addFileLines(1);
    EXPECT_TRUE(storage->flushToFile());
    for (const auto& [name, kept] : files)
        EXPECT_EQ(QFile::exists(logFile(name)), kept) << name.toStdString();
}

TEST_F(InMemoryLogStorageTest, ExportWritesTheBufferToItsOwnFileAndLeavesTheDaysFile) {
    addFileLines(3);
    EXPECT_TRUE(storage->flushToFile());
    // 123'000 microseconds are 123 milliseconds, which gives the time part 090000123 in the
    // export's name.
    time.setNow(localMicros(2026, 3, 7, 9) + 123'000);
    storage->addLog("only in memory", false);

    // The export logs its folder and its target before it writes, and the printer puts both
    // messages into the buffer. They therefore end the exported text, after the line held only in
    // memory.
    const auto path = QCoro::waitFor(LogStorageManager(*storage).exportLogs());
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, logFile("quorvel_logs_20260307_export_090000123.txt"));
    QFile exported(*path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray content = exported.readAll();
    EXPECT_TRUE(content.startsWith(
        "line 0\nline 1\nline 2\nonly in memory\nUsing application documents directory: "));
    EXPECT_TRUE(content.endsWith("Exporting to file: " + path->toUtf8())) << "no newline after the last line";
    EXPECT_EQ(lineCount("quorvel_logs_20260307.txt"), 3) << "the day's file keeps its lines";

    // The next line still goes to the day's file, not to the export.
    addFileLines(1);
    storage->flushToFile();
    EXPECT_EQ(storage->currentLogFile(), logFile("quorvel_logs_20260307.txt"));
}

TEST_F(InMemoryLogStorageTest, ExportsInTheSameMillisecondNeverReplaceAFile) {
    // The clock does not move between the two exports, so both would have the same name; the
    // second gets -2 instead of overwriting the first.
    time.setNow(localMicros(2026, 3, 7, 9) + 123'000);
    storage->addLog("first", false);
    const auto first = QCoro::waitFor(storage->exportLogs());
    storage->addLog("second", false);
    const auto second = QCoro::waitFor(storage->exportLogs());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(*second, logFile("quorvel_logs_20260307_export_090000123-2.txt"));
    QFile firstFile(*first);
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(firstFile.readAll().contains("second")) << "the first export kept its content";
}

TEST_F(InMemoryLogStorageTest, ExportingAnEmptyBufferStillWritesTheFile) {
    Logger::instance().clearPrinters(); // the export's own lines stay out of this buffer
    const auto path = QCoro::waitFor(storage->exportLogs());
    ASSERT_TRUE(path);
    EXPECT_TRUE(QFile::exists(*path));
    EXPECT_EQ(QFileInfo(*path).size(), 0);
}

TEST_F(InMemoryLogStorageTest, AFileThatCannotBeWrittenGivesFalseAndAWarningWithoutFeedingItself) {
    // A folder in the way of the day's file fails every append, whatever the rights of the test.
    storage->addLog("written", true);
    ASSERT_TRUE(storage->flushToFile());
    QFile::remove(logFile("quorvel_logs_20260307.txt"));
    QDir().mkpath(logFile("quorvel_logs_20260307.txt"));
    storage->addLog("kept in memory", true);
    EXPECT_FALSE(storage->flushToFile());
    const auto lines = storage->getAllLogs();
    // The written line, the line that failed and the warning. A failed write takes nothing out of
    // the buffer.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "kept in memory");
    EXPECT_EQ(lines[2].rfind("Failed to write log to file: ", 0), 0u);
    // The folder is still in the way, so true can only mean that nothing was waiting: neither the
    // warning nor the failed line is tried again.
    EXPECT_TRUE(storage->flushToFile()) << "the warning itself was not queued for the file";

    // A file in the way of the folder Logs: the day cannot be initialised, and the export fails.
    QDir(logs()).removeRecursively();
    writeLinesAt(logs(), 1);
    // The fixture's storage has already set up its day; a new one has to do so again and meets the
    // obstacle there.
    auto fresh = makeStorage();
    // The warning is looked for in the new storage's buffer, so the printer must lead there.
    printer->storage = fresh.get();
    fresh->addLog("again", true);
    EXPECT_FALSE(fresh->flushToFile());
    EXPECT_EQ(fresh->getAllLogs().back().rfind("Failed to initialize log file: ", 0), 0u);
    EXPECT_TRUE(fresh->flushToFile());
    // The export reports its failure as an empty result, not as an exception.
    EXPECT_FALSE(QCoro::waitFor(fresh->exportLogs()));
}

TEST_F(InMemoryLogStorageTest, AReadOnlyLogsFolderGivesFalseAndAWarning) {
    QDir().mkpath(logs());
    // Reading and entering the folder stay allowed, so the failure comes from creating the day's
    // file in it.
    ASSERT_TRUE(QFile::setPermissions(logs(), QFile::ReadOwner | QFile::ExeOwner));
    // Some accounts, such as root, may write in spite of the folder's permissions; the probe finds
    // that out before anything is expected to fail.
    if (QFile(logFile("probe")).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "these rights ignore folder permissions; the test above covers the failure";

    storage->addLog("kept in memory", true);
    EXPECT_FALSE(storage->flushToFile());
    EXPECT_EQ(storage->getAllLogs().back().rfind("Failed to write log to file: ", 0), 0u);
    EXPECT_TRUE(storage->flushToFile());
}

} // namespace
} // namespace quorvel
