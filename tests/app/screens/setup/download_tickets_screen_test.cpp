// The ticket download screen against the fake server: what the run stores, what it asks the server, how it
// behaves when the server fails and when the agent leaves.

#include "tests/app/screens/setup/download_screen_fixture.h"

#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "tests/support/capturing_log_printer.h"

#include <QDir>
#include <QLabel>
#include <SQLiteCpp/Database.h>

#include <map>

namespace quorvel::test {
namespace {

constexpr const char* kMainZone = "/api/zones/1";

std::string eventOfTicket(const Json& ticket) {
    return ticket["show"]["event"]["id"].get<std::string>();
}

// Every bar as the run reported it when it ended.
std::map<std::string, std::pair<int, int>> barsOf(const DownloadTicketsWidget* widget) {
    std::map<std::string, std::pair<int, int>> bars;
    for (const auto* bar : widget->findChildren<ProgressDownloadWidget*>()) {
        bars[bar->objectName().toStdString()] = {bar->current(), bar->total()};
    }
    return bars;
}

QStringList autoBackups() {
    return QDir(AppFolders::appSupport()).entryList({QStringLiteral("*auto*")}, QDir::Files);
}

TEST_F(DownloadScreenTest, ADownloadStoresWhatTheScanNeedsKeepsWaitingStampsAndGoesOnToTheResume) {
    storeChoice({0, 1});
    const std::vector<BarcodeAudit> waiting = storeWaitingStamps();
    runTask(service<PartnerRepositoryInterface>("database")
                ->insertOrUpdateAll({Partner{"/api/partners/77", "Old desk"}}));
    runTask(service<GateRepositoryInterface>("keyValue")
                ->insert(Gate::fromJson(record(venue_endpoint::gates, 1))));
    settings->setIsTicketsDownloaded(true);

    DownloadTicketsWidget* widget = openDownload(wholeSeason());

    ASSERT_NE(widget, nullptr);
    std::map<std::string, std::pair<int, int>> barsAtEnd;
    QObject::connect(widget->run(), &DownloadTicketsRun::finished, [&] { barsAtEnd = barsOf(widget); });
    ASSERT_TRUE(waitForRoute("/downloaded_tickets_resume"));
    EXPECT_EQ(navigator->openDialogCount(), 0);

    // Every ticket of the chosen events, by each of its barcodes; none of the event the server checks.
    const std::set<std::string> chosen{record(venue_endpoint::events, 0)["@id"],
                                       record(venue_endpoint::events, 1)["@id"]};
    auto local = service<TicketRepositoryInterface>("database");
    std::size_t found = 0;
    for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
        for (const std::string& value : barcodeValues(ticket)) {
            const auto tickets =
                runTask(local->find(FindArgs{Json{{"barcode", value}}, std::nullopt, std::nullopt}));
            if (chosen.count(eventOfTicket(ticket))) {
                ASSERT_EQ(tickets.size(), 1u) << value;
                EXPECT_EQ(tickets[0].id, ticket["@id"]);
                ++found;
            } else {
                EXPECT_TRUE(tickets.empty()) << value;
            }
        }
    }
    EXPECT_GT(found, 100u);
    EXPECT_EQ(barsAtEnd["downloadBarTickets"].first, barsAtEnd["downloadBarTickets"].second);
    for (const auto& [name, bar] : barsAtEnd) {
        EXPECT_EQ(bar.first, bar.second) << name;
    }

    // The waiting stamps as they were, beside the server's.
    const std::vector<BarcodeAudit> stillWaiting = waitingStamps();
    ASSERT_EQ(stillWaiting.size(), waiting.size());
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        EXPECT_EQ(stillWaiting[i].id, waiting[i].id);
        EXPECT_EQ(stillWaiting[i].status, waiting[i].status);
        EXPECT_EQ(stillWaiting[i].barcode, waiting[i].barcode);
    }
    const auto allStamps = database->selectAll(database->barcodeAudits());
    EXPECT_GT(allStamps.size(), waiting.size()) << "the server's stamps came down too";

    EXPECT_EQ(database->selectAll(database->partners()).size(),
              venue.records(venue_endpoint::partners).size() + 1)
        << "the stored partner is kept";
    EXPECT_TRUE(settings->getIsTicketsDownloaded());
    EXPECT_FALSE(runTask(service<GateRepositoryInterface>("keyValue")->findOne("")).has_value());
    EXPECT_FALSE(settings->getAllEventsSelected());

