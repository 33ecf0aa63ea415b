#pragma once

#include "core/platform/log.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quorvel::test {

// Keeps every log record while it is attached, to check what reaches the log.
class CapturingLogPrinter final : public LogPrinter {
public:
    // Any thread may log (a database's worker, say): one record is kept at a time.
    void print(const LogRecord& record) override {
        const std::lock_guard lock(_adding);
        records.push_back(record);
    }
    std::vector<LogRecord> records; // read once the work that logs is over

private:
    std::mutex _adding;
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
