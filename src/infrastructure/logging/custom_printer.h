#pragma once

#include "core/application/persistence/log_settings_interface.h"
#include "core/platform/log.h"
#include "infrastructure/logging/crash_reporting_client.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quorvel {

class InMemoryLogStorage;

// The one printer of the logging facade: formats each record into one line, hands it to the in-memory log
// buffer (and, by the settings, to the day's file) and forwards it to crash reporting by the settings.
class CustomPrinter final : public LogPrinter {
public:
    using SettingsProvider = std::function<std::shared_ptr<LogSettingsInterface>()>;

    // Without a provider the settings are looked up in the service locator at every record (the settings
    // manager is registered there as LogSettingsInterface).
    explicit CustomPrinter(InMemoryLogStorage& storage, SettingsProvider settings = {});

    // Makes the facade print through a new CustomPrinter on the process-wide log buffer: every level, with
    // the stack trace of the log call on error records.
    static std::shared_ptr<CustomPrinter> install();

    void print(const LogRecord& record) override;

    // None (the default) keeps crash reporting off.
    void setCrashReportingClient(std::shared_ptr<CrashReportingClient> client);

    static std::string getLevelEmoji(LogLevel level);
    static int levelRank(LogLevel level);
    static std::string crashReportLevel(LogLevel level);
    static std::string levelName(LogLevel level);
    // "[" + local time as year-MM-dd HH:mm:ss.mmm + "] " + text, then the error and stack trace suffix.
    static std::string formatLine(const LogRecord& record, const std::string& text);

    bool isNeedToLogOnFile(LogLevel level) const;
    bool isNeedToLogOnSentry(LogLevel level) const;

private:
    // What the four log settings say, as read for one record.
    struct Thresholds {
        bool fileEnable = true;
        std::int64_t fileLevel = 0;
        bool sentryEnable = true;
        std::int64_t sentryLevel = 3;
    };

    Thresholds thresholds() const;
    void logInMemory(const LogRecord& record, const std::string& text, bool toFile);
    void logOnSentry(const LogRecord& record);
    std::shared_ptr<LogSettingsInterface> settings() const;

    InMemoryLogStorage& _storage;
    SettingsProvider _settings;
    mutable std::mutex _thresholdsMutex;
    mutable Thresholds _lastThresholds;
    mutable std::mutex _clientMutex;
    std::shared_ptr<CrashReportingClient> _client;
};

} // namespace quorvel
