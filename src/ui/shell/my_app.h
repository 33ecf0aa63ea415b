#pragma once

#include "core/application/service/current_device_manager.h"
#include "core/domain/model/user.h"
#include "core/platform/package_info.h"
#include "ui/shell/navigator.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <string>

namespace quorvel {

class AccessControlApiClientInterface;
class BackupManagerInterface;
class DeviceInfoInterface;
class EventRepositoryInterface;
class LocalizationScope;
class NetworkConnectionManager;
class ScanReaderManager;
class ServerSessionEnd;
class SettingsManager;
class Timer;
class TimerSource;
class ZoneRepositoryInterface;

// The root of the user interface. It holds the navigator and prepares at start what the rest of the system
// expects to find ready (server host, x-app-info text, crash-report context, connection monitor, scan-reader
// type); until that is done it shows the waiting screen, then the first screen by the stored state. A
// 4-second watchdog makes sure the waiting screen always ends.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds watchdogDelay{4'000};
    static constexpr std::chrono::milliseconds connectionTestLimit{5'000};
    static constexpr std::chrono::milliseconds deviceSyncLimit{15'000};
    static constexpr const char* extraRootCertificateAsset = "assets/ca/isrgrootx1.pem";

    // Adds the root certificate in these bytes to the trust of every later HTTPS connection. The app layer
    // sets it; the interface layer cannot reach the network library.
    using TrustExtraRoot = std::function<void(const QByteArray& certificate)>;
    static void setTrustExtraRoot(TrustExtraRoot trust);

    // What the start-up reads and prepares, besides what the window shares.
    struct Services {
        std::shared_ptr<DeviceInfoInterface> deviceInfo;
        std::shared_ptr<AccessControlApiClientInterface> apiClient;
        std::shared_ptr<CurrentDeviceManager> currentDevice;
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;
        // The events of the local database, for the crash-report context.
        std::shared_ptr<EventRepositoryInterface> localEvents;
        // The server host of a device that has none stored yet.
        std::shared_ptr<std::string> defaultApiHost;
        // Tells the agent when the server ends the session; none, nothing told.
        std::shared_ptr<ServerSessionEnd> sessionEnd;
        // The backups offered when the start found the key-value document corrupt.
        std::shared_ptr<BackupManagerInterface> backupManager;
    };

    // Hands `windowServices` (which must hold the settings, timers, scanner, connection and signed-in agent)
    // to the window's navigator, and starts the start-up at once. `routes` build the screens; a name outside
    // them gives the screen of `fallbackRoute`.
    MyApp(Services services, WindowServices windowServices, QList<Route> routes, QString fallbackRoute,
          QWidget* parent = nullptr);
    ~MyApp() override;

    Navigator* navigator() const { return _navigator; }

    bool isZoneChosen() const { return _zoneChosen; }
    bool isUserLoggedIn() const { return _userLoggedIn; }
    bool isTicketsDownloaded() const { return _ticketsDownloaded; }
    bool isInitializationDone() const { return _initializationDone; }
    bool isInitializationRunning() const { return _initializationRunning; }

    // The scan-reader type of a device model: the first match of a case-sensitive part of its name.
    static QString scanReaderTypeFor(const QString& modelName);

    // The route of the first screen once the start-up is done, by the flags.
    QString firstRouteName() const;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onWatchdog();

    QCoro::Task<> _initializeApp();
    QCoro::Task<> _finishInitializationWithFallbackDevice();
    void _finishInitializationWithDevice(const Device& device, const PackageInfo& package);
    void _applyDeviceContext(const Device& device, const PackageInfo& package);
    QCoro::Task<> _syncDeviceInBackground(std::shared_ptr<CurrentDeviceManager> deviceManager,
                                          PackageInfo package);
    QCoro::Task<> _configureSentryEventsContext();
    void trustExtraRootCertificate();
    // Shows the screen the flags ask for, while the current screen is still the one shown at start.
    void rebuild();
    // What the window shares, as the start-up handed it to the navigator.
    const WindowServices& window() const { return _navigator->services(); }

    Services _services;
    bool _zoneChosen = false;
    bool _userLoggedIn = false;
    bool _ticketsDownloaded = false;
    bool _initializationDone = false;
    bool _initializationRunning = false;
    std::unique_ptr<Timer> _watchdog;

    Navigator* _navigator;
    LocalizationScope* _localization = nullptr;
    QPointer<QWidget> _homeScreen;
    QString _homeRoute;
};

} // namespace quorvel
