/*
 * Prepares everything a MyApp root screen needs at start-up and takes it down again in a fixed
 * order. A test calls registerServices, may then store a user or zone or replace a registration,
 * and calls startApp, which looks the services up in the process-wide locator. The settings and
 * the user, zone, device and token repositories share one key-value store, so what a test writes
 * beforehand is what the start-up reads. Timers and clock share one virtual time, which moves only
 * when a test advances it.
 */
#pragma once

#include "app/root_services.h"
#include "core/application/persistence/settings_api_client_settings.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/domain/model/catalogue.h"
#include "core/platform/crash_report_context.h"
#include "core/platform/service_locator.h"
#include "infrastructure/device_info/device_info.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/http_client/repository/device_repository.h"
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/run_task.h"
#include "tests/support/virtual_time.h"
#include "ui/common/keyboard_rule.h"
#include "ui/shell/my_app.h"

#include <qcoro/qcorosignal.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel::test {

// The events of the local database, as a list in memory.
class EventListRepository final : public EventRepositoryInterface {
public:
    std::vector<Event> events;
    QCoro::Task<std::vector<Event>> find(FindArgs) override {
        // The arguments are ignored and the caller gets its own list, so later changes to the
        // field don't reach it.
        std::vector<Event> copy = events;
        co_return copy;
    }
};

// A stored-user read that answers only when told to (never, unless a test says so).
class StalledUserRepository final : public UserRepositoryInterface {
public:
    // Counted on entry, before the wait, so a second start-up run shows up even while the first
    // read is still pending.
    int reads = 0;
    QCoro::Task<std::optional<User>> findOne(std::string) override {
        ++reads;
        // A signal sent before anyone waits is lost, so the flag lets reads that begin after
        // answer() return at once.
        if (!_answered)
            co_await qCoro(&_answer, &QAction::triggered);
        co_return std::nullopt;
    }
    void answer() {
        // Set before the trigger, because a woken coroutine may read again straight away and would
        // otherwise wait forever.
        _answered = true;
        _answer.trigger();
    }

private:
    QAction _answer; // a plain signal to wait on
    bool _answered = false;
};

// The services the root screen is given, from the locator as the start-up resolves them, over a key-value
// document in a temporary folder, virtual time and the fake server (unreachable on request). Routes show a
// label named after the route.
class MyAppTest : public ::testing::Test {
protected:
    // The crash report context outlives a single test, so tags and users left by an earlier one
    // are cleared here.
    MyAppTest() {
        QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
        server->setRequireAuthorization(false);
        server->setCollection("/api/scan/devices", {});
        CrashReportContext::instance().clear();
    }

    ~MyAppTest() override {
        // The root screen goes first, while its services still exist. A test that deleted it must
        // have set the pointer to null.
        delete app;
        // Closing the server ends every request still under way (the connection monitor's first check, a
        // background registration); their coroutines finish before the client, monitor and time they use go.
        server.reset();
        QCoreApplication::processEvents();
        ServiceLocator::instance().reset();
        // The hook is static and may hold references to a finished test's local variables, so it
        // must not survive into the next test.
        MyApp::setTrustExtraRoot({});
    }