    // Every rule holds its event, the later ones too.
    const auto rules = runTask(service<ZoneRuleRepositoryInterface>("database")
                                   ->find(FindArgs{std::nullopt, FindArgs::everyRow, std::nullopt}));
    ASSERT_GT(rules.size(), 100u);
    std::map<std::string, std::string> eventOfZoneEvent;
    for (const Json& zoneEvent : venue.records(venue_endpoint::zoneEvents)) {
        eventOfZoneEvent[zoneEvent["@id"]] =
            zoneEvent["event"].is_object() ? zoneEvent["event"]["id"] : zoneEvent["event"];
    }
    for (const ZoneRule& rule : rules) {
        EXPECT_EQ(rule.eventIri, eventOfZoneEvent[rule.zoneEvent]) << rule.id;
    }

    // The automatic backup comes 2 s after the end.
    EXPECT_TRUE(autoBackups().isEmpty());
    time->advance(std::chrono::milliseconds(1900));
    EXPECT_TRUE(autoBackups().isEmpty());
    time->advance(std::chrono::milliseconds(100));
    EXPECT_EQ(autoBackups().size(), 1);
}

// The criteria of every download in both modes: the zone rules filter on the zone's IRI, the others on the
// bare id; the event mode filters by events and period, the by-show mode by the stored shows.
TEST_F(DownloadScreenTest, EachDownloadAsksTheServerWithItsCriteria) {
    struct Expected {
        QString endpoint;
        QString key;
        QStringList values;
    };
    // By show first: the event mode's run then stores every show of the events.
    for (bool byShow : {true, false}) {
        SCOPED_TRACE(byShow ? "by show" : "by event");
        server->clearRequests();
        storeChoice({0, 1});
        storeShows({0, 56});
        settings->setDownloadByShowAsked(byShow);
        openDownload(wholeSeason());
        ASSERT_TRUE(waitForRoute("/downloaded_tickets_resume"));
        // The surveys' download goes on after the end.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !valuesSent(venue_endpoint::surveys, "id[]").empty(); }, 30'000));

        const QStringList events{"1", "2"};
        const QStringList shows{"1", "57"};
        std::vector<Expected> table{
            {venue_endpoint::zoneRules, "zoneEvent.zone", {kMainZone}},
            {venue_endpoint::zoneRules, "zoneEvent.event[]", events},
            {venue_endpoint::zoneEvents, "zone", {"1"}},
            {venue_endpoint::zoneEvents, "event[]", events},
            {venue_endpoint::shows, "event.zoneEvents.zone", {"1"}},
            {venue_endpoint::tickets, "show.event.zoneEvents.zone", {"1"}},
            {venue_endpoint::stamps, "zoneRule.zoneEvent.zone", {"1"}},
            {venue_endpoint::stamps, "groups[]", {"barcode_audit:gate,barcode_audit:survey"}},
            {venue_endpoint::zonePrices, "zone", {"1"}},
            {venue_endpoint::prices, "show.event.zoneEvents.zone", {"1"}},
            {venue_endpoint::gatePrices, "zone[]", {"1"}},
            // The prices name one survey: one id.
            {venue_endpoint::surveys, "id[]", {"2"}},
            {venue_endpoint::events, "zoneEvents.zone", {kMainZone}},
        };
        if (byShow) {
            table.push_back({venue_endpoint::shows, "id[]", shows});
            table.push_back({venue_endpoint::tickets, "show[]", shows});
            table.push_back({venue_endpoint::stamps, "ticket.show[]", shows});
            table.push_back({venue_endpoint::prices, "show[]", shows});
            table.push_back({venue_endpoint::zoneRules, "zoneEvent.event.shows.startAt[before]", {}});
        } else {
            table.push_back({venue_endpoint::shows, "event[]", events});
            table.push_back({venue_endpoint::shows, "startAt[before]", {"2026-12-31T23:59:59"}});
            table.push_back({venue_endpoint::shows, "endAt[after]", {"2026-06-01T00:00:00"}});
            table.push_back({venue_endpoint::tickets, "show.event[]", events});
            table.push_back({venue_endpoint::tickets, "show.startAt[before]", {"2026-12-31T23:59:59"}});
            table.push_back({venue_endpoint::stamps, "ticket.show.event[]", events});
            table.push_back({venue_endpoint::stamps, "ticket.show.endAt[after]", {"2026-06-01T00:00:00"}});
            table.push_back({venue_endpoint::prices, "show.event[]", events});
            table.push_back({venue_endpoint::zoneRules,
                             "zoneEvent.event.shows.startAt[before]",
                             {"2026-12-31T23:59:59"}});
            table.push_back(
                {venue_endpoint::zoneRules, "zoneEvent.event.shows.endAt[after]", {"2026-06-01T00:00:00"}});
        }
        for (const Expected& row : table) {
            SCOPED_TRACE((row.endpoint + " " + row.key).toStdString());
            const auto sent = valuesSent(row.endpoint, row.key);
            ASSERT_FALSE(sent.empty());
            for (const QStringList& values : sent) {
                EXPECT_EQ(values, row.values);
            }
        }
    }
}

