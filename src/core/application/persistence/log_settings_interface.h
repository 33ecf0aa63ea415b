#pragma once

#include <cstdint>

namespace quorvel {

// The settings the logging reads at every record: the log printer and the log storage sit below the
// settings manager, so they reach it through this interface (the settings manager is registered under it).
class LogSettingsInterface {
public:
    virtual ~LogSettingsInterface() = default;

    virtual bool getLogFileEnable() const = 0;
    virtual std::int64_t getLogFileLevel() const = 0;
    virtual bool getLogSentryEnable() const = 0;
    virtual std::int64_t getLogSentryLevel() const = 0;
    virtual std::int64_t getLogFileRetentionDays() const = 0;
};

} // namespace quorvel
