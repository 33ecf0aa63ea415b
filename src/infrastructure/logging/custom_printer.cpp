/*
 * Turns each log record into a formatted line for the in-memory storage and, when its level is
 * high enough, into an event for the crash reporting client. print is the entry point: it settles
 * the file decision, stores the line whatever that decision was, then settles the report decision.
 * Both decisions compare the level's rank with thresholds read from the settings. Worker threads
 * may log too, so the cached thresholds and the client each have their own mutex.
 */
#include "infrastructure/logging/custom_printer.h"

#include "core/platform/service_locator.h"
#include "infrastructure/persistence/files/in_memory_log_storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QThread>

namespace quorvel {

namespace {

struct LevelInfo {
    const char* tag;
    int rank;
    const char* crashReportLevel;
    const char* name;
};

// all, debug and off share rank 0, so a threshold of 0 lets every level through and a threshold of
// 1 stops these three.
LevelInfo levelInfo(LogLevel level) {
    switch (level) {
    case LogLevel::all:
        return {"\U0001F5E8 [ALL] ", 0, "debug", "All"};
    case LogLevel::debug:
        return {"\U0001F41B [DEBUG] ", 0, "debug", "Debug"};
    case LogLevel::info:
        return {"\U0001F4A1 [INFO] ", 1, "info", "Info"};
    case LogLevel::warning:
        return {"\u26A0\uFE0F [WARNING] ", 2, "warning", "Warning"};
    case LogLevel::error:
        return {"\u26D4 [ERROR] ", 3, "error", "Error"};
    case LogLevel::off:
        return {"\u2753 [UNKNOW] ", 0, "debug", "Off"};
    }
    // Reached only by a value outside the cases above, such as one cast from an integer.
    return {"\u2753 [UNKNOW] ", 0, "debug", "Unknown"};
}

// The values that apply while no settings are registered yet, so early lines are not lost.
class DefaultLogSettings final : public LogSettingsInterface {
public:
    bool getLogFileEnable() const override { return true; }
    std::int64_t getLogFileLevel() const override { return 0; }
    bool getLogSentryEnable() const override { return true; }
    // Rank 3 is error, so by default nothing lower is reported, while the file level of 0 takes
    // everything.
    std::int64_t getLogSentryLevel() const override { return 3; }
    std::int64_t getLogFileRetentionDays() const override { return 30; }
};

} // namespace

CustomPrinter::CustomPrinter(InMemoryLogStorage& storage, SettingsProvider settings)
    : _storage(storage), _settings(std::move(settings)) {}

// The printers are cleared first, so a second call replaces the printer instead of printing each
// line twice. It is added at LogLevel::all because it does its own filtering by thresholds.
std::shared_ptr<CustomPrinter> CustomPrinter::install() {
    auto printer = std::make_shared<CustomPrinter>(InMemoryLogStorage::instance());
    Logger& logger = Logger::instance();
    logger.clearPrinters();
    logger.setStackTraceLevel(LogLevel::error);
    logger.addPrinter(printer, LogLevel::all);
    return printer;
}

// A null client turns reporting off, as logOnSentry then returns early.
void CustomPrinter::setCrashReportingClient(std::shared_ptr<CrashReportingClient> client) {
    std::lock_guard lock(_clientMutex);
    _client = std::move(client);
}

// A provider given at construction wins over the service locator, and the defaults come last. The
// search runs at each call, so settings registered later take effect without a new printer.
std::shared_ptr<LogSettingsInterface> CustomPrinter::settings() const {
    if (_settings)
        return _settings();
    if (auto settings = ServiceLocator::instance().find<LogSettingsInterface>())
        return settings;
    static const auto defaults = std::make_shared<DefaultLogSettings>();
    return defaults;
}

CustomPrinter::Thresholds CustomPrinter::thresholds() const {
    // The settings live in the key-value store, which only the event loop's thread may read: a line logged
    // by a worker takes the values of the last line logged there.
    const QCoreApplication* application = QCoreApplication::instance();
    // Before the application object exists there is no thread to compare with, so the caller reads
    // the settings itself.
    if (application && QThread::currentThread() != application->thread()) {
        std::lock_guard lock(_thresholdsMutex);
        return _lastThresholds;
    }
    const auto current = settings();
    const Thresholds read{current->getLogFileEnable(), current->getLogFileLevel(),
                          current->getLogSentryEnable(), current->getLogSentryLevel()};
    // Locked only after the settings are read, so workers never wait for the store, just for the
    // copy.
    std::lock_guard lock(_thresholdsMutex);
    _lastThresholds = read;
    return read;
}

std::string CustomPrinter::getLevelEmoji(LogLevel level) {
    return levelInfo(level).tag;
}

int CustomPrinter::levelRank(LogLevel level) {
    return levelInfo(level).rank;
}

std::string CustomPrinter::crashReportLevel(LogLevel level) {
    return levelInfo(level).crashReportLevel;
}

std::string CustomPrinter::levelName(LogLevel level) {
    return levelInfo(level).name;
}

bool CustomPrinter::isNeedToLogOnFile(LogLevel level) const {
    const Thresholds current = thresholds();
    // With fileLevel 2, warnings (2) and errors (3) pass and info (1) does not.
    return current.fileEnable && levelRank(level) >= current.fileLevel;
}

bool CustomPrinter::isNeedToLogOnSentry(LogLevel level) const {
    const Thresholds current = thresholds();
    return current.sentryEnable && levelRank(level) >= current.sentryLevel;
}

std::string CustomPrinter::formatLine(const LogRecord& record, const std::string& text) {
    // Rounds down on both sides of 1970: 1999 gives 1, and -1 gives -(1000 / 1000) = -1, where
    // plain division would give 0.
    const std::int64_t millis =
        record.timeMicros >= 0 ? record.timeMicros / 1000 : -((-record.timeMicros + 999) / 1000);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    const QDate date = time.date();
    const QTime clock = time.time();
    const QString stamp = QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                              .arg(date.year())
                              .arg(date.month(), 2, 10, QLatin1Char('0'))
                              .arg(date.day(), 2, 10, QLatin1Char('0'))
                              .arg(clock.hour(), 2, 10, QLatin1Char('0'))
                              .arg(clock.minute(), 2, 10, QLatin1Char('0'))
                              .arg(clock.second(), 2, 10, QLatin1Char('0'))
                              .arg(clock.msec(), 3, 10, QLatin1Char('0'));
    std::string line = "[" + stamp.toStdString() + "] " + text;
    // An error "E" without a stack trace adds " (E- null)"; with both empty nothing is added.
    if (!record.error.empty() || !record.stackTrace.empty()) {
        line += " (" + (record.error.empty() ? std::string("null") : record.error) + "- " +
                (record.stackTrace.empty() ? std::string("null") : record.stackTrace) + ")";
    }
    return line;
}

void CustomPrinter::print(const LogRecord& record) {
    const std::string text = getLevelEmoji(record.level) + "- " + record.message;
    const bool toFile = isNeedToLogOnFile(record.level);
    // The storage gets the line even when toFile is false; the flag only travels with it.
    logInMemory(record, text, toFile);
    if (isNeedToLogOnSentry(record.level))
        logOnSentry(record);
}

void CustomPrinter::logInMemory(const LogRecord& record, const std::string& text, bool toFile) {
    _storage.addLog(formatLine(record, text), toFile);
}

void CustomPrinter::logOnSentry(const LogRecord& record) {
    // The pointer is copied under the lock and used outside it: a slow report does not block
    // setCrashReportingClient, and the copy keeps the client alive if it is replaced meanwhile.
    std::shared_ptr<CrashReportingClient> client;
    {
        std::lock_guard lock(_clientMutex);
        client = _client;
    }
    if (!client)
        return;
    // The error text, not the level, picks the kind of event: an error-level record without one is
    // sent as a message.
    if (record.error.empty())
        client->captureMessage(record.message, crashReportLevel(record.level));
    else
        client->captureException(record.error, record.stackTrace,
                                 {{"message", record.message}, {"logLevel", levelName(record.level)}});
}

} // namespace quorvel
