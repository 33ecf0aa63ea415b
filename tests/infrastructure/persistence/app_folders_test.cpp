// Every file the system writes takes its folder from AppFolders: pointed at a temporary folder, a day of
// work leaves nothing in the user's own folders.

#include "infrastructure/persistence/app_folders.h"

#include "core/application/downloader/downloaders.h"
#include "infrastructure/http_client/repository/barcode_audit_repository.h"
#include "infrastructure/http_client/repository/list_repositories.h"
#include "infrastructure/logging/custom_printer.h"
#include "infrastructure/persistence/backup_manager.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"
#include "infrastructure/persistence/files/in_memory_log_storage.h"
#include "infrastructure/persistence/files/log_storage.h"
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "infrastructure/persistence/key_value/synchronization_repositories.h"
#include "tests/infrastructure/http_client/api_client_fixture.h"
#include "tests/support/download_stand_ins.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"
#include "tests/support/fake_server/venue_generator.h"
#include "tests/support/file_mode.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace quorvel::test {
namespace {

// Every file under the folder, as paths relative to it.
QStringList filesUnder(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Points HOME and the XDG folders at a temporary home for the object's life, so that a file written to a
// standard location instead of an AppFolders one lands there and is seen.
class RedirectedHome {
public:
    RedirectedHome() {
        const QDir root(_home.path());
        const std::map<const char*, QString> folders = {
            {"HOME", root.path()},
            {"XDG_DATA_HOME", root.filePath(".local/share")},
            {"XDG_CONFIG_HOME", root.filePath(".config")},
            {"XDG_CACHE_HOME", root.filePath(".cache")},
            {"XDG_STATE_HOME", root.filePath(".local/state")},
            {"XDG_RUNTIME_DIR", root.filePath("runtime")},
        };
        for (const auto& [name, path] : folders) {
            if (const char* previous = std::getenv(name))
                _previous[name] = previous;
            else
                _previous[name] = std::nullopt;
            ::setenv(name, QFile::encodeName(path).constData(), 1);
        }
        // The runtime folder must exist and be the user's alone, or Qt falls back to another one.
        QDir().mkpath(folders.at("XDG_RUNTIME_DIR"));
        QFile::setPermissions(folders.at("XDG_RUNTIME_DIR"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~RedirectedHome() {
        for (const auto& [name, value] : _previous) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    RedirectedHome(const RedirectedHome&) = delete;
    RedirectedHome& operator=(const RedirectedHome&) = delete;

    // The files written in the home, but for the runtime folder's own (sockets, locks).
    QStringList filesWritten() const {
        QStringList files = filesUnder(_home.path());
        files.removeIf([](const QString& file) { return file.startsWith("runtime/"); });
        return files;
    }

private:
    QTemporaryDir _home;
    std::map<const char*, std::optional<std::string>> _previous;
};

// First base: the home is redirected before the fake server and client exist.
class AppFoldersTest : public RedirectedHome, public ApiClientTest {
protected:
    AppFoldersTest() {
        AppFolders::setAppSupport(QDir(_folders.path()).filePath("support"));
        AppFolders::setDocuments(QDir(_folders.path()).filePath("documents"));
    }
    ~AppFoldersTest() override {
        AppFolders::setAppSupport({});
        AppFolders::setDocuments({});
    }

    QStringList filesInAppFolders() const { return filesUnder(_folders.path()); }
    QString appFoldersRoot() const { return _folders.path(); }

private:
    QTemporaryDir _folders;
};

// Every entry under the folder whose permission bits are not those of the user alone (0600 for a file, 0700
// for a folder), as "path mode".
QStringList notPrivateUnder(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const int mode = fileMode(path);
        if (mode != (QFileInfo(path).isDir() ? 0700 : 0600))
            found << QDir(folder).relativeFilePath(path) + " " + QString::number(mode, 8);
    }
    found.sort();
    return found;
}

// A day of work under the common umask 022 leaves every file it wrote where the other users of the machine
// read nothing: the database with its write-ahead log, the search index, the key-value document and its key,
// the backups, the day's log file and its export.
TEST_F(AppFoldersTest, ADownloadAStampABackupAndADayOfLogsWriteOnlyInTheAppFoldersAndForTheUserAlone) {
    const ScopedUmask commonUmask(022);
    // The program's own printer and log buffer, for this test only.
    struct InstalledPrinter {
        std::shared_ptr<CustomPrinter> printer =
            std::make_shared<CustomPrinter>(InMemoryLogStorage::instance());
        InstalledPrinter() { Logger::instance().addPrinter(printer); }
        ~InstalledPrinter() { Logger::instance().removePrinter(printer); }
    } installed;

    // The stores as the program builds them: every path from its default.
    auto keyValue = std::make_shared<KeyValueStore>();
    auto database = std::make_shared<MyDatabase>();
    auto api = std::make_shared<AccessControlApiClient>(
        "unused.invalid",
        AccessControlApiClient::Dependencies{settings, std::make_shared<key_value::TokenRepository>(keyValue),
                                             std::make_shared<key_value::UserRepository>(keyValue), time,
                                             time, nullptr, nullptr});
    api->addTrustedRootCertificates(FakeAccessControlServer::caCertificate());
    run(api->connect("agent@venue.test", "s3cret pass"));

    const GeneratedVenue venue = generateVenue({.seed = 5, .tickets = 40});
    venue.serveOn(server);
    auto downloadSettings = std::make_shared<FakeDownloadSettings>();
    const DownloaderServices services{downloadSettings, [api]() { return api->fetchServerDateUtc(); }, time};
    auto tickets = std::make_shared<TicketDownloader>(
        std::make_shared<api::TicketRepository>(api), std::make_shared<db::TicketRepository>(database),
        std::make_shared<key_value::SynchronizationTicketRepository>(keyValue), services);
    DownloadEvents downloaded;
    downloaded.listenTo(tickets->stream());
    run(tickets->download(Json::object(), false, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloaded.ended(); }, 20'000));
    ASSERT_TRUE(downloaded.done()) << testing::PrintToString(downloaded.errors);

    FakeStampEndpoints endpoints(server);
    auto localStamps = std::make_shared<db::BarcodeAuditRepository>(database);
    const Json ticket = venue.records(venue_endpoint::tickets).front();
    run(localStamps->insertOrUpdateAll({BarcodeAudit::fromJson(Json{
        {"id", "local-1"},
        {"ticket", ticket["@id"]},
        {"zoneRule", "/api/zone_rules/3"},
        {"device", "/api/scan/devices/9"},
        {"barcode", "QV1"},
        {"type", BarcodeAuditType::marked},
        {"status", barcode_audit_status::waiting},
        {"compostedAt", "2026-03-01T18:00:00.000Z"},
    })}));
    auto stamps = std::make_shared<BarcodeAuditDownloader>(
        std::make_shared<api::BarcodeAuditRepository>(api), localStamps,
        std::make_shared<key_value::SynchronizationBarcodeAuditRepository>(keyValue), services);
    EXPECT_EQ(run(stamps->upload()), 0);
    EXPECT_EQ(database->countBarcodeAuditsWaitingForUpload(), 0) << "the stamp was sent and recorded";

    ASSERT_TRUE(run(keyValue->written()));
    BackupManager backups;
    EXPECT_TRUE(run(backups.createBackup(BackupType::automatic)));
    EXPECT_TRUE(run(backups.createBackup(BackupType::manual)));

    log::w("End of the day");
    EXPECT_TRUE(InMemoryLogStorage::instance().flushToFile());
    const std::optional<QString> exported = run(LogStorageManager().exportLogs());
    ASSERT_TRUE(exported);

    EXPECT_EQ(filesWritten().join(", ").toStdString(), "") << "written outside the AppFolders";
    const QStringList written = filesInAppFolders();
    for (const QString& expected :
         {QStringLiteral("documents/quorvel_db.sqlite"), QStringLiteral("support/quorvel_prefs.json"),
          QStringLiteral("support/quorvel_token.key")}) {
        EXPECT_TRUE(written.contains(expected)) << expected.toStdString();
    }
    for (const QString& start : {QStringLiteral("documents/Logs/quorvel_logs_"),
                                 QStringLiteral("support/quorvel_prefs_backup_auto_"),
                                 QStringLiteral("support/quorvel_prefs_backup_manual_")}) {
        EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                                [&](const QString& file) { return file.startsWith(start); }))
            << start.toStdString() << " in " << written.join(", ").toStdString();
    }
    EXPECT_TRUE(exported->startsWith(QDir(AppFolders::documents()).filePath("Logs/")));

    // While the database is open.
    for (const QString& expected : {QStringLiteral("documents/quorvel_db.sqlite-wal"),
                                    QStringLiteral("documents/quorvel_db.sqlite-shm"),
                                    QStringLiteral("documents/quorvel_db.sqlite-search")}) {
        EXPECT_TRUE(written.contains(expected)) << expected.toStdString();
    }
    EXPECT_EQ(notPrivateUnder(appFoldersRoot()).join(", ").toStdString(), "");
}

} // namespace
} // namespace quorvel::test
