/*
 * Builds the application's services at start-up and puts them in the service locator.
 * configureDependencies settles the folders, timers and clock, reads the deployment configuration,
 * and awaits the key-value store and the device record; registerServices then registers the rest
 * without suspending. Order matters because singletons are built on the spot from what the locator
 * already holds, while factories look up their parts when asked. The same interface may be
 * registered for the server, the key-value store and the database, told apart by instance name. A
 * bad configuration, a store that does not open and a service that fails to build all end as
 * DependencyConfigurationError.
 */
#include "app/injection.h"

#include "app/data_folder.h"
#include "app/register_module.h"
#include "app/settings_download_settings.h"
#include "app/start_api_client_settings.h"
#include "core/application/downloader/downloaders.h"
#include "core/application/http_client/server_session_end.h"
#include "core/application/persistence/log_settings_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/persistence/settings_scan_settings.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/password_hash_verifier.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/config/deployment_config.h"
#include "core/platform/service_locator.h"
#include "infrastructure/device_info/device_info.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/http_client/network_image_loader.h"
#include "infrastructure/http_client/repository/barcode_audit_repository.h"
#include "infrastructure/http_client/repository/device_repository.h"
#include "infrastructure/http_client/repository/list_repositories.h"
#include "infrastructure/http_client/repository/ticket_lookup_repositories.h"
#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/backup_manager.h"
#include "infrastructure/persistence/backup_trigger.h"
#include "infrastructure/persistence/database/database_browser.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/database_repositories.h"
#include "infrastructure/persistence/files/log_storage.h"
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "infrastructure/persistence/key_value/synchronization_repositories.h"
#include "infrastructure/security/bcrypt_password_hash_verifier.h"

#include <QDir>

