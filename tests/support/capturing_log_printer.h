#pragma once

#include "core/platform/log.h"

#include <memory>
#include <vector>

namespace quorvel::test {

// Keeps every log record while it is attached, to check what reaches the log.
class CapturingLogPrinter final : public LogPrinter {
public:
    void print(const LogRecord& record) override { records.push_back(record); }
    std::vector<LogRecord> records;
};

// Attaches a capturing printer for the life of the scope.
class CapturedLog {
public:
    explicit CapturedLog(LogLevel threshold = LogLevel::all) {
        Logger::instance().addPrinter(_printer, threshold);
    }
    ~CapturedLog() { Logger::instance().removePrinter(_printer); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<LogRecord>& records() { return _printer->records; }

private:
    std::shared_ptr<CapturingLogPrinter> _printer = std::make_shared<CapturingLogPrinter>();
};

} // namespace quorvel::test
