// The stamps a device uploaded, as the server gives them back after the configuration is deleted and
// downloaded again: the device's own entries return, and with them the limits they put on a ticket.
#include "tests/core/application/scan/scan_session_fixture.h"

#include "core/application/downloader/downloaders.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/result_display_status.h"
#include "infrastructure/http_client/repository/barcode_audit_repository.h"
#include "tests/support/download_stand_ins.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"

#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

class ScanSessionRedownloadTest : public ScanSessionTest {
protected:
    // The stamp download as the program builds it, over the device's database and its own cursor.
    std::shared_ptr<BarcodeAuditDownloader>
    stampDownloader(std::shared_ptr<CursorStore<SynchronizationBarcodeAuditInterface>> cursor) {
        auto api = client;
        const DownloaderServices services{std::make_shared<FakeDownloadSettings>(),
                                          [api]() { return api->fetchServerDateUtc(); }, time};
        return std::make_shared<BarcodeAuditDownloader>(
            std::make_shared<api::BarcodeAuditRepository>(client),
            locator.get<BarcodeAuditRepositoryInterface>("database"), std::move(cursor), services);
    }

    std::size_t devicePassages() {
        const auto stamps = deviceStamps();
        return std::size_t(std::count_if(stamps.begin(), stamps.end(), [](const BarcodeAudit& stamp) {
            return stamp.type == BarcodeAuditType::marked;
        }));
    }

    FakeStampEndpoints stampServer{server};
};

TEST_F(ScanSessionRedownloadTest, TheDevicesOwnEntriesComeBackAfterARedownloadAndKeepTheMinimumInterval) {
    Json rule = ruleJson("/api/zone_rules/1", "1", "2025-12-31T00:00:00Z", "2026-01-02T00:00:00Z", 3);
    rule["minInterval"] = "PT1H";
    database->insertOrUpdateAllZoneRules({ZoneRule::fromJson(rule)});
    settings->automatic = true;
    server.setServerDate("Thu, 01 Jan 2026 00:00:10 GMT");

    start();
    scan("VALID-1");
    scan("VALID-2");
    ASSERT_EQ(devicePassages(), 2u);
    auto firstCursor = std::make_shared<CursorStore<SynchronizationBarcodeAuditInterface>>();
    EXPECT_EQ(run(stampDownloader(firstCursor)->upload()), 0);
    ASSERT_EQ(stampServer.records().size(), 2u);

    // The configuration deleted: the device's stamps and the download's cursor go. It is downloaded again in
    // the server's next ten-minute slot, twenty minutes after the entries.
    database->connection().exec("DELETE FROM barcode_audits");
    ASSERT_EQ(devicePassages(), 0u);
    time->advance(20min);
    server.setServerDate("Thu, 01 Jan 2026 00:20:10 GMT");
    auto downloader = stampDownloader(std::make_shared<CursorStore<SynchronizationBarcodeAuditInterface>>());
    DownloadEvents events;
    events.listenTo(downloader->stream());
    run(downloader->download(Json::object(), false, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.ended(); }, 20'000)) << "the download never ended";
    ASSERT_TRUE(events.errors.empty()) << events.errors.front();

    EXPECT_EQ(devicePassages(), 2u) << "the device's own entries";
    // Inside the hour of its entry, the ticket is refused, and no second entry is written.
    start();
    scan("VALID-1");
    ASSERT_TRUE(state().scan.currentTicket);
    EXPECT_NE(session->scanDisplay().panel.verdict, ResultDisplayStatus::valid);
    EXPECT_EQ(devicePassages(), 2u);
}

} // namespace
} // namespace quorvel::test
