/*
 * Checks how CustomPrinter formats a log event, buffers it and decides whether it also goes to the
 * log file and to crash reporting. The fixture joins a real InMemoryLogStorage in a temporary
 * folder to fake settings and a recording crash client, with a fixed time zone so that lines can
 * be compared byte for byte. Most tests call print directly and read the buffer; one goes through
 * the process-wide Logger. File content is seen only after a flush, which fileLines does before
 * reading.
 */
#include "infrastructure/logging/custom_printer.h"

#include "infrastructure/persistence/files/in_memory_log_storage.h"

#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"
#include "tests/support/virtual_time.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Plain fields that a test can change after the printer is built. Against ranks 0 to 3, the
// defaults let all four ranks into the file and only errors through to crash reporting.
struct FakeLogSettings : LogSettingsInterface {
    bool fileEnable = true;
    std::int64_t fileLevel = 0;
    bool sentryEnable = true;
    std::int64_t sentryLevel = 3;
    bool getLogFileEnable() const override { return fileEnable; }
    std::int64_t getLogFileLevel() const override { return fileLevel; }
    bool getLogSentryEnable() const override { return sentryEnable; }
    std::int64_t getLogSentryLevel() const override { return sentryLevel; }
    std::int64_t getLogFileRetentionDays() const override { return 30; }
};

// Flattens both kinds of call into one list of strings, so a single comparison checks kind,
// content and order.
struct RecordingCrashReporter : CrashReportingClient {
    std::vector<std::string> events;
    void captureMessage(const std::string& message, const std::string& level) override {
        events.push_back("message " + level + " " + message);
    }
    void captureException(const std::string& error, const std::string& stackTrace,
                          const std::map<std::string, std::string>& hint) override {
        // The at calls throw if the hint lacks either key, so an incomplete hint cannot pass
        // unnoticed.
        events.push_back("exception " + error + " | " + stackTrace + " | " + hint.at("message") + " | " +
                         hint.at("logLevel"));
    }
};

// Reads the fields in the process's current time zone, so it must be called while the fixture's
// zone is in force. The factor 1000 turns milliseconds into microseconds: 42 ms adds 42000.
std::int64_t localMicros(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), Qt::LocalTime)
               .toMSecsSinceEpoch() *
           1000;
}

class CustomPrinterTest : public test::TempDirTest {
protected:
    // Also called by hand from the settings test, to get an empty buffer and a new printer. The
    // settings and the crash recorder are not rebuilt here and keep their state.
    void SetUp() override {
        test::TempDirTest::SetUp();
        storage = std::make_unique<InMemoryLogStorage>(
            time, [this] { return tempPath(); }, [] { return 30; });
        // The lambda hands over the fixture's settings object, so changed fields take effect on
        // later prints without building another printer.
        printer = std::make_shared<CustomPrinter>(*storage, [this] { return settings; });
        printer->setCrashReportingClient(crashReports);
    }
    // Logger outlives the test: a printer left registered would receive lines meant for later
    // tests, and a changed stack trace level would alter their output.
    void TearDown() override {
        Logger::instance().clearPrinters();
        Logger::instance().setStackTraceLevel(LogLevel::off);
    }

    // What the day's file holds once the queued lines are written.
    std::vector<std::string> fileLines() {
        storage->flushToFile();
        std::vector<std::string> lines;
        // With no log file there is nothing to read, which is the result expected when file
        // logging is off.
        if (!storage->currentLogFile())
            return lines;
        QFile file(*storage->currentLogFile());
        // Splits on line breaks and drops empty pieces, such as the one after a final newline. An
        // entry with a multi-line trace would come back as several lines.
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    lines.push_back(line.toStdString());
        return lines;
    }

    // Declared first, so the zone is set before the other members are built and restored after
    // they are destroyed.
    test::ScopedTimeZone zone{"Europe/Paris"};
    test::VirtualTime time;
    std::shared_ptr<FakeLogSettings> settings = std::make_shared<FakeLogSettings>();
    std::shared_ptr<RecordingCrashReporter> crashReports = std::make_shared<RecordingCrashReporter>();
    std::unique_ptr<InMemoryLogStorage> storage;
    // Declared after storage and so destroyed before it, as the printer writes into that object.
    std::shared_ptr<CustomPrinter> printer;
};

