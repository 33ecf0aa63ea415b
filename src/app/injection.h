#pragma once

#include "app/register_module.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>

namespace quorvel {

// The start cannot go on: the key-value store is beyond repair, the deployment configuration cannot be used,
// or a service failed to build. The message names the cause.
class DependencyConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where configureDependencies takes what differs between the program and its tests. The defaults are the
// program's own: its folders, real time, the platform's device information and the deployment configuration
// shipped in the data folder.
struct DependencyOptions {
    // Set AppFolders for the whole process when not empty: the key-value document, its backups and the token
    // key (application support), the local database and the logs (documents).
    QString appSupportFolder;
    QString documentsFolder;
    // Empty: deployment.json in the data folder beside app.so.
    QString deploymentConfigPath;
    // Registered as TimerSource and Clock; the system's when null. Tests give one VirtualTime as both.
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<Clock> clock;
    // Empty: the platform's device information.
    DeviceInfoSource deviceInfoSource;
    // The default server host; empty: the deployment configuration's default host.
    std::string defaultHost;
    // Root certificates (PEM or DER bytes) the server client trusts besides the system's and the
    // deployment's.
    QByteArray extraTrustedRoots;
};

// Fills ServiceLocator::instance() once at start: waits for the key-value store and the device information,
// then registers every service, manager and repository. Throws DependencyConfigurationError when the start
// cannot go on.
QCoro::Task<> configureDependencies(DependencyOptions options = {});

} // namespace quorvel
