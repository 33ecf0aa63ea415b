/*
 * Builds the application's root widget and takes it from a waiting screen to the first real one.
 * The constructor prepares messages, navigation and settings, arms a watchdog, then starts a
 * coroutine that reads the stored user and zone and resolves the device. A failure or a watchdog
 * timeout leads to a second device read, and if that fails too, to a placeholder device. The flags
 * for initialization running and done are shared by these paths, and rebuild() picks the screen
 * from them after each change. The device refresh and the events context run afterwards without
 * holding up the screen.
 */
#include "ui/shell/my_app.h"

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/http_client/server_session_end.h"
#include "core/application/http_client/x_app_info.h"
#include "core/application/persistence/backup_manager_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/device_info_interface.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/domain/value_object/resource_id.h"
#include "core/platform/crash_report_context.h"
#include "core/platform/log.h"
#include "core/platform/time_limit.h"
#include "core/platform/timer_source.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/settings/backup_restore_wrapper.h"
#include "ui/shell/route_names.h"
#include "ui/shell/session_end_notice.h"
#include "ui/shell/waiting_init_screen.h"
#include "ui/shell/window_keyboard_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <exception>
#include <stdexcept>

namespace quorvel {

namespace {

// One function for the whole process, created on first use and empty until setTrustExtraRoot()
// fills it.
MyApp::TrustExtraRoot& extraRootTrust() {
    static MyApp::TrustExtraRoot trust;
    return trust;
}

const Device& unknownDevice() {
    static const Device device{"unknown", "unknown", "unknown"};
    return device;
}

// Rethrowing is how the message is got out of an exception_ptr. The pointer must not be null, so
// callers test it first or fill it from a catch.
std::string failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

// The separator goes in only once there is text before it: "a" and "b" with ", " give "a, b", and
// an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

void setCrashReportUser(const User& user) {
    // Absent roles and an empty list are reported alike, as "no_roles".
    const bool hasRoles = user.roles && !user.roles->empty();
    CrashReportContext::instance().setUser(
        {{"id", user.id.value_or("")},
         {"username", user.username.value_or("unknown")},
         {"email", user.login.value_or("unknown")},
         {"data", {{"roles", hasRoles ? joined(*user.roles, ", ") : std::string("no_roles")}}}});
}

} // namespace

// Has to be called before the device step of the start-up reaches trustExtraRootCertificate(),
// which otherwise reads the certificate and passes it to nobody.
void MyApp::setTrustExtraRoot(TrustExtraRoot trust) {
    extraRootTrust() = std::move(trust);
}

MyApp::MyApp(Services services, WindowServices windowServices, QList<Route> routes, QString fallbackRoute,
             QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("myApp"));

    // Messages are reachable from every screen, built before they join the window too.
    if (!LocalizationScope::holdsScope(QCoreApplication::instance()))
        _localization = new LocalizationScope(QCoreApplication::instance());
    // A scope created here moves under this widget and is destroyed with it; one that already
    // existed is left where it was.
    if (_localization)
        _localization->setParent(this);
    _navigator = new Navigator(this);
    _navigator->setRoutes(std::move(routes), std::move(fallbackRoute));
    // windowServices is moved away here, so the code below reaches settings, timers and network
    // through window().
    _navigator->setServices(std::move(windowServices));
    // A keyboard scanner types into whatever has the focus, on every screen.
    new WindowKeyboardReader(*_navigator);
    if (_services.sessionEnd)
        new SessionEndNotice(*_services.sessionEnd, *_navigator);
    rebuild();

    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &MyApp::onApplicationStateChanged);
    // ALLOW_BAD_CERTIFICATES needs nothing installed here: the server client read it once when it was built,
    // and with it trusts only the certificate pinned for each host, verification staying on.
    if (window().settings->getAccessControlApiHost().empty())
        window().settings->setAccessControlApiHost(*_services.defaultApiHost);
    _ticketsDownloaded = window().settings->getIsTicketsDownloaded();

    // Armed before _initializeApp(), which runs at once up to its first real wait and could finish
    // there. It would then stop the watchdog, which must already exist.
    _watchdog = window().timers->createTimer();
    connect(_watchdog.get(), &Timer::timeout, this, &MyApp::onWatchdog);
    _watchdog->start(watchdogDelay, true);
    auto starting = _initializeApp();
}