bool isPeriodKey(const QString& key) {
    return key.endsWith(QLatin1String("startAt[before]")) || key.endsWith(QLatin1String("endAt[after]"));
}

TEST_F(DownloadScreenTest, WithoutBothBoundsNoPeriodIsSent) {
    const QDateTime day(QDate(2026, 6, 5), QTime(0, 0));
    for (const QVariantMap& arguments :
         {QVariantMap{}, QVariantMap{{"start", day}}, QVariantMap{{"end", day}}}) {
        SCOPED_TRACE(arguments.keys().join(",").toStdString());
        server->clearRequests();
        storeChoice({0});
        openDownload(arguments);
        ASSERT_TRUE(waitForRoute("/downloaded_tickets_resume"));
        for (const RecordedRequest& request : server->requests()) {
            for (const auto& [key, value] : request.query) {
                EXPECT_FALSE(isPeriodKey(key)) << request.path.toStdString() << " " << key.toStdString();
            }
        }
    }
}

// Too many chosen events for a filter: the run asks for every event of the zone, and the setting stays.
TEST_F(DownloadScreenTest, NinetyOneStoredEventsDownloadAsIfAllWereChosen) {
    storeChoice({0, 1, 2});
    std::vector<Event> more;
    for (int i = 0; i < 88; ++i) {
        Event event;
        event.id = "/api/events/" + std::to_string(500 + i);
        event.name = "Old event " + std::to_string(i);
        more.push_back(event);
    }
    runTask(service<EventRepositoryInterface>("database")->insertOrUpdateAll(more));
    openDownload(wholeSeason());
    ASSERT_TRUE(waitForRoute("/downloaded_tickets_resume"));

    for (const RecordedRequest& request : server->requests()) {
        for (const auto& [key, value] : request.query) {
            const bool eventFilter = key == "id[]" && request.path == venue_endpoint::events;
            EXPECT_FALSE(eventFilter || key.endsWith(QLatin1String("event[]")))
                << request.path.toStdString() << " " << key.toStdString();
        }
    }
    EXPECT_FALSE(settings->getAllEventsSelected());
    // The events of the zone replace what was stored.
    EXPECT_EQ(runTask(service<EventRepositoryInterface>("database")
                          ->find(FindArgs{std::nullopt, FindArgs::everyRow, std::nullopt}))
                  .size(),
              3u);
}

enum class PageFault { serverError, hang, drop };

// The fifth ticket page fails: one dialog; Retry completes every download and keeps the waiting stamps.
TEST_F(DownloadScreenTest, AFailedTicketPageAsksOnceAndRetryCompletesTheRun) {
    for (PageFault fault : {PageFault::serverError, PageFault::hang, PageFault::drop}) {
        SCOPED_TRACE(static_cast<int>(fault));
        server->clearFaults();
        server->clearRequests();
        storeChoice({0, 1});
        const std::vector<BarcodeAudit> waiting = storeWaitingStamps();
        settings->setAccessControlApiPageSize(50);
        auto pages = std::make_shared<int>(0);
        FakeAccessControlServer* fake = server.get();
        server->addRoute([pages, fault, fake](const RecordedRequest& request) -> std::optional<FakeAnswer> {
            const bool count =
                request.query.contains(qMakePair(QStringLiteral("limit"), QStringLiteral("0")));
            if (request.path == venue_endpoint::tickets && !count && ++*pages == 4) {
                Fault broken = fault == PageFault::serverError ? Fault::json(500, {{"detail", "boom"}})
                               : fault == PageFault::hang      ? Fault::hang()
                                                               : Fault::drop();
                // A dropped request is sent again: the connection stays broken until the retry.
                broken.times = fault == PageFault::drop ? -1 : 1;
                fake->addFault("GET", venue_endpoint::tickets, broken);
            }
            return std::nullopt;
        });
        DownloadTicketsWidget* widget = openDownload(wholeSeason());
        std::map<std::string, std::pair<int, int>> barsAtEnd;
        QObject::connect(widget->run(), &DownloadTicketsRun::finished, [&] { barsAtEnd = barsOf(widget); });
        if (fault == PageFault::hang) {
            // The minute of virtual time also silences the health checks: no lost-connection alert here.
            settings->setDisconnectAlertPopupEnable(false);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return *pages >= 4 && server->requestsTo(venue_endpoint::tickets).size() >= 6u; },
                30'000));
            time->advance(std::chrono::seconds(61));
        }
        ASSERT_TRUE(waitForDialog());
        settle();
        EXPECT_EQ(navigator->openDialogCount(), 1);
        EXPECT_FALSE(settings->getIsTicketsDownloaded());
        server->clearFaults();
        pressInDialog("downloadRetryButton");
        ASSERT_TRUE(waitForRoute("/downloaded_tickets_resume"));
        EXPECT_EQ(navigator->openDialogCount(), 0);
        for (const auto& [name, bar] : barsAtEnd) {
            EXPECT_EQ(bar.first, bar.second) << name;
        }
        EXPECT_GT(barsAtEnd["downloadBarTickets"].second, 200);
        EXPECT_EQ(waitingStamps().size(), waiting.size());
        EXPECT_TRUE(settings->getIsTicketsDownloaded());
    }
}

