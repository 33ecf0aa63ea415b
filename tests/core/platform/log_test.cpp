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

} // namespace
} // namespace quorvel
