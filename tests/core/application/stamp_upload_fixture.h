#pragma once

#include "core/application/downloader/downloaders.h"
#include "infrastructure/http_client/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "infrastructure/persistence/key_value/synchronization_repositories.h"
#include "tests/infrastructure/http_client/api_client_fixture.h"
#include "tests/support/download_stand_ins.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

// A logged-in client, the fake server with its stamp endpoints, the server's stamp repository, local
// databases in a fresh folder and the download cursors in a key-value document there.
class StampUploadTest : public ApiClientTest {
protected:
    StampUploadTest() {
        run(client->connect("agent@venue.test", "s3cret pass"));
        server.clearRequests();
    }

    // A new, empty database file of its own.
    std::shared_ptr<MyDatabase> makeLocalDatabase() {
        const QString subfolder = "database-" + QString::number(++_databases);
        EXPECT_TRUE(QDir(folder.path()).mkdir(subfolder));
        return std::make_shared<MyDatabase>(QDir(folder.path()).filePath(subfolder));
    }

    // The local side of every stamp test: the database layer's stamp repository.
    std::shared_ptr<BarcodeAuditRepositoryInterface>
    makeLocalStamps(std::shared_ptr<MyDatabase> database = nullptr) {
        return std::make_shared<db::BarcodeAuditRepository>(database ? std::move(database)
                                                                     : makeLocalDatabase());
    }

    DownloaderServices downloaderServices() {
        return {std::make_shared<FakeDownloadSettings>(),
                [api = client]() { return api->fetchServerDateUtc(); }, time};
    }

    std::shared_ptr<BarcodeAuditDownloader>
    makeDownloader(std::shared_ptr<BarcodeAuditRepositoryInterface> local) {
        return std::make_shared<BarcodeAuditDownloader>(
            serverStamps, std::move(local),
            std::make_shared<key_value::SynchronizationBarcodeAuditRepository>(keyValues),
            downloaderServices());
    }

    // Stamp `number` of the venue, made on this device, with its upload state.
    static BarcodeAudit stamp(int number, std::int64_t status = barcode_audit_status::waiting,
                              std::optional<std::int64_t> posts = 0) {
        const std::string n = std::to_string(number);
        BarcodeAudit made = BarcodeAudit::fromJson(Json{
            {"id", "local-" + n},
            {"ticket", "/api/ticket_optim/tickets/" + n},
            {"zoneRule", "/api/zone_rules/3"},
            {"device", "/api/scan/devices/9"},
            {"barcode", "QV" + n},
            {"type", BarcodeAuditType::marked},
            {"status", status},
            {"agent", "north_gate"},
            {"compostedAt", DateTime::fromSeconds(1'772'388'000 + number, true).toIso8601String()},
            {"gate", "/api/gates/2"},
            {"zone", "/api/zones/1"},
        });
        made.nbPostHttp = posts;
        return made;
    }

    // The same stamp without a barcode: SQLite never finds it again by its key.
    static BarcodeAudit withoutBarcode(BarcodeAudit made) {
        made.barcode.reset();
        return made;
    }

    // What makes two copies one stamp, whatever the form of their time.
    static std::string keyOf(BarcodeAudit made) {
        if (made.compostedAt) {
            made.compostedAt = made.compostedAt->toUtc();
        }
        return FakeStampEndpoints::keyOf(api::BarcodeAuditRepository::postBody(made));
    }

    static void seed(BarcodeAuditRepositoryInterface& local, std::vector<BarcodeAudit> stamps) {
        run(local.insertOrUpdateAll(std::move(stamps)));
    }

    // Every local stamp.
    static std::vector<BarcodeAudit> rowsOf(BarcodeAuditRepositoryInterface& local) {
        return run(local.find(FindArgs{std::nullopt, 1'000'000, std::nullopt}));
    }

    // The one local row of the stamp, whatever its id became; none (and a failure) unless there is
    // exactly one.
    static std::optional<BarcodeAudit> rowOf(BarcodeAuditRepositoryInterface& local,
                                             const BarcodeAudit& made) {
        std::vector<BarcodeAudit> rows;
        for (BarcodeAudit& row : rowsOf(local)) {
            if (keyOf(row) == keyOf(made)) {
                rows.push_back(std::move(row));
            }
        }
        EXPECT_EQ(rows.size(), 1u) << "local rows of the stamp " << keyOf(made);
        return rows.size() == 1 ? std::optional(std::move(rows.front())) : std::nullopt;
    }

    QTemporaryDir folder;
    std::shared_ptr<KeyValueStore> keyValues =
        std::make_shared<KeyValueStore>(QDir(folder.path()).filePath("quorvel_prefs.json"));
    FakeStampEndpoints endpoints{server};
    std::shared_ptr<api::BarcodeAuditRepository> serverStamps =
        std::make_shared<api::BarcodeAuditRepository>(client);

private:
    int _databases = 0;
};

} // namespace quorvel::test
