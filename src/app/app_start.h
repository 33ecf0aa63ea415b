#pragma once

#include "app/environment_file.h"
#include "core/platform/package_info.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <string>

class QWidget;

namespace quorvel {

// What crash reporting would be started with; no crash-reporting client is built in, so none is started.
struct CrashReportOptions {
    std::string dsn;
    std::string environment = "production";
    std::string release;      // "ac-quorvel-app@" + version + "+" + build
    std::string distribution; // platform + "-" + the system's version, outside [A-Za-z0-9_.-] as "_"
};

CrashReportOptions crashReportOptions(const std::string& dsn, const PackageInfo& package,
                                      const std::string& platform, const std::string& osVersion);

// Starts crash reporting when the environment file names a collector. This build has no crash-reporting
// client: a collector named is logged as a failure to start, and the program goes on without reports.
QCoro::Task<> initSentry(EnvironmentFile environment, PackageInfo package);

// The start-up of the application logic, in this order: the log-line printer; the lock of the home (its
// application-support folder) against a second program; the environment file of `dataFolder`; the version
// text; the service registrations (`configure`); the root screen in `view`; crash reporting, not waited for.
// A start that cannot go on calls `onFailure` with the reason, once, and shows nothing, except on a home
// where another program runs: the agent is told so in a message box, closed before this returns. The
// registrations run on the event loop: the root screen appears when they are done.
// Returns false when the start failed before returning (`onFailure` was called then).
bool startApplication(QWidget* view, const QString& dataFolder, std::function<QCoro::Task<>()> configure,
                      std::function<void(const QString& reason)> onFailure);

// The end of the application before the program deletes `view`: the root screen goes (its watchdog
// stopped, its listeners disconnected) and the key-value changes still waiting for the event loop are
// written now, as the loop is about to end.
void releaseApplication(QWidget* view);

} // namespace quorvel
