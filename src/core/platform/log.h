#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvel {

enum class LogLevel { all = 0, debug = 1, info = 2, warning = 3, error = 4, off = 5 };

struct LogRecord {
    LogLevel level = LogLevel::info;
    std::string message;
    std::string error;           // empty when none
    std::string stackTrace;      // empty when none
    std::int64_t timeMicros = 0; // since the epoch, UTC
};

// Receives the records at or above the level it was added with.
class LogPrinter {
public:
    virtual ~LogPrinter() = default;
    virtual void print(const LogRecord& record) = 0;
};

// The one logging facade of the process. Printers are pluggable; the logger prints nothing itself.
class Logger {
public:
    static Logger& instance();

    void addPrinter(std::shared_ptr<LogPrinter> printer, LogLevel threshold = LogLevel::all);
    void removePrinter(const std::shared_ptr<LogPrinter>& printer);
    void clearPrinters();

    // Records at or above this level that carry no stack trace get the one of the log call, and, when they
    // carry no error either, a generated error text. Off by default.
    void setStackTraceLevel(LogLevel level);

    void log(LogLevel level, std::string message, std::string error = {}, std::string stackTrace = {});

    // The stack of the calling thread as text, one frame a line (empty where the platform gives none).
    static std::string currentStackTrace();

private:
    struct Entry {
        std::shared_ptr<LogPrinter> printer;
        LogLevel threshold;
    };
    std::mutex _mutex;
    std::vector<Entry> _printers;
    LogLevel _stackTraceLevel = LogLevel::off;
};

namespace log {
void d(std::string message, std::string error = {});
void i(std::string message, std::string error = {});
void w(std::string message, std::string error = {});
void e(std::string message, std::string error = {}, std::string stackTrace = {});
} // namespace log

} // namespace quorvel
