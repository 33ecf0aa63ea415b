// The service locator as configureDependencies leaves it: which lookups exist in which layer, which are
// shared, the keys of the cursor stores, and the failures that stop the start.

#include "app/data_folder.h"
#include "core/application/downloader/downloaders.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/config/deployment_config.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/http_client/repository/list_repositories.h"
#include "infrastructure/logging/custom_printer.h"
#include "infrastructure/persistence/backup_trigger.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/files/in_memory_log_storage.h"
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/app/injection_fixture.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/file_mode.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <map>
#include <vector>

namespace quorvel::test {
namespace {

TEST_F(InjectionTest, KeyValueStoragesAreNewEachLookupOverOneStoreWhileSettingsAreShared) {
    configure();
    auto first = service<KeyValueStorageInterface>();
    auto second = service<KeyValueStorageInterface>();
    EXPECT_NE(first, second);
    // Written through one object and read through the other: the two are separate views of the
    // same store.
    first->setString("PROBE", "written through the first");
    EXPECT_EQ(second->getString("PROBE", ""), "written through the first");

    EXPECT_EQ(service<SettingsManager>(), service<SettingsManager>());
    service<SettingsManager>()->setAgent("Gate_North");
    // The settings manager writes to that store too. The key is given here without the "quorvel."
    // prefix that it carries in the document.
    EXPECT_EQ(first->getString("DEVICE_AGENT", ""), "Gate_North");

    EXPECT_EQ(service<AccessControlApiClient>(), service<AccessControlApiClient>());
    EXPECT_EQ(service<NetworkConnectionManager>(), service<NetworkConnectionManager>());
    EXPECT_EQ(service<MyDatabase>(), service<MyDatabase>());
    EXPECT_EQ(service<BackupTrigger>(), service<BackupTrigger>());
    EXPECT_EQ(service<ScanReaderManager>(), service<ScanReaderManager>());
    // Both pointers live until the comparison ends, so a second object cannot reuse the address of
    // the first and pass for the same one.
    EXPECT_NE(service<SynchronizationManager>(), service<SynchronizationManager>());
    EXPECT_NE(service<CurrentDeviceManager>(), service<CurrentDeviceManager>());
    // One per scan screen: each holds its own external session.
    EXPECT_NE(service<ScanTicketManager>(), service<ScanTicketManager>());
    EXPECT_NE(service<SurveyManager>(), service<SurveyManager>());
    // The class and its interface are two lookups that must lead to one client. The cast turns the
    // pointer into the interface's before the addresses are compared.
    EXPECT_EQ(static_cast<AccessControlApiClientInterface*>(service<AccessControlApiClient>().get()),
              service<AccessControlApiClientInterface>().get());
}

// One row of the table below: `lookup` serves the failure trace only, while `name` is passed to
// `get`, and `registered` says whether that call must succeed or throw.
struct LayerCase {
    const char* lookup;
    std::string name;
    std::function<void(const std::string&)> get;
    bool registered;
};

// Hides the interface type behind one signature, so that rows for different interfaces fit in one
// table. The service found is dropped: what counts is whether the lookup throws.
template <class T> std::function<void(const std::string&)> lookupOf() {
    return [](const std::string& name) { (void)ServiceLocator::instance().get<T>(name); };
}

// The table checks absence as well as presence: a repository registered in a layer that does not
// offer it fails the test just as a missing one does.
TEST_F(InjectionTest, EachRepositoryExistsOnlyInTheLayersThatOfferIt) {
    configure();
    const std::vector<LayerCase> cases = {
        {"Zone", "keyValue", lookupOf<ZoneRepositoryInterface>(), true},
        {"Zone", "accessControlApi", lookupOf<ZoneRepositoryInterface>(), true},
        {"Zone", "database", lookupOf<ZoneRepositoryInterface>(), false},
        {"User", "keyValue", lookupOf<UserRepositoryInterface>(), true},
        {"User", "accessControlApi", lookupOf<UserRepositoryInterface>(), false},
        {"User", "database", lookupOf<UserRepositoryInterface>(), false},
        {"Token", "keyValue", lookupOf<TokenRepositoryInterface>(), true},
        {"Token", "accessControlApi", lookupOf<TokenRepositoryInterface>(), false},
        {"Token", "database", lookupOf<TokenRepositoryInterface>(), false},
        {"Barcode", "keyValue", lookupOf<BarcodeRepositoryInterface>(), false},
        {"Barcode", "accessControlApi", lookupOf<BarcodeRepositoryInterface>(), false},
        {"Barcode", "database", lookupOf<BarcodeRepositoryInterface>(), true},
        {"TicketByBarcode", "keyValue", lookupOf<TicketByBarcodeRepositoryInterface>(), false},
        {"TicketByBarcode", "accessControlApi", lookupOf<TicketByBarcodeRepositoryInterface>(), true},
        {"TicketByBarcode", "database", lookupOf<TicketByBarcodeRepositoryInterface>(), false},
        {"ExternalScan", "keyValue", lookupOf<ExternalScanRepositoryInterface>(), false},
        {"ExternalScan", "accessControlApi", lookupOf<ExternalScanRepositoryInterface>(), true},
        {"ExternalScan", "database", lookupOf<ExternalScanRepositoryInterface>(), false},
        {"Device", "keyValue", lookupOf<DeviceRepositoryInterface>(), true},
        {"Device", "accessControlApi", lookupOf<DeviceRepositoryInterface>(), true},
        {"Device", "database", lookupOf<DeviceRepositoryInterface>(), false},
        {"Gate", "keyValue", lookupOf<GateRepositoryInterface>(), true},
        {"Gate", "accessControlApi", lookupOf<GateRepositoryInterface>(), true},
        {"Gate", "database", lookupOf<GateRepositoryInterface>(), true},
        {"AccessRight", "keyValue", lookupOf<AccessRightRepositoryInterface>(), false},
        {"AccessRight", "accessControlApi", lookupOf<AccessRightRepositoryInterface>(), true},
        {"AccessRight", "database", lookupOf<AccessRightRepositoryInterface>(), true},
        {"Survey", "keyValue", lookupOf<SurveyRepositoryInterface>(), false},
        {"Survey", "accessControlApi", lookupOf<SurveyRepositoryInterface>(), true},
        {"Survey", "database", lookupOf<SurveyRepositoryInterface>(), true},
        // Services and cursor stores have no instance name.
        {"SynchronizationTicket", "", lookupOf<SynchronizationTicketInterface>(), true},
        {"SynchronizationTicket", "keyValue", lookupOf<SynchronizationTicketInterface>(), false},
        {"SynchronizationManager", "", lookupOf<SynchronizationManager>(), true},
        {"CurrentDeviceManager", "", lookupOf<CurrentDeviceManager>(), true},
        {"TicketDownloader", "", lookupOf<TicketDownloader>(), true},
        {"SurveyDownloader", "", lookupOf<SurveyDownloader>(), true},
        {"ShowDownloader", "", lookupOf<ShowDownloader>(), true},
        {"ZoneRuleDownloader", "", lookupOf<ZoneRuleDownloader>(), true},
        {"ZoneEventDownloader", "", lookupOf<ZoneEventDownloader>(), true},
        {"GatePriceDownloader", "", lookupOf<GatePriceDownloader>(), true},
        {"DeploymentConfig", "", lookupOf<DeploymentConfig>(), true},
        {"TimerSource", "", lookupOf<TimerSource>(), true},
        {"Clock", "", lookupOf<Clock>(), true},
    };
    for (const LayerCase& c : cases) {
        // Names the row in a failure message, for instance: Zone "database".
        SCOPED_TRACE(std::string(c.lookup) + " \"" + c.name + "\"");
        if (c.registered) {
            EXPECT_NO_THROW(c.get(c.name));
        } else {
            // The exact type matters: a service that is registered but fails while it is built
            // raises something else, and must not count as absent.
            EXPECT_THROW(c.get(c.name), ServiceNotFoundError);
        }
    }

    // The table proves that both names exist, not that they lead to the right layer. The casts to
    // the concrete classes would show the two swapped.
    EXPECT_NE(dynamic_cast<key_value::ZoneRepository*>(service<ZoneRepositoryInterface>("keyValue").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<api::ZoneRepository*>(service<ZoneRepositoryInterface>("accessControlApi").get()),
              nullptr);
    // The locator hands out the time the start was given.
    EXPECT_EQ(service<Clock>().get(), static_cast<Clock*>(time.get()));
    // The same VirtualTime stands behind both lookups. Its two base parts may lie at different
    // addresses, so each comparison is made on the pointer type of its own interface.
    EXPECT_EQ(service<TimerSource>().get(), static_cast<TimerSource*>(time.get()));
}

// Gives a write to run later, with the interface looked up at that moment. The test below looks at
// the key under which the cursor lands and not at its value, so one path serves for every store.
template <class Interface> std::function<void()> cursorWrite() {
    return [] {
        runTask(service<Interface>()->insert(Synchronization(Json::object(), std::string("/api/x/1"))));
    };
}

TEST_F(InjectionTest, EachCursorStoreKeepsItsCursorUnderItsOwnKey) {
    configure();
    const std::vector<std::pair<std::string, std::function<void()>>> cursors = {
        {"ticketLastSync", cursorWrite<SynchronizationTicketInterface>()},
        {"barcodeAuditLastSync", cursorWrite<SynchronizationBarcodeAuditInterface>()},
        {"zoneEventLastSync", cursorWrite<SynchronizationZoneEventInterface>()},
        {"showLastSync", cursorWrite<SynchronizationShowInterface>()},
        {"priceLastSync", cursorWrite<SynchronizationPriceInterface>()},
        {"gateLastSync", cursorWrite<SynchronizationGateInterface>()},
        {"gatePriceLastSync", cursorWrite<SynchronizationGatePriceInterface>()},
        {"zonePriceLastSync", cursorWrite<SynchronizationZonePriceInterface>()},
        {"zoneRuleLastSync", cursorWrite<SynchronizationZoneRuleInterface>()},
        {"partnerLastSync", cursorWrite<SynchronizationPartnerInterface>()},
        // Misspelt: earlier documents hold the survey cursor under this key.
        {"survyeLastSync", cursorWrite<SynchronizationSurveyInterface>()},
    };
    // Reads the store directly, without the cursor classes, so that the key itself is checked and
    // not merely that a cursor can be read back.
    auto store = service<KeyValueStore>();
    for (const auto& [key, write] : cursors) {
        SCOPED_TRACE(key);
        // The key must still be free just before its own write. If an earlier row's store had
        // written under it, this would stop the test; without the check, the shared key would look
        // right.
        ASSERT_FALSE(store->value(key).has_value());
        write();
        EXPECT_TRUE(store->value(key).has_value());
    }
}

TEST_F(InjectionTest, TheDefaultHostComesFromTheDeploymentUnlessTheStartNamesOne) {
    configure();
    // The host is a plain string in the locator, so it is told from other strings by its name.
    EXPECT_EQ(*service<std::string>("access_control_api_host"), "global-prod.quorvel.invalid");
    EXPECT_EQ(service<AccessControlApiClient>()->address().authority, "global-prod.quorvel.invalid");

    // Empties the locator, so that the values read below can come from the second start only.
    ServiceLocator::instance().reset();
    DependencyOptions given = options();
    // The registered string keeps the whole text, path included; the client splits it and has
    // "/edge" as its path prefix.
    given.defaultHost = "127.0.0.1:4443/edge";
    configure(given);
    EXPECT_EQ(*service<std::string>("access_control_api_host"), "127.0.0.1:4443/edge");
    EXPECT_EQ(service<AccessControlApiClient>()->address().pathPrefix, "/edge");
}

TEST_F(InjectionTest, TheClientReachesTheServerItWasPointedAtTrustingTheGivenRoots) {
    FakeAccessControlServer server;
    DependencyOptions given = options();
    given.defaultHost = server.host();
    given.extraTrustedRoots = FakeAccessControlServer::caCertificate();
    // The options are copied into the call, so `given` can be changed and used for the second
    // start.
    configure(given);
    EXPECT_TRUE(runTask(service<AccessControlApiClient>()->testConnection()));

    // Without the test CA the same server is refused.
    ServiceLocator::instance().reset();
    // The server and its address stay the same: the trusted roots are the one input that differs
    // between the two starts.
    given.extraTrustedRoots.clear();
    configure(given);
    // A refused certificate comes back as false from testConnection(), not as an exception.
    EXPECT_FALSE(runTask(service<AccessControlApiClient>()->testConnection()));
}

TEST_F(InjectionTest, BadCertificatesAreAllowedOrNotForTheWholeRunAsTheSettingStoodAtStart) {
    FakeAccessControlServer server(TlsIdentity::selfSigned());
    DependencyOptions given = options();
    given.defaultHost = server.host();
    // Has to be in the document before the start, as the start is when this setting takes effect
    // for the client.
    writeDocument(R"({"quorvel.ALLOW_BAD_CERTIFICATES": true})");
    configure(given);
    auto client = service<AccessControlApiClient>();
    EXPECT_TRUE(runTask(client->testConnection())) << "the self-signed server is pinned and reached";
    // Switched off during the run, it still holds for a new connection: a second server with the same
    // certificate, reached through the host setting.
    FakeAccessControlServer sameCertificate(TlsIdentity::selfSigned());
    service<SettingsManager>()->setAllowBadCertificates(false);
    // Points the running client at another server. Asking the first one again could reuse an open
    // connection and would prove nothing about new ones.
    service<SettingsManager>()->setAccessControlApiHost(sameCertificate.host());
    EXPECT_TRUE(runTask(client->testConnection())) << "a change applies at the next start only";
    // With the host setting emptied, the next start goes back to the default host, the first
    // server.
    service<SettingsManager>()->setAccessControlApiHost("");
    // The second start reads the document from disk, so the changed settings must be written out
    // first.
    ASSERT_TRUE(service<KeyValueStore>()->flush());

    // The test's own pointer would keep the old client alive after the locator has let go of it.
    client.reset();
    ServiceLocator::instance().reset();
    configure(given);
    EXPECT_FALSE(service<SettingsManager>()->getAllowBadCertificates());
    // The same server that the first start reached is refused now: the stored setting is the
    // difference.
    EXPECT_FALSE(runTask(service<AccessControlApiClient>()->testConnection()));
}

TEST_F(InjectionTest, TheDeviceInformationLineIsTheFirstThatTheRegistrationsLog) {
    writeDocument(R"({"quorvel.DEVICE_AGENT": "Gate_North"})");
    // Set up before the start, so that no line can come earlier unseen; lines below the info level
    // are left out.
    CapturedLog log(LogLevel::info);
    configure();
    ASSERT_FALSE(log.records().empty());
    // Finding the text at position 0 makes this a test of how the line begins, not of what it
    // contains.
    EXPECT_EQ(log.records().front().message.rfind("Device Info : ", 0), 0u) << log.records().front().message;
    // The computer name is the one promptDeviceInfo() answers, so the line carries the platform's
    // reply.
    EXPECT_NE(log.records().front().message.find("GATE-PC-3"), std::string::npos);
}

// Keeps messages and exceptions in one list, so a test can compare what was reported and in which
// order.
struct RecordingCrashReports : CrashReportingClient {
    std::vector<std::string> events;
    void captureMessage(const std::string& message, const std::string&) override {
        events.push_back(message);
    }
    void captureException(const std::string&, const std::string&,
                          const std::map<std::string, std::string>& hint) override {
        // An exception is noted by the log message in its hint; at() throws when the hint has
        // none.
        events.push_back(hint.at("message"));
    }
};

// The printer and the log storage as the program wires them, over the settings of the program's own
// registrations: each change made through the settings manager applies from the next line.
TEST_F(InjectionTest, TheLogSettingsDecideWhatTheDaysFileAndCrashReportingReceiveFromTheNextLine) {
    configure();
    auto settings = service<SettingsManager>();
    // Takes a local date and time, so the day in the expected file names does not depend on the
    // machine's time zone. Milliseconds times 1000 give the microseconds the clock counts in.
    const auto localMicros = [](QDate date, QTime clock) {
        return QDateTime(date, clock, Qt::LocalTime).toMSecsSinceEpoch() * 1000;
    };
    time->setNow(localMicros(QDate(2026, 3, 7), QTime(8, 0)));
    const QString logs = documentsFolder() + "/Logs";
    ASSERT_TRUE(QDir().mkpath(logs));
    // Both files are made empty at the same moment, so the date in the name is what tells their
    // ages apart: 10 and 5 days on 7 March.
    for (const char* old : {"quorvel_logs_20260225.txt", "quorvel_logs_20260302.txt"}) {
        QFile file(logs + "/" + old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    InMemoryLogStorage storage(
        *time, [this] { return documentsFolder(); }, InMemoryLogStorage::retentionDaysFromSettings);
    CustomPrinter printer(storage);
    auto crashReports = std::make_shared<RecordingCrashReports>();
    printer.setCrashReportingClient(crashReports);
    // Flushes after each line, so the file can be read at once and a setting changed afterwards
    // cannot touch a line still waiting. The flush must report success even when the file is
    // switched off.
    const auto print = [&](LogLevel level, const std::string& message) {
        printer.print(LogRecord{level, message, {}, {}, time->nowMicros()});
        EXPECT_TRUE(storage.flushToFile());
    };
    // Gives the text after the last "- " of each line, so a message used here must not contain
    // these two characters itself. The empty piece after the last line break has none and is
    // skipped; a file that is not there gives an empty list.
    const auto fileLines = [&](const QString& day) {
        QFile file(logs + "/quorvel_logs_" + day + ".txt");
        std::vector<std::string> messages;
        if (!file.open(QIODevice::ReadOnly))
            return messages;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (const auto dash = line.lastIndexOf("- "); dash >= 0)
                messages.push_back(line.mid(dash + 2).toStdString());
        }
        return messages;
    };
    const auto present = [&](const char* name) { return QFile::exists(logs + "/" + name); };

    // Set before the first line is printed, because that line starts the day's file and with it
    // the removal of old ones.
    settings->setLogFileRetentionDays(7);
    print(LogLevel::debug, "debug at the defaults");
    EXPECT_FALSE(present("quorvel_logs_20260225.txt")) << "10 days old, beyond 7";
    EXPECT_TRUE(present("quorvel_logs_20260302.txt"));

    // With 2, the info line stays out of the file and the warning goes in.
    settings->setLogFileLevel(2);
    print(LogLevel::info, "info above the file level");
    print(LogLevel::warning, "warning at the file level");
    settings->setLogFileEnable(false);
    print(LogLevel::error, "error with the file off");
    // Two of the four lines printed so far: the info was below the level and the error came with
    // the file off.
    EXPECT_EQ(fileLines("20260307"),
              (std::vector<std::string>{"debug at the defaults", "warning at the file level"}));
    EXPECT_EQ(storage.getAllLogs().size(), 4u) << "the buffer keeps every line";

    // The crash-report level is separate from the file's: the file is still off here, and the
    // warning is reported all the same.
    settings->setLogSentryLevel(2);
    print(LogLevel::info, "info below the crash-report level");
    print(LogLevel::warning, "warning reported");
    settings->setLogSentryEnable(false);
    print(LogLevel::error, "error with crash reports off");
    // The first event dates from before the level was changed: the error was reported although the
    // file was off. The earlier warning is missing, so the level in force by default lies above
    // warnings. The last error came after reporting was switched off.
    EXPECT_EQ(crashReports->events,
              (std::vector<std::string>{"error with the file off", "warning reported"}));

    // The retention is read again when the next day's file is started.
    settings->setLogFileEnable(true);
    // Has no effect on the files yet: the old ones are looked at again when the line printed after
    // midnight starts a new file.
    settings->setLogFileRetentionDays(3);
    // Five minutes into 8 March: the file of 2 March is now 6 days old and goes, that of 7 March
    // is one day old and stays.
    time->setNow(localMicros(QDate(2026, 3, 8), QTime(0, 5)));
    print(LogLevel::warning, "the next day");
    EXPECT_FALSE(present("quorvel_logs_20260302.txt")) << "6 days old, beyond 3";
    EXPECT_TRUE(present("quorvel_logs_20260307.txt"));
}

// What an earlier version left readable by every user (folders 0755, files 0644 under the umask 022) is the
// user's alone once the program has started; a link is neither followed nor changed, nor what it points at.
TEST_F(InjectionTest, EarlierLogFilesAndFoldersBecomePrivateAtStart) {
    const QString logs = documentsFolder() + "/Logs";
    const QString outside = tempFile("elsewhere.txt");
    {
        // The mask removes write access for group and others: folders get 0777 without 022, so
        // 0755, and files 0666 without 022, so 0644. It ends with the block, so the start below
        // runs under the process's own mask.
        const ScopedUmask commonUmask(022);
        ASSERT_TRUE(QDir().mkpath(logs + "/older"));
        // Covers the day's file, a numbered one, an export, a file one folder deeper and a backup
        // of the settings, plus the file outside that the link will point at.
        for (const QString& file :
             {logs + "/quorvel_logs_20251120.txt", logs + "/quorvel_logs_20251120_1.txt",
              logs + "/quorvel_logs_export_20251120.txt", logs + "/older/quorvel_logs_20251001.txt",
              supportFolder() + "/quorvel_prefs_backup_auto_2025-11-20_08-00-00.json", outside}) {
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::WriteOnly)) << file.toStdString();
            written.write("line\n");
        }
        ASSERT_TRUE(QFile::link(outside, logs + "/link.txt"));
    }
    // Makes sure that the modes are open to begin with; otherwise the checks after the start could
    // pass without it having changed anything.
    ASSERT_EQ(fileMode(logs), 0755);
    ASSERT_EQ(fileMode(outside), 0644);

    configure();

    struct Expected {
        QString path;
        int mode;
    };
    // Folders keep the execute bit for their owner, without which they cannot be entered: 0700
    // against 0600 for files. The last entry must stay as it was: a mode set through the link
    // would land on this file.
    const std::vector<Expected> expected{
        {logs, 0700},
        {logs + "/older", 0700},
        {logs + "/quorvel_logs_20251120.txt", 0600},
        {logs + "/quorvel_logs_20251120_1.txt", 0600},
        {logs + "/quorvel_logs_export_20251120.txt", 0600},
        {logs + "/older/quorvel_logs_20251001.txt", 0600},
        {supportFolder(), 0700},
        {supportFolder() + "/quorvel_prefs_backup_auto_2025-11-20_08-00-00.json", 0600},
        {outside, 0644},
    };
    // Uses EXPECT with the path as its message, so that one run shows every entry with a wrong
    // mode.
    for (const auto& entry : expected) {
        EXPECT_EQ(fileMode(entry.path), entry.mode) << entry.path.toStdString();
    }
    // The link has not been replaced by a private copy of its target either.
    EXPECT_TRUE(QFileInfo(logs + "/link.txt").isSymLink());
}

TEST(ApplicationDataFolderTest, IsTheFolderOfTheFileHoldingTheApplicationCode) {
    // Linked into this test program here, as into app.so in the data folder beside the program.
    EXPECT_EQ(applicationDataFolder(), QCoreApplication::applicationDirPath());
}

// Two kinds of unusable configuration: a file that is not there, and one that is valid JSON but
// has no hosts in it.
TEST_F(InjectionTest, ADeploymentConfigurationThatCannotBeUsedStopsTheStartNamingIt) {
    DependencyOptions given = options();
    given.deploymentConfigPath = tempFile("missing.json");
    // If the start went through, the text would be "no error" and both searches below would fail
    // and show it.
    const std::string error = errorText([&] { configure(given); });
    EXPECT_NE(error.find("deployment configuration"), std::string::npos) << error;
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;

    QFile broken(tempFile("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(R"({"hosts": {}})");
    // Closing writes out what is still buffered; before that, the start could read an empty file.
    broken.close();
    given.deploymentConfigPath = broken.fileName();
    EXPECT_THROW(configure(given), DependencyConfigurationError);
}

// The folder standing at the document's path holds another one, so it is not empty and a plain
// removal fails as well as opening it.
TEST_F(InjectionTest, AStoreBeyondRepairStopsTheStartNamingTheStore) {
    // A folder in place of the document: neither deleted nor opened.
    ASSERT_TRUE(QDir().mkpath(documentPath() + "/inside"));
    testing::internal::CaptureStdout();
    std::string error;
    try {
        configure();
    } catch (const DependencyConfigurationError& failure) {
        // Stays empty when the start succeeds, so the searches below fail in that case too.
        error = failure.what();
    }
    // Ends the capture before the first check, so that the messages of failed checks reach the
    // console and not the captured text.
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(error.find("key-value store"), std::string::npos) << error;
    EXPECT_NE(error.find("quorvel_prefs.json"), std::string::npos) << error;
    EXPECT_NE(console.find("ERROR: Key-value store is beyond repair: "), std::string::npos) << console;
    // The start stopped before the settings were registered, so nothing can look them up over a
    // store that does not work.
    EXPECT_FALSE(ServiceLocator::instance().isRegistered<SettingsManager>());
}

} // namespace
} // namespace quorvel::test