TEST_F(CustomPrinterTest, TheExampleLineByteForByte) {
    // The message carries its own " - ", which must come through untouched, and the single-digit
    // date and time parts must be padded with zeros.
    printer->print({LogLevel::info, "ScanReaderManager - Init Barcode Reader : Not supported platform", "",
                    "", localMicros(2026, 3, 7, 8, 5, 9, 42)});
    ASSERT_EQ(storage->getAllLogs().size(), 1u);
    EXPECT_EQ(storage->getAllLogs()[0],
              "[2026-03-07 08:05:09.042] \xF0\x9F\x92\xA1 [INFO] - ScanReaderManager - "
              "Init Barcode Reader : Not supported platform");
}

TEST_F(CustomPrinterTest, EachLevelHasItsTagRankAndCrashReportLevel) {
    struct Case {
        LogLevel level;
        std::string tag;
        int rank;
        std::string crashLevel;
    };
    // The value 42 matches none of the named levels and must fall back like off does: same tag,
    // rank 0, reported as debug. The tags include their trailing space.
    const std::vector<Case> cases = {
        {LogLevel::all, "\xF0\x9F\x97\xA8 [ALL] ", 0, "debug"},
        {LogLevel::debug, "\xF0\x9F\x90\x9B [DEBUG] ", 0, "debug"},
        {LogLevel::info, "\xF0\x9F\x92\xA1 [INFO] ", 1, "info"},
        {LogLevel::warning, "\xE2\x9A\xA0\xEF\xB8\x8F [WARNING] ", 2, "warning"},
        {LogLevel::error, "\xE2\x9B\x94 [ERROR] ", 3, "error"},
        {LogLevel::off, "\xE2\x9D\x93 [UNKNOW] ", 0, "debug"},
        {static_cast<LogLevel>(42), "\xE2\x9D\x93 [UNKNOW] ", 0, "debug"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        EXPECT_EQ(CustomPrinter::getLevelEmoji(c.level), c.tag);
        EXPECT_EQ(CustomPrinter::levelRank(c.level), c.rank);
        EXPECT_EQ(CustomPrinter::crashReportLevel(c.level), c.crashLevel);
    }
    // An unknown level, forwarded without an error, goes as a debug message.
    settings->sentryLevel = 0;
    // Rank 0 meets the threshold of 0 just set; under the default of 3 this event would not be
    // forwarded.
    printer->print({static_cast<LogLevel>(42), "odd", "", "", localMicros(2026, 3, 7, 23, 59, 59, 999)});
    EXPECT_EQ(storage->getAllLogs().back(), "[2026-03-07 23:59:59.999] \xE2\x9D\x93 [UNKNOW] - odd");
    // The crash client gets the bare message, without the time and tag of the buffered line.
    EXPECT_EQ(crashReports->events, std::vector<std::string>{"message debug odd"});
}

TEST_F(CustomPrinterTest, TheSettingsDecideWhichLinesGoToTheFileAndToCrashReporting) {
    struct Case {
        const char* name;
        bool fileEnable;
        std::int64_t fileLevel;
        bool sentryEnable;
        std::int64_t sentryLevel;
        std::vector<std::string> inFile; // messages
        std::vector<std::string> crashEvents;
    };
    // A line passes when its rank is at least the threshold: 2 lets w (2) and e (3) through, while
    // 4 is above the highest rank and keeps the file empty. The enable flag wins over the
    // threshold, so crash reports switched off send nothing even at 0.
    const std::vector<Case> cases = {
        {"defaults", true, 0, true, 3, {"d", "i", "w", "e"}, {"exception boom | trace | e | Error"}},
        {"file off", false, 0, true, 3, {}, {"exception boom | trace | e | Error"}},
        {"file from warnings", true, 2, true, 3, {"w", "e"}, {"exception boom | trace | e | Error"}},
        {"crash reports from warnings",
         true,
         4,
         true,
         2,
         {},
         {"message warning w", "exception boom | trace | e | Error"}},
        {"crash reports off", true, 0, false, 0, {"d", "i", "w", "e"}, {}},
        {"thresholds below zero take all",
         true,
         -1,
         true,
         -5,
         {"d", "i", "w", "e"},
         {"message debug d", "message info i", "message warning w", "exception boom | trace | e | Error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's log files, whose lines would otherwise be read again by
        // fileLines.
        QDir(tempPath() + "/Logs").removeRecursively();
        // The fresh storage starts empty, which the count of 4 below depends on.
        SetUp();
        *settings = FakeLogSettings{};
        settings->fileEnable = c.fileEnable;
        settings->fileLevel = c.fileLevel;
        settings->sentryEnable = c.sentryEnable;
        settings->sentryLevel = c.sentryLevel;
        const std::int64_t now = time.nowMicros();
        // One event for each rank from 0 to 3. Only the last carries an error and a trace, so it
        // is reported as an exception and the others, when forwarded, as messages.
        printer->print({LogLevel::debug, "d", "", "", now});
        printer->print({LogLevel::info, "i", "", "", now});
        printer->print({LogLevel::warning, "w", "", "", now});
        printer->print({LogLevel::error, "e", "boom", "trace", now});

        EXPECT_EQ(storage->getAllLogs().size(), 4u) << "every line enters the buffer";
        std::vector<std::string> inFile;
        // Reduces a line to its one-letter message. The hyphens in the date are followed by
        // digits, so the first "- " is the one before the message, even when "boom- trace" follows
        // later.
        for (const auto& line : fileLines())
            inFile.push_back(line.substr(line.find("- ") + 2, 1));
        EXPECT_EQ(inFile, c.inFile);
        EXPECT_EQ(crashReports->events, c.crashEvents);
        // The recorder is shared by all cases, so its events must not carry over.
        crashReports->events.clear();
    }
}

TEST_F(CustomPrinterTest, ErrorsAndStackTracesEndTheLineInParentheses) {
    const std::int64_t at = localMicros(2026, 3, 7, 8, 5, 9, 42);
    // When just one of error and trace is given, the other is written as null; when both are
    // empty, as in the next event, the parentheses are left out.
    printer->print({LogLevel::warning, "retry", "Timeout", "", at});
    printer->print({LogLevel::info, "plain", "", "", at});
    printer->print({LogLevel::debug, "only a trace", "", "#0 main\n#1 start", at});
    const auto lines = storage->getAllLogs();
    EXPECT_EQ(lines[0],
              "[2026-03-07 08:05:09.042] \xE2\x9A\xA0\xEF\xB8\x8F [WARNING] - retry (Timeout- null)");
    EXPECT_EQ(lines[1], "[2026-03-07 08:05:09.042] \xF0\x9F\x92\xA1 [INFO] - plain");
    EXPECT_EQ(lines[2],
              "[2026-03-07 08:05:09.042] \xF0\x9F\x90\x9B [DEBUG] - only a trace (null- #0 main\n#1 start)")
        << "a trace over several lines stays one entry";

    // Through the facade set up like the start-up does, a bare error gets a generated error and the call's
    // stack.
    Logger::instance().setStackTraceLevel(LogLevel::error);
    // From here events reach the printer through Logger; TearDown unregisters it.
    Logger::instance().addPrinter(printer);
    log::e("upload failed");
    const std::string line = storage->getAllLogs().back();
    // The stack differs from build to build, so only the fixed parts of the line are checked.
    EXPECT_NE(line.find("\xE2\x9B\x94 [ERROR] - upload failed (autogenerated stack trace for "),
              std::string::npos);
    // The generated error ends with the logged message and is joined to the first stack frame by
    // "- ".
    EXPECT_NE(line.find(" upload failed- #0 "), std::string::npos) << line;
    EXPECT_EQ(line.back(), ')');
    // The three earlier events rank 2, 1 and 0, below the default threshold of 3, so the error is
    // the only one reported. The ASSERT also guards the index below.
    ASSERT_EQ(crashReports->events.size(), 1u);
    // Searching backwards from position 0 makes this a starts-with test. The event is an exception
    // although the caller passed no error, because one was generated.
    EXPECT_EQ(crashReports->events[0].rfind("exception autogenerated stack trace for ", 0), 0u);
}

TEST_F(CustomPrinterTest, WithoutACrashReportingClientNothingIsSent) {
    // Detaches the recorder from the printer, while the fixture still holds it to show that it
    // received nothing.
    printer->setCrashReportingClient(nullptr);
    // With a client attached, the default settings would report this event as an exception.
    printer->print({LogLevel::error, "e", "boom", "trace", time.nowMicros()});
    // Buffering does not depend on having a crash client.
    EXPECT_EQ(storage->getAllLogs().size(), 1u);
    EXPECT_TRUE(crashReports->events.empty());
}

} // namespace
} // namespace quorvel
