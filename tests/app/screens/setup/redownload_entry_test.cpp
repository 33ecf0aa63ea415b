// A device that let a ticket in, then had its setup deleted and its tickets downloaded again: the entry it
// made counts at the very next scan, although the server took it within its current ten-minute slot.

#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "tests/support/fake_server/venue_generator.h"
#include "ui/setup/existing_configuration_dialog_widget.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTime>
#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// 18:37 UTC: seven minutes into the server's slot of 18:30, during the show of 18:00.
constexpr std::int64_t kNowMicros = 1'780'684'620'000'000; // 2026-06-05T18:37:00Z
constexpr const char* kServerDate = "Fri, 05 Jun 2026 18:37:00 GMT";

class RedownloadEntryTest : public ScanScreenTest {
protected:
    void SetUp() override {
        ScanScreenTest::SetUp();
        time->setNow(kNowMicros);
        server->setServerDate(kServerDate);
        // One show per event, with a plain price beside the survey, excluded and reduced ones.
        venue =
            generateVenue({.seed = 11, .tickets = 80, .events = 2, .showsPerEvent = 1, .pricesPerShow = 4});
        venue.serveOn(*server);
        // Each show's own rule judges: three entries, fifteen minutes apart.
        auto& rules = server->collection(venue_endpoint::zoneRules);
        rules.erase(std::remove_if(rules.begin(), rules.end(),
                                   [](const Json& rule) { return rule.value("type", "") == "WINDOW"; }),
                    rules.end());
        settings->setAccessControlApiHost(server->host());
    }

    // What the zone choice and the event choice leave: the main zone (its blocking survey left out, so that
    // a scan is decided at once), both events, the period.
    void storeChoice() {
        Zone zone = Zone::fromJson(venue.records(venue_endpoint::zones).front());
        zone.surveyZones.reset();
        runTask(service<ZoneRepositoryInterface>("keyValue")->insert(zone));
        auto events = service<EventRepositoryInterface>("database");
        runTask(events->deleteAll());
        std::vector<Event> chosen;
        for (const Json& event : venue.records(venue_endpoint::events)) {
            chosen.push_back(Event::fromJson(event));
        }
        runTask(events->insertOrUpdateAll(chosen));
        settings->setDownloadByShowAsked(false);
        settings->setAllEventsSelected(false);
        settings->setSelectedPeriodStartDate(DateTime::parse("2026-06-01T00:00:00"));
        settings->setSelectedPeriodEndDate(DateTime::parse("2026-06-30T00:00:00"));
    }

    // Downloads the chosen events of June, through the download screen, up to the résumé.
    bool download() {
        openDownload();
        return waitForResume();
    }
    void openDownload() {
        showRoute(QStringLiteral("/download_tickets"), desktop,
                  {{QStringLiteral("start"), QDateTime(QDate(2026, 6, 1), QTime(0, 0))},
                   {QStringLiteral("end"), QDateTime(QDate(2026, 6, 30), QTime(23, 59, 59))}});
    }
    bool waitForResume() {
        const bool ended = QTest::qWaitFor(
            [this] { return navigator->currentRouteName() == "/downloaded_tickets_resume"; }, 30'000);
        settle();
        return ended && navigator->openDialogCount() == 0;
    }

    // A ticket of the first show that enters with nothing in the way: one barcode, never stamped, no
    // subscription, and only the plain price.
    std::string plainBarcode() const {
        const std::string firstShow = venue.records(venue_endpoint::shows).front().at("@id");
        std::set<std::string> stamped;
        for (const Json& stamp : venue.records(venue_endpoint::stamps)) {
            stamped.insert(stamp.value("barcode", ""));
        }
        std::set<std::string> plainPrices;
        for (const Json& price : venue.records(venue_endpoint::prices)) {
            if (price.value("name", "") == "Category 3") {
                plainPrices.insert(price.at("@id").get<std::string>());
            }
        }
        for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
            const std::vector<std::string> barcodes = barcodeValues(ticket);
            const Json& seats = ticket.at("seats");
            const bool plain =
                ticket.value("showIri", "") == firstShow && ticket.value("status", 0) == 0 &&
                barcodes.size() == 1 && !stamped.count(barcodes.front()) && !ticket.contains("subNumber") &&
                std::all_of(seats.begin(), seats.end(),
                            [&](const Json& seat) { return plainPrices.count(seat.value("priceIri", "")); });
            if (plain) {
                return barcodes.front();
            }
        }
        return {};
    }

    // The entries of `barcode` stored on the device.
    std::vector<StoredStamp> entriesOf(const std::string& barcode) const {
        SQLite::Database file(QDir(documentsFolder()).filePath(MyDatabase::fileName).toStdString());
        SQLite::Statement query(file, "SELECT id, status FROM barcode_audits WHERE barcode = ? AND type = ?");
        query.bind(1, barcode);
        query.bind(2, static_cast<std::int64_t>(BarcodeAuditType::marked));
        std::vector<StoredStamp> entries;
        while (query.executeStep()) {
            StoredStamp stamp;
            stamp.id = query.getColumn(0).getString();
            stamp.status = query.getColumn(1).getInt64();
            entries.push_back(stamp);
        }
        return entries;
    }