MyApp::~MyApp() {
    if (_watchdog)
        _watchdog->stop();
}

// The first part found inside the model name wins, and case counts: "RS35 plus" gives "cipherlab",
// while "rs35" gives "unknown".
QString MyApp::scanReaderTypeFor(const QString& modelName) {
    struct Match {
        const char* part;
        const char* type;
    };
    static const Match table[] = {{"RS30", "cipherlab"}, {"RS50", "cipherlab"}, {"RS35", "cipherlab"},
                                  {"RS36", "cipherlab"}, {"Eagle", "eagle"},    {"I24P01", "imin"},
                                  {"TC26", "zebra"}};
    for (const Match& match : table) {
        if (modelName.contains(QLatin1String(match.part), Qt::CaseSensitive))
            return QString::fromLatin1(match.type);
    }
    return QStringLiteral("unknown");
}

// The order is the priority: no user beats everything, and downloaded tickets beat a chosen zone.
// A signed-in agent with a zone but no downloaded tickets gets eventChoice; without the zone,
// accessConfigChoice.
QString MyApp::firstRouteName() const {
    if (!_userLoggedIn)
        return QString(RouteName::login);
    if (_ticketsDownloaded)
        return QString(RouteName::downloadedTicketsResume);
    if (_zoneChosen)
        return QString(RouteName::eventChoice);
    return QString(RouteName::accessConfigChoice);
}

// Can be called after any state change: it does nothing while the wanted route is already the home
// route. Until initialization is done that route is "/", so repeated calls keep the same waiting
// screen.
void MyApp::rebuild() {
    const QString wanted = _initializationDone ? firstRouteName() : QStringLiteral("/");
    if (_homeScreen && wanted == _homeRoute)
        return;
    // Once the agent moved on by route, the stored state no longer picks the screen.
    if (_homeScreen && _navigator->currentScreen() != _homeScreen)
        return;
    QWidget* screen = _initializationDone ? _navigator->buildScreen(wanted) : new WaitingInitScreen;
    // The current screen stays, and _homeRoute is not updated, so a later call with the same route
    // tries again.
    if (!screen) {
        log::e("No screen for the route " + wanted.toStdString());
        return;
    }
    auto* home = new BackupRestoreWrapper(_services.backupManager, screen);
    _navigator->resetTo(home, wanted);
    // The wrapper is remembered, not the inner screen, because it is what the navigator was given
    // and what currentScreen() is compared with above.
    _homeScreen = home;
    _homeRoute = wanted;
}

// Returning to the foreground gives another try to a start-up that ended without finishing; one
// still running is left alone.
void MyApp::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && !_initializationDone && !_initializationRunning) {
        auto again = _initializeApp();
    }
}

void MyApp::onWatchdog() {
    if (_initializationDone)
        return;
    log::e("App initialization watchdog", "TimeoutException: splash");
    // The slow start-up is not cancelled. If its user and zone arrive later, its own rebuild() can
    // still correct the first screen, as long as the agent has not left it.
    auto fallback = _finishInitializationWithFallbackDevice();
}

