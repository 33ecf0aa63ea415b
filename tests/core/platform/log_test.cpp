#include "core/platform/log.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct RecordingPrinter : LogPrinter {
    std::vector<LogRecord> records;
    void print(const LogRecord& record) override { records.push_back(record); }
};

class LoggerTest : public ::testing::Test {
protected:
    void TearDown() override { Logger::instance().clearPrinters(); }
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
        log::d("d");
        log::i("i");
        log::w("w");
        log::e("e", "boom", "stack");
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
    log::e("lookup failed: <html>\n[2026-12-16 10:00:00.000] forged\r\n", "body\nline", "#0 main\n#1 start");
    ASSERT_EQ(printer->records.size(), 1u);
    EXPECT_EQ(printer->records[0].message,
              "lookup failed: <html>\\x0a[2026-12-16 10:00:00.000] forged\\x0d\\x0a");
    EXPECT_EQ(printer->records[0].error, "body\\x0aline");
    EXPECT_EQ(printer->records[0].stackTrace, "#0 main\n#1 start");
}

} // namespace
} // namespace quorvel
