#pragma once

#include "core/application/downloader/downloaders.h"
#include "infrastructure/http_client/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "infrastructure/persistence/key_value/synchronization_repositories.h"
#include "tests/infrastructure/http_client/api_client_fixture.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"
#include "tests/support/in_memory_barcode_audit_repository.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

struct PlainDownloadSettings final : DownloadSettings {
    std::int64_t accessControlApiPageSize() const override { return 200; }
    bool downloadOnlyValidTicketsEnable() const override { return false; }
};

// A logged-in client, the fake server with its stamp endpoints, the server's and the local stamp
// repositories, and the download cursors in a key-value document of a fresh folder.
class StampUploadTest : public ApiClientTest {
protected:
    StampUploadTest() {
        run(client->connect("agent@venue.test", "s3cret pass"));
        server.clearRequests();
    }

    // The local database side of every stamp test. Built here only, so that the tests move to the
    // database layer's repository by changing this one function.
    std::shared_ptr<BarcodeAuditRepositoryInterface> makeLocalStamps() {
        return std::make_shared<InMemoryBarcodeAuditRepository>();
    }

    DownloaderServices downloaderServices() {
        return {std::make_shared<PlainDownloadSettings>(),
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
            {"type", barcode_audit_type::marked},
            {"status", status},
            {"agent", "north_gate"},
            {"compostedAt", DateTime::fromSeconds(1'772'388'000 + number, true).toIso8601String()},
            {"gate", "/api/gates/2"},
            {"zone", "/api/zones/1"},
        });
        made.nbPostHttp = posts;
        return made;
    }

    static std::string keyOf(const BarcodeAudit& made) {
        return FakeStampEndpoints::keyOf(api::BarcodeAuditRepository::postBody(made));
    }

    static void seed(BarcodeAuditRepositoryInterface& local, std::vector<BarcodeAudit> stamps) {
        run(local.insertOrUpdateAll(std::move(stamps)));
    }

    // Every local stamp.
    static std::vector<BarcodeAudit> rowsOf(BarcodeAuditRepositoryInterface& local) {
        return run(local.find(FindArgs{std::nullopt, 1'000'000, std::nullopt}));
    }

    static std::optional<BarcodeAudit> rowOf(BarcodeAuditRepositoryInterface& local,
                                             const BarcodeAudit& made) {
        for (BarcodeAudit& row : rowsOf(local)) {
            if (keyOf(row) == keyOf(made)) {
                return row;
            }
        }
        return std::nullopt;
    }

    QTemporaryDir folder;
    std::shared_ptr<KeyValueStore> keyValues =
        std::make_shared<KeyValueStore>(QDir(folder.path()).filePath("quorvel_prefs.json"));
    FakeStampEndpoints endpoints{server};
    std::shared_ptr<api::BarcodeAuditRepository> serverStamps =
        std::make_shared<api::BarcodeAuditRepository>(client);
};

} // namespace quorvel::test
