/*
 * Logs through the log functions and reads back what the process-wide Logger handed to its
 * printers: which levels pass, what is escaped and which stack trace is attached. Each test adds
 * its own recording printer to the shared logger, and the fixture clears the logger's printers and
 * trace level afterwards.
 */
#include "core/platform/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// Keeps a copy of each record, so a test can read it after the logging call has returned.
struct RecordingPrinter : LogPrinter {
    std::vector<LogRecord> records;
    void print(const LogRecord& record) override { records.push_back(record); }
};

class LoggerTest : public ::testing::Test {
protected:
    // The logger outlives each test: a printer or trace level left here would still be in force in
    // the next one.
    void TearDown() override {
        Logger::instance().clearPrinters();
        Logger::instance().setStackTraceLevel(LogLevel::off);
    }
};

TEST_F(LoggerTest, APrinterReceivesExactlyTheRecordsAtOrAboveItsLevel) {
    struct Case {
        LogLevel threshold;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {LogLevel::all, {"d", "i", "w", "e"}},
        {LogLevel::debug, {"d", "i", "w", "e"}},
        {LogLevel::info, {"i", "w", "e"}},
        {LogLevel::warning, {"w", "e"}},
        {LogLevel::error, {"e"}},
        {LogLevel::off, {}},
    };
    for (const auto& c : cases) {
        auto printer = std::make_shared<RecordingPrinter>();
        Logger::instance().addPrinter(printer, c.threshold);
        // Each message is the letter of its level, so the list of messages shows which levels
        // passed: the warning threshold leaves w and e.
        log::d("d");
        log::i("i");
        log::w("w");
        log::e("e", "boom", "stack");
        // Taken out before the next threshold adds its own printer, so each printer sees one round
        // of four messages.
        Logger::instance().removePrinter(printer);

        std::vector<std::string> messages;
        for (const auto& record : printer->records)
            messages.push_back(record.message);
        EXPECT_EQ(messages, c.expected) << "threshold " << int(c.threshold);
    }
}

TEST_F(LoggerTest, RecordsCarryTheirErrorAndStackTrace) {
    auto printer = std::make_shared<RecordingPrinter>();
    Logger::instance().addPrinter(printer);
    log::e("upload failed", "Timeout", "#0 main");
    ASSERT_EQ(printer->records.size(), 1u);
    EXPECT_EQ(printer->records[0].level, LogLevel::error);
    EXPECT_EQ(printer->records[0].error, "Timeout");
    EXPECT_EQ(printer->records[0].stackTrace, "#0 main");
    EXPECT_GT(printer->records[0].timeMicros, 0);
}

// Text from outside (a barcode, a server's answer, an event's name) never writes a line the program did not.
TEST_F(LoggerTest, ARecordIsOneLineWhateverItsMessageAndErrorCarry) {
    auto printer = std::make_shared<RecordingPrinter>();
    Logger::instance().addPrinter(printer);
    // The message ends in CR LF, and each of the two is escaped on its own. The stack trace keeps
    // its newline, as it has one line per frame.
    log::e("lookup failed: <html>\n[2026-12-16 10:00:00.000] forged\r\n", "body\nline", "#0 main\n#1 start");
    ASSERT_EQ(printer->records.size(), 1u);
    EXPECT_EQ(printer->records[0].message,
              "lookup failed: <html>\\x0a[2026-12-16 10:00:00.000] forged\\x0d\\x0a");
    EXPECT_EQ(printer->records[0].error, "body\\x0aline");
    EXPECT_EQ(printer->records[0].stackTrace, "#0 main\n#1 start");
}

// The frames' names are kept from one error to the next: the same place gives the same trace, every frame
// numbered in turn, and the first error's trace is not changed by the ones after it.
TEST_F(LoggerTest, ErrorsLoggedFromOnePlaceCarryTheSameNumberedTrace) {
    auto printer = std::make_shared<RecordingPrinter>();
    Logger::instance().addPrinter(printer);
    Logger::instance().setStackTraceLevel(LogLevel::error);
    // One call site in a loop, with no trace passed in: the logger supplies it, and the frames are
    // the same at each turn.
    for (int i = 0; i < 3; ++i) {
        log::e("upload failed");
    }
    ASSERT_EQ(printer->records.size(), 3u);
    // The reference points into the printer's vector, so nothing may be logged while it is in use.
    const std::string& first = printer->records[0].stackTrace;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(printer->records[1].stackTrace, first);
    EXPECT_EQ(printer->records[2].stackTrace, first);
    std::size_t line = 0;
    // Steps from line to line and compares the text before the first space with the running count:
    // #0, #1, #2. The newline that closes the last line brings start to first.size(), which ends
    // the loop.
    for (std::size_t start = 0; start < first.size(); start = first.find('\n', start) + 1) {
        EXPECT_EQ(first.substr(start, first.find(' ', start) - start), "#" + std::to_string(line));
        ++line;
    }
    EXPECT_GT(line, 2u);
}

} // namespace
} // namespace quorvel