// Rows of the previous download that cannot be deleted stop the run: the download's dialog says so, the
// tickets are not marked downloaded, and a retry wipes again.
TEST_F(DownloadScreenTest, AWipeThatLeavesRowsBehindShowsTheDialogAndARetryWipesAgain) {
    storeChoice({0, 1});
    settings->setIsTicketsDownloaded(true);
    runTask(service<TicketRepositoryInterface>("database")
                ->insertOrUpdateAll({Ticket::fromJson(record(venue_endpoint::tickets, 0))}));
    database->connection().exec("CREATE TRIGGER keep_barcodes BEFORE DELETE ON barcodes "
                                "BEGIN SELECT RAISE(ABORT, 'the disk refuses'); END");
    openDownload(wholeSeason());
    ASSERT_TRUE(waitForDialog());
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 1);
    EXPECT_FALSE(settings->getIsTicketsDownloaded());
    EXPECT_TRUE(server->requestsTo(venue_endpoint::tickets).empty()) << "nothing is downloaded over them";

    database->connection().exec("DROP TRIGGER keep_barcodes");
    pressInDialog("downloadRetryButton");
    ASSERT_TRUE(waitForRoute("/downloaded_tickets_resume"));
    EXPECT_TRUE(settings->getIsTicketsDownloaded());
}

// A server that sends a batch of tickets again stops the run instead of following it without end: the
// agent's dialog says so, the log names the batch and the cursor, nothing of that batch is written, and the
// tickets are not marked downloaded.
TEST_F(DownloadScreenTest, ATicketBatchSentAgainStopsTheRunWithADialogThatSaysSo) {
    storeChoice({0, 1});
    settings->setAccessControlApiPageSize(50);
    server->repeatBatch(venue_endpoint::tickets, 3);
    CapturedLog log(LogLevel::error);
    DownloadTicketsWidget* widget = openDownload(wholeSeason());
    ASSERT_TRUE(waitForDialog());
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 1);
    auto* text = navigator->topDialog()->findChild<QLabel*>(QStringLiteral("downloadErrorText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().toStdString(), "The server sent again what it had already sent.\nThe download has "
                                          "stopped.\nWhat do you want to do?");
    std::vector<std::string> named;
    for (const auto& record : log.records()) {
        if (record.message.find("does not move the id cursor forward") != std::string::npos) {
            named.push_back(record.message);
        }
    }
    ASSERT_EQ(named.size(), 1u);
    EXPECT_NE(named[0].find("Download failed - Type: Ticket, Error: Download stopped - batch 3 of Ticket"),
              std::string::npos)
        << named[0];
    EXPECT_EQ(widget->run()->counter(DownloadTicketsRun::Part::tickets).current, 100);
    EXPECT_EQ(database->connection().execAndGet("SELECT COUNT(*) FROM tickets").getInt64(), 100);
    EXPECT_FALSE(settings->getIsTicketsDownloaded());
}