QCoro::Task<> MyApp::_initializeApp() {
    if (_initializationRunning)
        co_return;
    // Taken before the first co_await: after each one the widget may be gone, and members may be
    // used only once this pointer has been checked.
    QPointer<MyApp> self(this);
    _initializationRunning = true;
    rebuild();

    // C++ forbids co_await inside a catch handler, so the exception is kept here and the fallback
    // is awaited after the block.
    std::exception_ptr failure;
    try {
        const auto users = window().signedInUser;
        const auto zones = _services.chosenZone;
        // Throwing sends this case down the same fallback path as a failed read.
        if (!users)
            throw std::runtime_error("no signed-in agent to read in this window");
        auto userRead = users->findOne("id");
        const std::optional<User> user = co_await std::move(userRead);
        if (!self)
            co_return;
        auto zoneRead = zones->findOne("id");
        const std::optional<Zone> zone = co_await std::move(zoneRead);
        if (!self)
            co_return;
        _userLoggedIn = user.has_value();
        _zoneChosen = zone.has_value();
        // Normally changes nothing, since the waiting screen is still wanted. It matters when the
        // watchdog has already finished initialization: the screen then follows the user and zone
        // just read.
        rebuild();

        if (user)
            setCrashReportUser(*user);
        if (zone) {
            CrashReportContext::instance().setContext(
                "Zone", {{"zone name", zone->name.value_or("unknown")}, {"zone id", zone->id}});
        }

        const PackageInfo package = PackageInfo::fromApplication();
        auto deviceManager = _services.currentDevice;
        auto deviceRead = deviceManager->getCurrentDevice({.reset = false, .withExternalCheck = false});
        const Device device = co_await std::move(deviceRead);
        if (!self)
            co_return;
        _finishInitializationWithDevice(device, package);
        if (_userLoggedIn) {
            // Not awaited, so the connection test and the checked device read do not delay the
            // first screen.
            auto refresh = _syncDeviceInBackground(deviceManager, package);
        }
        auto eventsContext = _configureSentryEventsContext();
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        if (!self)
            co_return;
        log::e("App initialization failed", failureText(failure));
        std::exception_ptr fallbackFailure;
        try {
            co_await _finishInitializationWithFallbackDevice();
        } catch (...) {
            fallbackFailure = std::current_exception();
        }
        if (fallbackFailure) {
            if (self) {
                // Cleared before the rethrow leaves the function; left set, it would make every
                // later _initializeApp() return at once.
                _initializationRunning = false;
                rebuild();
            }
            std::rethrow_exception(fallbackFailure);
        }
    }
    if (self) {
        _initializationRunning = false;
        rebuild();
    }
}