    // "Existing configuration" after a new connection, answered with Delete.
    void deleteExistingConfiguration() {
        settings->setIsUserNewConnection(true);
        showRoute(QStringLiteral("/access_config_choice"), tablet);
        ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->openDialogCount() == 1; }, 8000));
        auto* dialog = qobject_cast<ExistingConfigurationDialogWidget*>(navigator->topDialog());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("warningActionButton")),
                          Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return !runTask(service<ZoneRepositoryInterface>("keyValue")->findOne("")); }, 8000));
        settle();
    }

    // Downloads, then lets a plain ticket in at 18:37, and waits until the server has its entry: its barcode.
    std::string enterOnce() {
        storeChoice();
        if (!download()) {
            ADD_FAILURE() << "the first download did not end";
            return {};
        }
        const std::string barcode = plainBarcode();
        if (barcode.empty() || !openScan()) {
            ADD_FAILURE() << "no plain ticket, or no scan screen";
            return {};
        }
        scan(QString::fromStdString(barcode));
        EXPECT_TRUE(currentTicket() && currentTicket()->status == TicketStatus::valid);
        // The screen's synchronisation sends it.
        const bool sent = QTest::qWaitFor(
            [&] {
                time->advance(1s);
                const auto entries = entriesOf(barcode);
                return entries.size() == 1 && entries.front().status == 1;
            },
            10'000);
        EXPECT_TRUE(sent);
        EXPECT_EQ(stampEndpoints->records().size(), venue.records(venue_endpoint::stamps).size() + 1);
        return sent ? barcode : std::string();
    }

    // On the scan screen opened at once: held back by the minimum interval, and no second entry.
    void expectRefusedAtOnce(const std::string& barcode) {
        ASSERT_TRUE(openScan());
        scan(QString::fromStdString(barcode));
        ASSERT_TRUE(currentTicket().has_value());
        EXPECT_EQ(currentTicket()->status, TicketStatus::minInterval);
        EXPECT_EQ(entriesOf(barcode).size(), 1u);
    }

    GeneratedVenue venue;
};

TEST_F(RedownloadEntryTest, AnEntryMadeBeforeARedownloadCountsAtTheNextScan) {
    const std::string barcode = enterOnce();
    ASSERT_FALSE(barcode.empty());

    // The setup deleted, chosen again and downloaded again a minute later, in the same slot of the server.
    time->setNow(kNowMicros + 60'000'000);
    deleteExistingConfiguration();
    storeChoice();
    ASSERT_TRUE(download());
    EXPECT_EQ(entriesOf(barcode).size(), 1u) << "the server's copy of the entry";

    // Scanned again at once: not let in a second time.
    expectRefusedAtOnce(barcode);
}

// The stamps since the slot fail to come down: the run asks the agent, and its Retry fetches just them.
TEST_F(RedownloadEntryTest, TheLatestStampsFailingAskOnceAndRetryBringsTheEntry) {
    const std::string barcode = enterOnce();
    ASSERT_FALSE(barcode.empty());
    // Every stamp request up to the server's own time (those that send "now") fails until the retry.
    auto failing = std::make_shared<bool>(true);
    server->addRoute([failing](const RecordedRequest& request) -> std::optional<FakeAnswer> {
        const bool upToNow = std::any_of(request.query.begin(), request.query.end(),
                                         [](const auto& pair) { return pair.first == "now"; });
        if (*failing && request.method == "GET" && request.path == venue_endpoint::stamps && upToNow) {
            return FakeAnswer{500, R"({"detail": "stamps down"})", "application/ld+json", {}};
        }
        return std::nullopt;
    });

    time->setNow(kNowMicros + 60'000'000);
    deleteExistingConfiguration();
    storeChoice();
    openDownload();
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->openDialogCount() > 0; }, 30'000));
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 1);
    EXPECT_EQ(navigator->currentRouteName(), "/download_tickets");
    EXPECT_FALSE(settings->getIsTicketsDownloaded());
    EXPECT_TRUE(entriesOf(barcode).empty());

    *failing = false;
    const std::size_t ticketRequests = server->requestsTo(venue_endpoint::tickets).size();
    auto* retry = navigator->topDialog()->findChild<QPushButton*>(QStringLiteral("downloadRetryButton"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitForResume());
    EXPECT_EQ(server->requestsTo(venue_endpoint::tickets).size(), ticketRequests) << "the tickets were done";
    EXPECT_TRUE(settings->getIsTicketsDownloaded());
    EXPECT_EQ(entriesOf(barcode).size(), 1u);
    expectRefusedAtOnce(barcode);
}

} // namespace
} // namespace quorvel::test