// Shows and stamps fail together: one dialog; Cancel goes back to the event choice, the tickets not marked.
TEST_F(DownloadScreenTest, TwoFailuresAtOnceGiveOneDialogAndCancelLeadsToTheEventChoice) {
    storeChoice({0, 1});
    settings->setIsTicketsDownloaded(true);
    // Both answers are held until both requests are out, then fail together: however slow the machine, the
    // first failure finds the other download under way.
    Fault showsDown = Fault::json(500, {{"detail", "shows down"}});
    showsDown.holdAnswer = true;
    Fault stampsDown = Fault::json(500, {{"detail", "stamps down"}});
    stampsDown.holdAnswer = true;
    server->addFault("GET", venue_endpoint::shows, showsDown);
    server->addFault("GET", venue_endpoint::stamps, stampsDown);
    openDownload(wholeSeason());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return server->requestsTo(venue_endpoint::shows).size() >= 1 &&
                   server->requestsTo(venue_endpoint::stamps).size() >= 1;
        },
        10'000));
    server->releaseHeldAnswers();
    ASSERT_TRUE(waitForDialog());
    QTest::qWait(200);
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 1);
    auto* text = navigator->topDialog()->findChild<QLabel*>(QStringLiteral("downloadErrorText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().toStdString(), "An error occured during download.\nWhat do you want to do?");
    pressInDialog("downloadCancelDialogButton");
    EXPECT_EQ(navigator->currentRouteName(), "/event_choice");
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_FALSE(settings->getIsTicketsDownloaded());
}

// Leaving while a ticket page is under way: no request follows and no cursor moves.
TEST_F(DownloadScreenTest, LeavingBeforeTheEndStopsEveryDownload) {
    storeChoice({0, 1});
    settings->setAccessControlApiPageSize(50);
    server->addRoute([fake = server.get(), pages = std::make_shared<int>(0)](
                         const RecordedRequest& request) -> std::optional<FakeAnswer> {
        const bool count = request.query.contains(qMakePair(QStringLiteral("limit"), QStringLiteral("0")));
        if (request.path == venue_endpoint::tickets && !count && ++*pages == 2) {
            fake->addFault("GET", venue_endpoint::tickets, Fault::delayed(std::chrono::milliseconds(400)));
        }
        return std::nullopt;
    });
    openDownload(wholeSeason());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return server->requestsTo(venue_endpoint::tickets).size() >= 4u; }, 30'000));
    // The side bar's home item leaves the screen.
    auto* home = navigator->currentScreen()->findChild<QWidget*>(QStringLiteral("navHome"));
    ASSERT_NE(home, nullptr);
    QTest::mouseClick(home, Qt::LeftButton);
    settle();
    ASSERT_EQ(navigator->currentRouteName(), "/menu");
    std::size_t downloadRequests = 0;
    auto countDownloads = [&] {
        std::size_t n = 0;
        for (const QString& endpoint :
             {venue_endpoint::tickets, venue_endpoint::stamps, venue_endpoint::shows, venue_endpoint::prices,
              venue_endpoint::partners, venue_endpoint::zoneRules, venue_endpoint::zoneEvents,
              venue_endpoint::zonePrices, venue_endpoint::gatePrices, venue_endpoint::surveys}) {
            n += server->requestsTo(endpoint).size();
        }
        return n;
    };
    // A request sent just before leaving may still be on its way to the server thread: it lands within
    // moments, and only what comes after counts.
    for (int calm = 0; calm < 20; ++calm) {
        downloadRequests = countDownloads();
        QTest::qWait(20);
        if (countDownloads() == downloadRequests) {
            break;
        }
    }
    QTest::qWait(800); // the delayed page arrives and is dropped
    settle();
    EXPECT_EQ(countDownloads(), downloadRequests);
    const auto cursor = runTask(service<SynchronizationTicketInterface>()->findOne(""));
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->synchronizedAt.microsecondsSinceEpoch(), 0) << "the ticket cursor did not move";
    EXPECT_FALSE(settings->getIsTicketsDownloaded());
}

TEST_F(DownloadScreenTest, Screenshots) {
    if (screenshotFolder().isEmpty()) {
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    }
    storeChoice({0, 1});
    server->addFault("GET", venue_endpoint::tickets,
                     Fault::delayed(std::chrono::milliseconds(60'000)).always());
    for (QSize size : windowSizes) {
        openDownload(wholeSeason(), size);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return downloadWidget() && !downloadWidget()->run()->isLoading() &&
                       downloadWidget()->run()->isDone(DownloadTicketsRun::Part::partners);
            },
            20'000));
        settle();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(saveScreenshot(QStringLiteral("download-%1x%2").arg(size.width()).arg(size.height())));
        downloadWidget()->run()->cancel();
    }
}

} // namespace
} // namespace quorvel::test