    // Registers the services; `model` is the computer's name.
    void registerServices(const std::string& model = "GATE-PC", bool serverReachable = true) {
        auto& locator = ServiceLocator::instance();
        // One object plays both roles, so a single advance moves timers and clock together.
        locator.registerSingleton<TimerSource>(time);
        locator.registerSingleton<Clock>(time);
        locator.registerSingleton<SettingsManager>(settings);
        auto info = std::make_shared<DeviceInfo>(Json{{"computerName", model}}, "12");
        locator.registerFactory<DeviceInfoInterface>([info] { return info; });
        locator.registerSingleton<ScanReaderManager>(std::make_shared<ScanReaderManager>());
        // The unreachable choice is a loopback port where normally nothing listens, so connections
        // fail without leaving the machine.
        settings->setAccessControlApiHost(serverReachable ? server->host() : std::string("127.0.0.1:1"));
        AccessControlApiClient::Dependencies dependencies{
            std::make_shared<SettingsApiClientSettings>(settings),
            std::make_shared<key_value::TokenRepository>(store),
            std::make_shared<key_value::UserRepository>(store),
            time,
            time,
            keyValues,
            nullptr};
        client = std::make_shared<AccessControlApiClient>("unused.invalid", dependencies);
        client->addTrustedRootCertificates(FakeAccessControlServer::caCertificate());
        locator.registerSingleton<AccessControlApiClientInterface>(client);
        network = std::make_shared<NetworkConnectionManager>(client, time);
        locator.registerSingleton<NetworkConnectionManager>(network);
        locator.registerFactory<std::string>(
            [] { return std::make_shared<std::string>("default.host.invalid"); }, "access_control_api_host");
        // The factories capture shared pointers instead of the fixture, and each call builds a new
        // repository over the same store.
        auto storeCopy = store;
        locator.registerFactory<UserRepositoryInterface>(
            [storeCopy] { return std::make_shared<key_value::UserRepository>(storeCopy); }, "keyValue");
        locator.registerFactory<ZoneRepositoryInterface>(
            [storeCopy] { return std::make_shared<key_value::ZoneRepository>(storeCopy); }, "keyValue");
        auto apiClient = client;
        locator.registerFactory<CurrentDeviceManager>([storeCopy, apiClient, info] {
            return std::make_shared<CurrentDeviceManager>(
                std::make_shared<key_value::DeviceRepository>(storeCopy),
                std::make_shared<api::DeviceRepository>(apiClient), info);
        });
        locator.registerSingleton<EventRepositoryInterface>(events, "database");
    }

    void storeUser() {
        runTask(key_value::UserRepository(store).insert(User{
            "agent@venue.test", "/api/users/7", std::vector<std::string>{"ROLE_SCAN_BASIC", "ROLE_ADMIN"},
            "Agent Seven", std::nullopt, true}));
    }
    void storeZone() {
        Zone zone;
        zone.id = "/api/zones/3";
        zone.name = "North gate";
        runTask(key_value::ZoneRepository(store).insert(zone));
    }

    static QList<Route> labelRoutes() {
        QList<Route> routes;
        for (const char* name :
             {"/login", "/access_config_choice", "/event_choice", "/downloaded_tickets_resume", "/menu"}) {
            const QString route = QString::fromLatin1(name);
            // The route is captured by value because the builder runs after the loop variable is
            // gone. The object name lets a test find the page, for example as "route:/login".
            routes.append({route, [route](const QVariantMap&) {
                               auto* label = new QLabel(route);
                               label->setObjectName(QStringLiteral("route:") + route);
                               return label;
                           }});
        }
        return routes;
    }

    // Returns while the start-up may still be running, so tests wait for isInitializationDone
    // before checking its results. The fixture keeps ownership of the returned pointer.
    MyApp* startApp() {
        KeyboardRule::apply();
        app = new MyApp(lookUpRootServices(), lookUpWindowServices(), labelRoutes(), QStringLiteral("/menu"));
        app->resize(800, 600);
        return app;
    }

    QString currentRoute() const { return app->navigator()->currentRouteName(); }
    // Waits up to ten real seconds while events are processed. Virtual time stands still
    // meanwhile, so a timeout under test needs its own advance.
    bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10'000); }

    // Members are built in this order and destroyed in reverse: the store needs the folder's path,
    // the settings need the storage, and the time outlives its users.
    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    QTemporaryDir folder;
    std::shared_ptr<KeyValueStore> store =
        std::make_shared<KeyValueStore>(QDir(folder.path()).filePath("quorvel_prefs.json"));
    std::shared_ptr<KeyValueStorage> keyValues = std::make_shared<KeyValueStorage>(store);
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(keyValues);
    std::shared_ptr<EventListRepository> events = std::make_shared<EventListRepository>();
    // Held by a unique pointer so that the destructor can close it ahead of the other members.
    std::unique_ptr<FakeAccessControlServer> server = std::make_unique<FakeAccessControlServer>();
    // Null until registerServices runs, and replaced each time it runs again.
    std::shared_ptr<AccessControlApiClient> client;
    std::shared_ptr<NetworkConnectionManager> network;
    MyApp* app = nullptr;
};

} // namespace quorvel::test
