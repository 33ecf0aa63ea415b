#pragma once

#include "app/routes.h"
#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/my_database.h"
#include "tests/app/injection_fixture.h"
#include "tests/support/background_work.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/fake_server/venue_generator.h"
#include "tests/support/screen_harness.h"
#include "ui/setup/download_tickets_screen.h"
#include "ui/setup/download_tickets_widget.h"
#include "ui/setup/progress_download_widget.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvel::test {

// The download screen in a window whose navigator holds the program's routes, over the start-up's own
// services on temporary folders and virtual time, talking HTTPS to the fake server with a generated venue.
class DownloadScreenTest : public InjectionTest, public ScreenHarness {
protected:
    // Three events (the last checked externally at the main zone), 55 shows each: over 100 zone rules for
    // two events.
    static VenueOptions venueOptions() {
        return {.seed = 7, .tickets = 600, .events = 3, .showsPerEvent = 55};
    }

    void SetUp() override {
        InjectionTest::SetUp();
        useLanguage();
        server = std::make_unique<FakeAccessControlServer>();
        server->setRequireAuthorization(false);
        venue = generateVenue(venueOptions());
        venue.serveOn(*server);
        // The server sends the rules without their event: the download gives it to them.
        for (Json& rule : server->collection(venue_endpoint::zoneRules)) {
            rule.erase("eventIri");
        }
        configureFor(*server);
        settings = service<SettingsManager>();
        settings->setAccessControlApiHost(server->host());
        database = service<MyDatabase>();

        buildWindow(Routes::getRoutes(), QString::fromLatin1(Routes::fallbackRoute),
                    QStringLiteral("downloadTestWindow"));
    }

    void TearDown() override {
        closeWindow();
        server.reset();
        settle();
        test::waitForBackgroundWork(5000);
        endLanguage();
        InjectionTest::TearDown();
    }

    const Json& record(const QString& endpoint, std::size_t index) const {
        return venue.records(endpoint).at(index);
    }

    // What the event choice leaves: the zone, the chosen events, the settings.
    void storeChoice(std::vector<std::size_t> eventIndexes = {0, 1}) {
        runTask(service<ZoneRepositoryInterface>("keyValue")
                    ->insert(Zone::fromJson(record(venue_endpoint::zones, 0))));
        std::vector<Event> events;
        for (std::size_t index : eventIndexes) {
            events.push_back(Event::fromJson(record(venue_endpoint::events, index)));
        }
        runTask(service<EventRepositoryInterface>("database")->insertOrUpdateAll(events));
        settings->setDownloadByShowAsked(false);
        settings->setAllEventsSelected(false);
    }
    void storeShows(std::vector<std::size_t> showIndexes) {
        std::vector<Show> shows;
        for (std::size_t index : showIndexes) {
            shows.push_back(Show::fromJson(record(venue_endpoint::shows, index)));
        }
        runTask(service<ShowRepositoryInterface>("database")->insertOrUpdateAll(shows));
    }
    // Two stamps made here and not sent yet: one waiting, one blocked. The server refuses them for now (the
    // side bar tries an upload when it is built).
    std::vector<BarcodeAudit> storeWaitingStamps() {
        server->addFault("POST", venue_endpoint::stamps, Fault::status(503).always());
        server->addFault("POST", "/api/scan/barcode_audit_raws", Fault::status(503).always());
        const Json ticket = record(venue_endpoint::tickets, 0);
        std::vector<BarcodeAudit> stamps;
        for (int status : {0, 3}) {
            stamps.push_back(BarcodeAudit::fromJson(
                Json{{"id", std::to_string(90 + status)},
                     {"ticket", ticket["@id"]},
                     {"device", "/api/scan/devices/4"},
                     {"barcode", barcodeValues(ticket).front()},
                     {"type", 1},
                     {"status", status},
                     {"compostedAt", "2026-06-05T18:3" + std::to_string(status) + ":00Z"}}));
        }
        runTask(service<BarcodeAuditRepositoryInterface>("database")->insertOrUpdateAll(stamps));
        EXPECT_EQ(waitingStamps().size(), stamps.size());
        return stamps;
    }
    std::vector<BarcodeAudit> waitingStamps() {
        return runTask(service<BarcodeAuditRepositoryInterface>("database")->findNotSynchronized());
    }

    // Shows "/download_tickets" alone in a window of `size`.
    DownloadTicketsWidget* openDownload(QVariantMap arguments, QSize size = tablet) {
        showRoute(QStringLiteral("/download_tickets"), size, arguments);
        return downloadWidget();
    }
    DownloadTicketsWidget* downloadWidget() const {
        auto* screen = qobject_cast<DownloadTicketsScreen*>(navigator->currentScreen());
        return screen ? screen->downloadWidget() : nullptr;
    }
    static QVariantMap period(QDate first, QDate last) {
        return {{QStringLiteral("start"), QDateTime(first, QTime(0, 0))},
                {QStringLiteral("end"), QDateTime(last, QTime(23, 59, 59))}};
    }
    // Covers every show of the venue.
    static QVariantMap wholeSeason() { return period(QDate(2026, 6, 1), QDate(2026, 12, 31)); }

    bool waitForRoute(const QString& name, int milliseconds = 30'000) {
        return QTest::qWaitFor([&] { return navigator->currentRouteName() == name; }, milliseconds);
    }
    bool waitForDialog(int milliseconds = 30'000) {
        return QTest::qWaitFor([&] { return navigator->openDialogCount() > 0; }, milliseconds);
    }
    void pressInDialog(const char* name) {
        QWidget* dialog = navigator->topDialog();
        ASSERT_NE(dialog, nullptr);
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // The query values the server received under `key`, request by request, for one endpoint (counts left
    // out).
    std::vector<QStringList> valuesSent(const QString& endpoint, const QString& key) const {
        std::vector<QStringList> all;
        for (const RecordedRequest& request : server->requestsTo(endpoint)) {
            QStringList values;
            for (const auto& [name, value] : request.query) {
                if (name == key) {
                    values << value;
                }
            }
            all.push_back(values);
        }
        return all;
    }
    // The query names of every request to the endpoint.
    std::set<QString> keysSent(const QString& endpoint) const {
        std::set<QString> keys;
        for (const RecordedRequest& request : server->requestsTo(endpoint)) {
            for (const auto& pair : request.query) {
                keys.insert(pair.first);
            }
        }
        return keys;
    }

    std::unique_ptr<FakeAccessControlServer> server;
    GeneratedVenue venue;
    std::shared_ptr<SettingsManager> settings;
    std::shared_ptr<MyDatabase> database;
};

} // namespace quorvel::test
