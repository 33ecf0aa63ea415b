/*
 * Passes each log call, as one record with one timestamp, to the printers whose threshold it
 * reaches. The short functions in the log namespace only fix the level and forward to the shared
 * logger. The mutex guards the printer list, not the printing, so printers can be called from
 * several threads at once.
 */
#include "core/platform/log.h"

#include <algorithm>
#include <chrono>

namespace quorvel {

Logger& Logger::instance() {
    static Logger logger;
    return logger;
}

void Logger::addPrinter(std::shared_ptr<LogPrinter> printer, LogLevel threshold) {
    std::lock_guard lock(_mutex);
    _printers.push_back({std::move(printer), threshold});
}

void Logger::removePrinter(const std::shared_ptr<LogPrinter>& printer) {
    std::lock_guard lock(_mutex);
    // Compares the pointers, so a printer added twice with different thresholds loses both
    // entries.
    std::erase_if(_printers, [&](const Entry& entry) { return entry.printer == printer; });
}

void Logger::clearPrinters() {
    std::lock_guard lock(_mutex);
    _printers.clear();
}

void Logger::log(LogLevel level, std::string message, std::string error, std::string stackTrace) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    LogRecord record{level, std::move(message), std::move(error), std::move(stackTrace),
                     std::chrono::duration_cast<std::chrono::microseconds>(now).count()};
    // Copy the list so a printer may log or change the printers without deadlocking.
    std::vector<Entry> printers;
    {
        std::lock_guard lock(_mutex);
        // The copied entries share ownership: a printer removed meanwhile stays alive until this
        // call ends and may still get this record.
        printers = _printers;
    }
    for (const auto& entry : printers) {
        // A threshold of warning (3) takes error (4) and drops info (2). Off is tested apart,
        // since a record logged at level off (5) would otherwise reach it.
        if (entry.threshold != LogLevel::off && level >= entry.threshold)
            entry.printer->print(record);
    }
}

namespace log {
void d(std::string message, std::string error) {
    Logger::instance().log(LogLevel::debug, std::move(message), std::move(error));
}
void i(std::string message, std::string error) {
    Logger::instance().log(LogLevel::info, std::move(message), std::move(error));
}
void w(std::string message, std::string error) {
    Logger::instance().log(LogLevel::warning, std::move(message), std::move(error));
}
void e(std::string message, std::string error, std::string stackTrace) {
    Logger::instance().log(LogLevel::error, std::move(message), std::move(error), std::move(stackTrace));
}
} // namespace log

} // namespace quorvel