namespace quorvel {

namespace {

// The instance names of the server and key-value layers in the locator.
constexpr const char* apiLayer = "accessControlApi";
constexpr const char* keyValueLayer = "keyValue";
// The default host is registered as a plain std::string, a type so general that the name has to
// say which text is meant.
constexpr const char* defaultHostName = "access_control_api_host";

// A given path wins; without one the file is looked for in the folder of the application code. Any
// std::exception from loading is turned into a DependencyConfigurationError that keeps its text,
// so the caller meets one type of error for a missing folder and for a file that does not load.
DeploymentConfig readDeploymentConfig(const QString& givenPath) {
    QString path = givenPath;
    if (path.isEmpty()) {
        const QString folder = applicationDataFolder();
        if (folder.isEmpty())
            throw DependencyConfigurationError("The deployment configuration cannot be found: the data "
                                               "folder of the application is unknown");
        path = QDir(folder).filePath(QString::fromLatin1(DeploymentConfig::kFileName));
    }
    try {
        return DeploymentConfig::load(path.toStdString());
    } catch (const std::exception& error) {
        throw DependencyConfigurationError(std::string("The deployment configuration cannot be used: ") +
                                           error.what());
    }
}

// A key-value repository or cursor store of the one store, under the key its class holds.
template <class Interface, class Implementation>
void registerKeyValue(ServiceLocator& locator, const std::shared_ptr<KeyValueStore>& store,
                      const std::string& name = {}) {
    // The lambda owns a share of the store, so the store lives at least as long as this factory,
    // and the objects it makes all work on the same data. With the empty default name the
    // interface is registered unnamed, as the cursor stores are. A repository passes keyValueLayer
    // instead, which keeps it apart from a server repository of the same interface.
    locator.registerFactory<Interface>([store] { return std::make_shared<Implementation>(store); }, name);
}

// Repositories made through this share the one client and are found under apiLayer, the name the
// downloaders use for their server side.
template <class Interface, class Implementation>
void registerServer(ServiceLocator& locator, const std::shared_ptr<AccessControlApiClient>& client) {
    locator.registerFactory<Interface>([client] { return std::make_shared<Implementation>(client); },
                                       apiLayer);
}

// A downloader with the server and database repositories and the cursor store of its entity.
template <class Downloader, class Repository, class CursorStore>
void registerDownloader(ServiceLocator& locator, std::function<DownloaderServices()> services) {
    // Nothing is looked up until a downloader is asked for. The locator can be captured by
    // reference because it holds this factory itself. GateDownloader, for example, gets
    // GateRepositoryInterface twice, first the server's and then the database's, and
    // SynchronizationGateInterface without a name. The two repositories have the same type, so
    // swapping them would still compile.
    locator.registerFactory<Downloader>([&locator, services] {
        return std::make_shared<Downloader>(locator.get<Repository>(apiLayer),
                                            locator.get<Repository>(db::instanceName),
                                            locator.get<CursorStore>(), services());
    });
}

// Every registration that follows the key-value store and the device information, in the order of the
// start: a singleton is built at once from what was registered before it.
void registerServices(ServiceLocator& locator, const DependencyOptions& options,
                      const DeploymentConfig& deployment, const std::shared_ptr<TimerSource>& timers,
                      const std::shared_ptr<Clock>& clock, const std::shared_ptr<KeyValueStore>& store,
                      const Json& deviceRecord) {
    // Backups named by the start's clock. The trigger holds the timer source by reference: its deleter keeps
    // the source (and the clock) alive until the trigger is gone.
    auto backups = std::make_shared<BackupManager>(AppFolders::appSupport(), clock.get());
    // The callback shares ownership of the backup manager, but the manager was given only
    // clock.get(), a bare pointer. The clock captured by the deleter keeps that pointer valid: a
    // shared_ptr runs its deleter first and releases the deleter's captures afterwards.
    // make_shared takes no deleter, hence the plain new.
    std::shared_ptr<BackupTrigger> backupTrigger(
        new BackupTrigger(*timers, [backups] { return backups->createBackup(BackupType::automatic); }),
        [timers, clock](BackupTrigger* trigger) { delete trigger; });
    locator.registerSingleton<BackupTrigger>(backupTrigger);
    // The same object again under its interface, so a lookup by either type reaches one trigger
    // with one state.
    locator.registerSingleton<BackupTriggerInterface>(backupTrigger);
    // The backup screens make a manager where they use it; it keeps the clock alive as long as it lives.
    locator.registerFactory<BackupManagerInterface>([clock] {
        return std::shared_ptr<BackupManager>(new BackupManager(AppFolders::appSupport(), clock.get()),
                                              [clock](BackupManager* manager) { delete manager; });
    });

    // An empty host in the options means none was given, and the deployment's default is used. The
    // choice is made once, here; the factory copies the text, so each lookup gets a string of its
    // own.
    const std::string defaultHost =
        options.defaultHost.empty() ? deployment.environmentConfig().defaultHost() : options.defaultHost;
    locator.registerFactory<std::string>([defaultHost] { return std::make_shared<std::string>(defaultHost); },
                                         defaultHostName);

    using namespace key_value;
    // The cursor stores carry no name because registerDownloader looks them up by interface alone.
    // The repositories between them need keyValueLayer, since interfaces such as
    // GateRepositoryInterface are registered again for the server further down. These are
    // factories, so their order among themselves has no effect, but they must precede the
    // singletons below that look them up.
    registerKeyValue<SynchronizationBarcodeAuditInterface, SynchronizationBarcodeAuditRepository>(locator,
                                                                                                  store);
    registerKeyValue<SynchronizationZoneRuleInterface, SynchronizationZoneRuleRepository>(locator, store);
    registerKeyValue<SynchronizationPriceInterface, SynchronizationPriceRepository>(locator, store);
    registerKeyValue<SynchronizationShowInterface, SynchronizationShowRepository>(locator, store);
    registerKeyValue<ZoneRepositoryInterface, key_value::ZoneRepository>(locator, store, keyValueLayer);
    registerKeyValue<ShowRepositoryInterface, key_value::ShowRepository>(locator, store, keyValueLayer);
    registerKeyValue<UserRepositoryInterface, key_value::UserRepository>(locator, store, keyValueLayer);
    registerKeyValue<SynchronizationGateInterface, SynchronizationGateRepository>(locator, store);
    registerKeyValue<SynchronizationTicketInterface, SynchronizationTicketRepository>(locator, store);
    // The record read at the start is copied into the factory and used for each object made, while
    // the system's version is asked for again each time.
    locator.registerFactory<DeviceInfoInterface>([deviceRecord] {
        return std::make_shared<DeviceInfo>(deviceRecord, DeviceInfo::platformOsVersion());
    });
    registerKeyValue<SynchronizationGatePriceInterface, SynchronizationGatePriceRepository>(locator, store);
    registerKeyValue<ZoneEventRepositoryInterface, key_value::ZoneEventRepository>(locator, store,
                                                                                   keyValueLayer);
    registerKeyValue<SynchronizationZoneEventInterface, SynchronizationZoneEventRepository>(locator, store);
    registerKeyValue<SynchronizationZonePriceInterface, SynchronizationZonePriceRepository>(locator, store);
    registerKeyValue<DeviceRepositoryInterface, key_value::DeviceRepository>(locator, store, keyValueLayer);
    registerKeyValue<SynchronizationSurveyInterface, SynchronizationSurveyRepository>(locator, store);
    registerKeyValue<TokenRepositoryInterface, key_value::TokenRepository>(locator, store, keyValueLayer);
    registerKeyValue<EventRepositoryInterface, key_value::EventRepository>(locator, store, keyValueLayer);
    registerKeyValue<SynchronizationPartnerInterface, SynchronizationPartnerRepository>(locator, store);
    registerKeyValue<ZoneRuleRepositoryInterface, key_value::ZoneRuleRepository>(locator, store,
                                                                                 keyValueLayer);
    registerKeyValue<GateRepositoryInterface, key_value::GateRepository>(locator, store, keyValueLayer);
    registerKeyValue<KeyValueStorageInterface, KeyValueStorage>(locator, store);

    // A shared copy, so the label lookup receives ownership of its own and not a reference into
    // the caller's deployment object.
    auto environments = std::make_shared<const EnvironmentConfig>(deployment.environmentConfig());
    // The settings are built now, not on first use, so KeyValueStorageInterface has to be
    // registered above this line.
    auto settings = std::make_shared<SettingsManager>(locator.get<KeyValueStorageInterface>(),
                                                      DomainLabelLookup::in(environments));
    locator.registerSingleton<SettingsManager>(settings);
    // The log printer and the log storage sit below the settings and find them under their own interface.
    locator.registerSingleton<LogSettingsInterface>(settings);

    // The reader manager is made once the settings exist; it keeps none of them.
    (void)locator.get<SettingsManager>();
    locator.registerSingleton<ScanReaderManager>(std::make_shared<ScanReaderManager>());
    locator.registerSingleton<ServerSessionEnd>(std::make_shared<ServerSessionEnd>());

    // The values are matched to the members by position, so their order must follow the struct's
    // declaration. The token and user repositories are new objects, but they work on the same
    // store as those that other callers get. ServerSessionEnd is the singleton registered just
    // above, so whoever looks it up holds the very object the client was given.
    AccessControlApiClient::Dependencies clientDependencies{
        std::make_shared<StartApiClientSettings>(locator.get<SettingsManager>()),
        locator.get<TokenRepositoryInterface>(keyValueLayer),
        locator.get<UserRepositoryInterface>(keyValueLayer),
        timers,
        clock,
        locator.get<KeyValueStorageInterface>(),
        locator.get<ServerSessionEnd>()};
    // The string that get returns lives until this statement ends, long enough for the constructor
    // to read it. The dependencies are moved out here and must not be used afterwards.
    auto client = std::make_shared<AccessControlApiClient>(*locator.get<std::string>(defaultHostName),
                                                           std::move(clientDependencies));
    // Both sources of extra roots are handed over before the client is registered, so no one can
    // get it from the locator without them. The two add up: roots from the options do not replace
    // those of the deployment.
    for (const std::string& certificate : deployment.extraRootCertificates)
        client->addTrustedRootCertificates(QByteArray::fromStdString(certificate));
    if (!options.extraTrustedRoots.isEmpty())
        client->addTrustedRootCertificates(options.extraTrustedRoots);
    locator.registerSingleton<AccessControlApiClient>(client);
    // The same client for whoever needs only its interface (and for tests to stand in for it).
    locator.registerSingleton<AccessControlApiClientInterface>(client);

    // Pictures named by the server (a subscriber's photo) come through a connection of their own, trusting
    // what the client trusts and never carrying its token.
    NetworkImageLoader::Trust imageTrust{[client] { return client->sslConfiguration(); },
                                         [client](QNetworkReply* reply, const QList<QSslError>& errors) {
                                             client->judgeSslErrors(reply, errors);
                                         }};
    // The trust callbacks share ownership of the client, so it lives as long as they do. They ask
    // the client when called and hold no copy of its configuration from this moment.
    locator.registerSingleton<ImageLoaderInterface>(std::make_shared<NetworkImageLoader>(imageTrust, timers));

    // These factories need only the finished client, so they can stand in any order. Each
    // downloader registered below finds its server repository through a line here; a downloader
    // for a new entity needs one as well, beside its database repository and cursor store.
    registerServer<ZonePriceRepositoryInterface, api::ZonePriceRepository>(locator, client);
    registerServer<ZoneRepositoryInterface, api::ZoneRepository>(locator, client);
    registerServer<SurveyRepositoryInterface, api::SurveyRepository>(locator, client);
    registerServer<AccessRightRepositoryInterface, api::AccessRightRepository>(locator, client);
    registerServer<GatePriceRepositoryInterface, api::GatePriceRepository>(locator, client);
    registerServer<ShowRepositoryInterface, api::ShowRepository>(locator, client);
    registerServer<ZoneEventRepositoryInterface, api::ZoneEventRepository>(locator, client);
    registerServer<ExternalScanRepositoryInterface, api::ExternalScanRepository>(locator, client);
    registerServer<GateRepositoryInterface, api::GateRepository>(locator, client);
    registerServer<PartnerRepositoryInterface, api::PartnerRepository>(locator, client);
    registerServer<BarcodeAuditRepositoryInterface, api::BarcodeAuditRepository>(locator, client);
    registerServer<EventRepositoryInterface, api::EventRepository>(locator, client);
    registerServer<TicketRepositoryInterface, api::TicketRepository>(locator, client);
    registerServer<ZoneRuleRepositoryInterface, api::ZoneRuleRepository>(locator, client);
    registerServer<TicketByBarcodeRepositoryInterface, api::TicketByBarcodeRepository>(locator, client);
    registerServer<PriceRepositoryInterface, api::PriceRepository>(locator, client);

    locator.registerSingleton<NetworkConnectionManager>(
        std::make_shared<NetworkConnectionManager>(client, timers));
    registerServer<DeviceRepositoryInterface, api::DeviceRepository>(locator, client);
    // The two device repositories have the same type and differ only by layer name: the first
    // argument is the one kept on this device, the second the server's. Swapping them would still
    // compile.
    locator.registerFactory<CurrentDeviceManager>([&locator] {
        return std::make_shared<CurrentDeviceManager>(locator.get<DeviceRepositoryInterface>(keyValueLayer),
                                                      locator.get<DeviceRepositoryInterface>(apiLayer),
                                                      locator.get<DeviceInfoInterface>());
    });

    // Building the device manager here builds the device information, whose line is the first one the log
    // receives from the registrations.
    (void)locator.get<SynchronizationBarcodeAuditInterface>();
    (void)locator.get<CurrentDeviceManager>();
    auto database = std::make_shared<MyDatabase>();
    locator.registerSingleton<MyDatabase>(database);
    // The downloaders, SurveyManager and ScanTicketManager look up their local repositories under
    // db::instanceName and rely on this call for them.
    db::registerDatabaseRepositories(locator, database);
    // The screens reach the log buffer and the read-only table browser through these, made where used.
    locator.registerFactory<LogStorageManagerInterface>([] { return std::make_shared<LogStorageManager>(); });
    // The browser shares the one MyDatabase that the repositories were registered with, and opens
    // none of its own here.
    locator.registerFactory<DatabaseBrowserInterface>(
        [database] { return std::make_shared<db::DatabaseBrowser>(database); });

    // Runs once for each downloader made. The settings wrapper is new each time but wraps the one
    // SettingsManager. The server's date is passed as a function, so building a downloader sends
    // no request for it; the request is made when the function is called.
    std::function<DownloaderServices()> services = [&locator, client, clock] {
        return DownloaderServices{std::make_shared<SettingsDownloadSettings>(locator.get<SettingsManager>()),
                                  [client] { return client->fetchServerDateUtc(); }, clock};
    };
    // The three types have to belong to one entity: downloader, repository, cursor store. As
    // factories the downloaders look nothing up yet, so their order decides nothing.
    registerDownloader<ZonePriceDownloader, ZonePriceRepositoryInterface, SynchronizationZonePriceInterface>(
        locator, services);
    registerDownloader<GatePriceDownloader, GatePriceRepositoryInterface, SynchronizationGatePriceInterface>(
        locator, services);
    // The manager is given only the database's surveys; the server's reach that repository's
    // interface through SurveyDownloader, which gets both sides.
    locator.registerFactory<SurveyManager>([&locator] {
        return std::make_shared<SurveyManager>(locator.get<SurveyRepositoryInterface>(db::instanceName));
    });
    registerDownloader<ZoneEventDownloader, ZoneEventRepositoryInterface, SynchronizationZoneEventInterface>(
        locator, services);
    registerDownloader<PartnerDownloader, PartnerRepositoryInterface, SynchronizationPartnerInterface>(
        locator, services);
    registerDownloader<SurveyDownloader, SurveyRepositoryInterface, SynchronizationSurveyInterface>(locator,
                                                                                                    services);
    registerDownloader<PriceDownloader, PriceRepositoryInterface, SynchronizationPriceInterface>(locator,
                                                                                                 services);
    registerDownloader<ZoneRuleDownloader, ZoneRuleRepositoryInterface, SynchronizationZoneRuleInterface>(
        locator, services);
    registerDownloader<BarcodeAuditDownloader, BarcodeAuditRepositoryInterface,
                       SynchronizationBarcodeAuditInterface>(locator, services);
    registerDownloader<GateDownloader, GateRepositoryInterface, SynchronizationGateInterface>(locator,
                                                                                              services);
    registerDownloader<ShowDownloader, ShowRepositoryInterface, SynchronizationShowInterface>(locator,
                                                                                              services);
    // One per scan screen: it holds the entries the server's verification admitted during the screen's life.
    locator.registerFactory<ScanTicketManager>([&locator, clock] {
        const std::string database = db::instanceName;
        // Filled by position: seven repositories of the local database first, then the two that
        // ask the server, for a ticket by its barcode and for external scans. A new member has to
        // be added at its declared place.
        ScanTicketManager::Repositories repositories{
            locator.get<TicketRepositoryInterface>(database),
            locator.get<ZoneRuleRepositoryInterface>(database),
            locator.get<ShowRepositoryInterface>(database),
            locator.get<BarcodeAuditRepositoryInterface>(database),
            locator.get<BarcodeRepositoryInterface>(database),
            locator.get<ZonePriceRepositoryInterface>(database),
            locator.get<GatePriceRepositoryInterface>(database),
            locator.get<TicketByBarcodeRepositoryInterface>(apiLayer),
            locator.get<ExternalScanRepositoryInterface>(apiLayer)};
        return std::make_shared<ScanTicketManager>(
            std::move(repositories), std::make_shared<SettingsScanSettings>(locator.get<SettingsManager>()),
            clock);
    });
    registerDownloader<TicketDownloader, TicketRepositoryInterface, SynchronizationTicketInterface>(locator,
                                                                                                    services);
    // Each manager gets six downloaders made for it alone. Their cursor stores sit on the one
    // key-value store, so two managers still work on the same cursors. The downloaders for gate
    // prices, zone events, zone rules, surveys and shows are registered above but are not passed
    // to it.
    locator.registerFactory<SynchronizationManager>([&locator, clock] {
        auto manager = std::make_shared<SynchronizationManager>(
            locator.get<TicketDownloader>(), locator.get<BarcodeAuditDownloader>(),
            locator.get<PartnerDownloader>(), locator.get<PriceDownloader>(),
            locator.get<ZonePriceDownloader>(), locator.get<GateDownloader>(), clock);
        (void)locator.get<SettingsManager>();
        return manager;
    });

    // The access-lock dialogs check what was typed against the deployment's hashes through it.
    locator.registerSingleton<PasswordHashVerifier>(std::make_shared<BcryptPasswordHashVerifier>());
}

} // namespace

// The options are taken by value because this is a coroutine: they are read again after the waits,
// when an object of the caller might be gone. Registrations made before a failure stay in the
// locator; nothing here takes them back.
QCoro::Task<> configureDependencies(DependencyOptions options) {
    // The folders come first because the steps that follow ask AppFolders for them: the change of
    // permissions, the module that opens the store, and the backup manager. An empty option leaves
    // the folder as AppFolders has it.
    if (!options.appSupportFolder.isEmpty())
        AppFolders::setAppSupport(options.appSupportFolder);
    if (!options.documentsFolder.isEmpty())
        AppFolders::setDocuments(options.documentsFolder);
    // New files are made private; those an earlier version wrote readable by all go private too.
    AppFolders::restrictExistingToOwner();
    // A timer source given in the options replaces the system's one for every service built here,
    // because this pointer is the one passed on. The cast is needed since both branches of the
    // conditional must have a common type.
    std::shared_ptr<TimerSource> timers =
        options.timers ? options.timers
                       : std::static_pointer_cast<TimerSource>(std::make_shared<SystemTimerSource>());
    // The clock is chosen in the same way and shared by the backups, the client, the downloaders
    // and the scan and synchronization managers, so a clock given in the options sets the time for
    // them all.
    std::shared_ptr<Clock> clock =
        options.clock ? options.clock : std::static_pointer_cast<Clock>(std::make_shared<SystemClock>());

    ServiceLocator& locator = ServiceLocator::instance();
    // Read before the store is opened, so a configuration that cannot be used ends the start with
    // nothing registered yet. This local pointer also keeps the object alive across the waits
    // below, for the reference passed to registerServices.
    auto deployment = std::make_shared<DeploymentConfig>(readDeploymentConfig(options.deploymentConfigPath));
    locator.registerSingleton<DeploymentConfig>(deployment);
    locator.registerSingleton<TimerSource>(timers);
    locator.registerSingleton<Clock>(clock);

    RegisterModule module(AppFolders::appSupport(), clock, timers, options.deviceInfoSource);
    // Declared outside the try block because the store is needed after it; the block covers only
    // the opening, so its error is reported with its own text and no prefix.
    std::shared_ptr<KeyValueStore> store;
    try {
        // The task is kept in a named local of the coroutine, which stays alive while the wait is
        // suspended.
        auto opening = module.prefs();
        store = co_await opening;
    } catch (const std::exception& error) {
        throw DependencyConfigurationError(error.what());
    }
    locator.registerSingleton<KeyValueStore>(store);
    auto reading = module.deviceInfo();
    // The wait ends here, before registerServices, which is a plain function that cannot suspend
    // and needs the complete record for its device information.
    const Json deviceRecord = co_await reading;
    // Wrapped in a type of its own, so the record is looked up as PlatformDeviceInfo and not as
    // bare Json.
    locator.registerSingleton<PlatformDeviceInfo>(
        std::make_shared<PlatformDeviceInfo>(PlatformDeviceInfo{deviceRecord}));

    // This catches what the constructors of the singletons throw, and also the device manager and
    // the audit cursor store that are built once in there. A factory that is merely registered
    // runs later, so its failure comes out where the service is asked for and not here.
    try {
        registerServices(locator, options, *deployment, timers, clock, store, deviceRecord);
    } catch (const std::exception& error) {
        throw DependencyConfigurationError(std::string("A service of the application failed to build: ") +
                                           error.what());
    }
}

} // namespace quorvel
