#pragma once

#include <map>
#include <string>

namespace quorvel {

// What the log printer needs of crash reporting. The start-up installs a client only when the environment
// file names a collector (a DSN); until then, and for the whole run without one, nothing is sent.
class CrashReportingClient {
public:
    virtual ~CrashReportingClient() = default;

    // A message event at a crash-report level ("debug", "info", "warning", "error").
    virtual void captureMessage(const std::string& message, const std::string& level) = 0;
    // An exception event with its stack trace and a hint map.
    virtual void captureException(const std::string& error, const std::string& stackTrace,
                                  const std::map<std::string, std::string>& hint) = 0;
};

} // namespace quorvel