// Returns at once when initialization is done, so the watchdog and the failure path of
// _initializeApp() may both call it. A failed device read is caught here and followed by the
// placeholder device.
QCoro::Task<> MyApp::_finishInitializationWithFallbackDevice() {
    if (_initializationDone)
        co_return;
    QPointer<MyApp> self(this);
    std::exception_ptr failure;
    try {
        const PackageInfo package = PackageInfo::fromApplication();
        auto deviceManager = _services.currentDevice;
        auto deviceRead = deviceManager->getCurrentDevice({.reset = false, .withExternalCheck = false});
        const Device device = co_await std::move(deviceRead);
        if (!self)
            co_return;
        _finishInitializationWithDevice(device, package);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;

    log::e("Fallback device initialization failed", failureText(failure));
    try {
        // Needs no read, so this last attempt has nothing to wait for.
        _finishInitializationWithDevice(unknownDevice(), PackageInfo::fromApplication());
    } catch (const std::exception& error) {
        log::e("Unknown device fallback failed", error.what());
        // The first screen is chosen anyway.
        _initializationDone = true;
        _initializationRunning = false;
        rebuild();
    }
}

// The order matters: the device context, with its app info for HTTP, is set before the first
// screen is built, and the done flag before rebuild(), which would otherwise keep the waiting
// screen.
void MyApp::_finishInitializationWithDevice(const Device& device, const PackageInfo& package) {
    if (_watchdog)
        _watchdog->stop();
    _applyDeviceContext(device, package);
    _initializationDone = true;
    rebuild();
    window().network->startMonitoring();
    // A model containing "RS50" takes both steps: the extra root certificate is loaded and the
    // reader type becomes "cipherlab".
    const QString model = QString::fromStdString(_services.deviceInfo->modelName());
    if (model.contains(QLatin1String("RS50")))
        trustExtraRootCertificate();
    window().settings->setScanReaderType(scanReaderTypeFor(model).toStdString());
    window().scanReader->initBarcodeReader();
}

// Throws when the asset cannot be opened, which also ends the caller's remaining steps.
void MyApp::trustExtraRootCertificate() {
    QFile asset(svg_icon::resourcePath(QString::fromLatin1(extraRootCertificateAsset)));
    if (!asset.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("Cannot load the asset ") + extraRootCertificateAsset);
    const QByteArray bytes = asset.readAll();
    if (extraRootTrust())
        extraRootTrust()(bytes);
}

// Runs at start-up and again after the background refresh, when the newer device replaces the
// earlier values.
void MyApp::_applyDeviceContext(const Device& device, const PackageInfo& package) {
    const std::string agent = window().settings->getAgent(true);
    window().settings->setHttpXAppInfo(xAppInfoText(package, device, agent));

    const std::string model = _services.deviceInfo->modelName();
    const std::string id = resource_id::lastSegment(device.id);
    const std::string type = device.type.value_or("unknown");
    auto& crashReports = CrashReportContext::instance();
    crashReports.setTag("device_model", model);
    crashReports.setTag("device_type", type);
    crashReports.setTag("device_id", id);
    crashReports.setTag("scan_reader_type", window().settings->getScanReaderType());
    crashReports.setTag("agent", agent);
    crashReports.setContext("Device", {{"id", id},
                                       {"model", model},
                                       {"type", type},
                                       {"serial number", device.serialNumber.value_or("unknown")},
                                       {"agent", agent}});
}

// Both parameters are taken by value: the coroutine outlives the caller's locals, and its own
// copies stay valid across each wait.
QCoro::Task<> MyApp::_syncDeviceInBackground(std::shared_ptr<CurrentDeviceManager> deviceManager,
                                             PackageInfo package) {
    QPointer<MyApp> self(this);
    // Copied out of the members because they are used after a wait and before self is checked.
    const auto timers = window().timers;
    const auto client = _services.apiClient;
    std::exception_ptr failure;
    try {
        bool connected = false;
        try {
            auto test = withinTimeLimit(client->testConnection(), timers, connectionTestLimit);
            connected = co_await std::move(test);
        } catch (const TimeLimitError&) {
            // Running out of time counts as being offline and is not logged as an error; other
            // exceptions go to the outer handler.
            connected = false;
        }
        if (!connected)
            co_return;
        auto deviceRead =
            withinTimeLimit(deviceManager->getCurrentDevice({.reset = false, .withExternalCheck = true}),
                            timers, deviceSyncLimit);
        const Device device = co_await std::move(deviceRead);
        if (!self)
            co_return;
        // Only the context is renewed; monitoring and the scan reader were already started and are
        // not touched again.
        _applyDeviceContext(device, package);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        log::e("Background device sync failed", failureText(failure));
}

QCoro::Task<> MyApp::_configureSentryEventsContext() {
    // Both are copied before the wait, and nothing of this widget is used after it, so no QPointer
    // check is needed.
    const auto settings = window().settings;
    const auto events = _services.localEvents;
    try {
        auto eventsRead = events->find();
        const std::vector<Event> read = co_await std::move(eventsRead);
        auto& crashReports = CrashReportContext::instance();
        if (read.empty()) {
            crashReports.setTag("events_count", "0");
            crashReports.setTag("all_events_selected", "false");
            co_return;
        }
        std::vector<std::string> ids;
        // At most 50 ids are sent, while the count stays complete: 120 events give a count of 120
        // and the first 50 ids.
        for (std::size_t i = 0; i < read.size() && i < 50; ++i)
            ids.push_back(read[i].id);
        crashReports.setContext("Events", {{"count", read.size()},
                                           {"all events selected", settings->getAllEventsSelected()},
                                           {"event ids", joined(ids, ", ")}});
    } catch (const std::exception& error) {
        log::e("Sentry events context failed", error.what());
    }
}

} // namespace quorvel
