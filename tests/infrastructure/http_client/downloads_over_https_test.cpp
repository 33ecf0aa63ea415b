// The downloaders against the fake server over HTTPS: the requests each mode sends, what the server's list
// rules give back, where the cursor ends, and retries.

#include "core/application/downloader/downloaders.h"
#include "infrastructure/http_client/repository/list_repositories.h"
#include "tests/infrastructure/http_client/api_client_fixture.h"
#include "tests/support/download_stand_ins.h"
#include "tests/support/fake_server/venue_generator.h"
#include "tests/support/time_zone.h"

#include <QTest>

#include <gmock/gmock.h>

#include <chrono>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

using SurveyTable = TableStore<Survey, SurveyRepositoryInterface>;
using RuleTable = TableStore<ZoneRule, ZoneRuleRepositoryInterface>;

// Records of one kind updated every ten seconds from a start time.
std::vector<Json> records(const std::string& endpoint, int count, const char* firstUpdate) {
    // Record i is updated 10 * (i - 1) seconds after the start, so the first falls on the start
    // itself and the 450th 4490 seconds later, at 01:14:50 for a start at midnight. The window
    // tests count their rows from this spacing.
    const DateTime first = DateTime::parse(firstUpdate);
    std::vector<Json> list;
    for (int i = 1; i <= count; ++i) {
        const std::string updated = first.add(std::chrono::seconds(10 * (i - 1))).toIso8601String();
        list.push_back(Json{{"@id", endpoint + "/" + std::to_string(i)},
                            {"name", "item " + std::to_string(i)},
                            {"zoneEvent", "/api/zone_events/1"},
                            {"lastUpdate", updated},
                            {"updatedAt", updated}});
    }
    return list;
}

// Gives the first value of the parameter. "<absent>" keeps a parameter that was not sent apart
// from one sent empty.
std::string parameter(const RecordedRequest& request, const char* name) {
    for (const auto& [key, value] : request.query) {
        if (key == name) {
            return value.toStdString();
        }
    }
    return "<absent>";
}

class DownloadOverHttpsTest : public ApiClientTest {
protected:
    DownloadOverHttpsTest() {
        run(client->connect("agent@venue.test", "s3cret pass"));
        // A fixed server date makes the end of the id-cursor windows predictable; the tests derive
        // their expected bounds from 12:37:59.
        server.setServerDate("Sat, 02 May 2026 12:37:59 GMT");
        server.clearRequests();
    }

    DownloaderServices services() {
        // The callback captures its own shared pointer, so the client stays alive as long as a
        // downloader holds the callback, without depending on the fixture object.
        auto api = client;
        return {downloadSettings, [api]() { return api->fetchServerDateUtc(); }, time};
    }

    std::shared_ptr<SurveyDownloader> surveyDownloader() {
        // The table and the cursor belong to the fixture, so a second downloader continues from
        // what the first one stored unless the test resets them.
        return std::make_shared<SurveyDownloader>(std::make_shared<api::SurveyRepository>(client),
                                                  surveyTable, surveyCursor, services());
    }

    // The zone rules downloaded along their ids: the id-cursor mode over a resource with a server repository.
    std::shared_ptr<AbstractDownloader<ZoneRule>> ruleDownloader() {
        // The name given here is the one that appears in the download's error messages.
        return std::make_shared<AbstractDownloader<ZoneRule>>(
            DownloadKind{"ZoneRule", true, true}, std::make_shared<api::ZoneRuleRepository>(client),
            ruleTable, ruleCursor, services());
    }

    // Starts the download and runs the event loop until it reports done or an error.
    template <class Downloader>
    void download(Downloader& downloader, Json criteria, bool retry = false, bool withCache = false,
                  bool secured = false) {
        // A retry calls this again with the same downloader. Listening a second time would record
        // its events twice, so the listener is added only once and the lists are emptied instead.
        if (!downloader.stream().hasListener()) {
            events.listenTo(downloader.stream());
        }
        events.progress.clear();
        events.errors.clear();
        run(downloader.download(std::move(criteria), retry, withCache, secured));
        // The download can go on after the task returned by download() has ended, so the event
        // loop runs until the stream reports an end, for 20 seconds at most. A failed ASSERT
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.ended(); }, 20'000)) << "the download never ended";
    }

    // The list requests to the endpoint, counts left out.
    std::vector<RecordedRequest> pageRequests(const QString& endpoint) const {
        std::vector<RecordedRequest> pages;
        for (const auto& request : server.requestsTo(endpoint)) {
            // A request with limit 0 asks for the count and brings no records.
            if (parameter(request, "limit") != "0") {
                pages.push_back(request);
            }
        }
        return pages;
    }

    // Answers 500 to the first list request of the endpoint that `when` picks.
    void failOnce(const QString& endpoint, std::function<bool(const RecordedRequest&)> when) {
        // The route is stored as a copy of the lambda, whose captures are constant, so the flag
        // lives behind a shared pointer. Once it is set, the route steps aside and the server
        // answers as usual.
        auto failed = std::make_shared<bool>(false);
        server.addRoute([=](const RecordedRequest& request) -> std::optional<FakeAnswer> {
            // The flag is tested first and the predicate last, so `when` is asked only about this
            // endpoint and only until the failure has been served.
            if (*failed || request.path != endpoint || !when(request)) {
                return std::nullopt;
            }
            *failed = true;
            return FakeAnswer{500, R"({"status":500,"detail":"database busy"})", "application/ld+json", {}};
        });
    }

    std::shared_ptr<FakeDownloadSettings> downloadSettings = std::make_shared<FakeDownloadSettings>();
    std::shared_ptr<SurveyTable> surveyTable = std::make_shared<SurveyTable>();
    std::shared_ptr<CursorStore<SynchronizationSurveyInterface>> surveyCursor =
        std::make_shared<CursorStore<SynchronizationSurveyInterface>>();
    std::shared_ptr<RuleTable> ruleTable = std::make_shared<RuleTable>();
    std::shared_ptr<CursorStore<SynchronizationZoneRuleInterface>> ruleCursor =
        std::make_shared<CursorStore<SynchronizationZoneRuleInterface>>();
    DownloadEvents events;
};

TEST_F(DownloadOverHttpsTest, PageModePlansPagesFromTheCountAndStopsAtTheFirstShortPage) {
    struct Case {
        int items;
        bool secured;
        std::vector<std::string> pages;
    };
    // With pages of 200, 450 surveys take three pages, the last with 50. 400 fill exactly two, and
    // the count makes a third, empty page needless. With 0 surveys page 1 is still requested.
    for (const Case& c : {Case{450, false, {"1", "2", "3"}}, Case{450, true, {"1", "2", "3"}},
                          Case{400, false, {"1", "2"}}, Case{0, false, {"1"}}}) {
        SCOPED_TRACE(testing::Message() << c.items << (c.secured ? " secured" : ""));
        server.setCollection("/api/surveys", records("/api/surveys", c.items, "2026-04-01T00:00:00Z"));
        server.clearRequests();
        surveyTable->writes.clear();
        // The cursor is shared by the cases. Left in place, it would limit the next case to
        // surveys changed since the previous one.
        surveyCursor->stored.reset();
        auto downloader = surveyDownloader();
        events = {};
        download(*downloader, Json::object(), false, false, c.secured);

        const auto requests = server.requestsTo("/api/surveys");
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(parameter(requests[0], "limit"), "0") << "the count comes first";
        EXPECT_EQ(parameter(requests[0], "page"), "<absent>");
        std::vector<std::string> pages;
        for (const auto& request : pageRequests("/api/surveys")) {
            pages.push_back(parameter(request, "page"));
            EXPECT_EQ(parameter(request, "limit"), "200");
            EXPECT_EQ(parameter(request, "partial"), "true");
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(surveyTable->rowsWritten(), static_cast<std::size_t>(c.items));
        EXPECT_TRUE(events.errors.empty());
        // The total comes first, then the records done; the last value is 1 at the end, also for
        // an empty download, which reports {0, 0, 1}.
        EXPECT_EQ(events.progress.back(), (DownloadProgress{c.items, c.items, 1}));
    }
}

TEST_F(DownloadOverHttpsTest, PageModeAsksOnlyForWhatChangedSinceItsCursor) {
    // The survey cursor is sent without an offset, as "2026-04-01T01:14:50", so its text depends
    // on the local time zone. Fixing the zone to UTC makes it comparable.
    test::ScopedTimeZone utc("UTC0");
    server.setCollection("/api/surveys", records("/api/surveys", 450, "2026-04-01T00:00:00Z"));
    auto downloader = surveyDownloader();
    download(*downloader, Json::object());
    // Without a stored cursor the first run asks from the epoch on.
    EXPECT_EQ(parameter(server.requestsTo("/api/surveys").front(), "updatedAt[after]"),
              "1970-01-01T00:00:00");
    const DateTime newest = DateTime::parse("2026-04-01T01:14:50Z"); // the 450th update
    EXPECT_TRUE(surveyCursor->stored->synchronizedAt.isAtSameMomentAs(newest));

    // Two surveys change; the next run gets them and the newest one again (the bound is inclusive).
    for (int index : {10, 20}) {
        // The reference changes the record inside the server's own collection. Indexes 10 and 20
        // get the times 08:00:01 and 08:00:02, so the second one is the newest.
        Json& survey = server.collection("/api/surveys")[index];
        survey["lastUpdate"] = survey["updatedAt"] = "2026-04-02T08:00:0" + std::to_string(index / 10) + "Z";
    }
    server.clearRequests();
    surveyTable->writes.clear();
    download(*downloader, Json::object());
    EXPECT_EQ(parameter(server.requestsTo("/api/surveys").front(), "updatedAt[after]"),
              "2026-04-01T01:14:50");
    // The two changed surveys and the one updated exactly at the cursor, 01:14:50. Taking that one
    // twice costs a row, while an exclusive bound could lose another survey updated at the same
    // moment.
    EXPECT_EQ(surveyTable->rowsWritten(), 3u);
    EXPECT_EQ(events.progress.back(), (DownloadProgress{3, 3, 1}));
    EXPECT_TRUE(
        surveyCursor->stored->synchronizedAt.isAtSameMomentAs(DateTime::parse("2026-04-02T08:00:02Z")));
}

TEST_F(DownloadOverHttpsTest, IdCursorModeDownloadsTheUpdatedAtWindowEndingAtTheServerDate) {
    struct Case {
        bool cache;
        const char* before;
        bool sendsNow;
        std::size_t rows; // updated every 10 s from 12:00:00, the window end included
    };
    // The window ends at the server date 12:37:59, or with the cache at the earlier round time
    // 12:30:00. 1800 seconds at 10-second steps give 180 + 1 = 181 rows, and 2279 seconds give 227
    // + 1 = 228. Only the run without the cache sends "now".
    for (const Case& c : {Case{true, "2026-05-02T12:30:00+00:00", false, 181},
                          Case{false, "2026-05-02T12:37:59+00:00", true, 228}}) {
        SCOPED_TRACE(c.cache ? "with cache" : "without cache");
        server.setCollection("/api/zone_rules", records("/api/zone_rules", 450, "2026-05-02T12:00:00Z"));
        // The rules point to this event and the event to zone 1, which is how the criterion
        // "zoneEvent.zone" matches them.
        server.setCollection("/api/zone_events",
                             {Json{{"@id", "/api/zone_events/1"}, {"zone", "/api/zones/1"}}});
        server.clearRequests();
        ruleTable->writes.clear();
        ruleCursor->stored.reset();
        downloadSettings->pageSize = 100;
        auto downloader = ruleDownloader();
        events = {};
        download(*downloader, Json{{"zoneEvent.zone", "/api/zones/1"}}, false, c.cache);

        const auto batches = pageRequests("/api/zone_rules");
        // 181 rows make 181 / 100 + 1 = 2 batches and 228 rows make 3. The formula holds because
        // neither number is a multiple of 100; the next test covers that case.
        ASSERT_EQ(batches.size(), c.rows / 100 + 1) << "full batches, then a short one";
        // Count requests are not filtered out here, so they have to carry the same window as the
        // batches. With another window the total would not match the rows.
        for (const auto& request : server.requestsTo("/api/zone_rules")) {
            EXPECT_EQ(parameter(request, "updatedAt[strictly_after]"), "1970-01-01T00:00:00+00:00");
            EXPECT_EQ(parameter(request, "updatedAt[before]"), c.before);
            EXPECT_EQ(parameter(request, "order[id]"), "asc");
            EXPECT_EQ(parameter(request, "page"), "<absent>");
            EXPECT_EQ(request.queryNames().contains("now"), c.sendsNow);
        }
        for (std::size_t k = 0; k < batches.size(); ++k) {
            // Each batch starts after the last id of the one before. The ids run from 1 without
            // gaps, so batch k follows id 100 * k, and the first batch sends no bound.
            EXPECT_EQ(parameter(batches[k], "id[gt]"), k == 0 ? "<absent>" : std::to_string(100 * k));
        }
        EXPECT_EQ(ruleTable->rowsWritten(), c.rows);
        EXPECT_EQ(events.progress.back(), (DownloadProgress{static_cast<std::int64_t>(c.rows),
                                                            static_cast<std::int64_t>(c.rows), 1}));
        // The cursor takes the end of the window, not the date of the newest row: without the
        // cache that row is from 12:37:50, but 12:37:59 is stored.
        EXPECT_EQ(download_query::apiDate(ruleCursor->stored->synchronizedAt), c.before);

        // The next window starts where this one ended.
        server.setServerDate("Sat, 02 May 2026 13:00:00 GMT");
        server.clearRequests();
        ruleTable->writes.clear();
        download(*downloader, Json{{"zoneEvent.zone", "/api/zones/1"}}, false, c.cache);
        EXPECT_EQ(parameter(server.requestsTo("/api/zone_rules").front(), "updatedAt[strictly_after]"),
                  c.before);
        // From 12:00:00 to 13:00:00 there are 361 updates. Those of the first window are not sent
        // again because its end is now an exclusive bound, which leaves 180 or 133.
        EXPECT_EQ(ruleTable->rowsWritten(), 361u - c.rows) << "up to 13:00:00 inclusive";
        // The server is shared by both cases, and the next one again expects a window ending at
        // 12:37:59.
        server.setServerDate("Sat, 02 May 2026 12:37:59 GMT");
    }
}

TEST_F(DownloadOverHttpsTest, IdCursorModeStoresTheWindowEndAfterAFullBatchAndAnEmptyOne) {
    server.setCollection("/api/zone_rules", records("/api/zone_rules", 200, "2026-05-01T00:00:00Z"));
    downloadSettings->pageSize = 100;
    auto downloader = ruleDownloader();
    download(*downloader, Json::object(), false, true);

    const auto batches = pageRequests("/api/zone_rules");
    // Two full batches do not show that the list has ended, so a third is requested after id 200
    // and comes back empty. An empty batch has no last id, yet the download must finish normally
    // and store the window end.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(parameter(batches[2], "id[gt]"), "200");
    EXPECT_EQ(ruleTable->rowsWritten(), 200u);
    EXPECT_TRUE(events.done());
    EXPECT_TRUE(ruleCursor->stored->synchronizedAt.isAtSameMomentAs(DateTime::parse("2026-05-02T12:30:00Z")));
}

TEST_F(DownloadOverHttpsTest,
       ABatchThatDoesNotMoveTheCursorEndsTheDownloadWithItsNamedErrorAndKeepsTheCursor) {
    server.setCollection("/api/zone_rules", records("/api/zone_rules", 100, "2026-05-01T00:00:00Z"));
    // A server that ignores the id cursor and sends its first batch again.
    Json firstBatch{{"hydra:member", server.collection("/api/zone_rules")}};
    server.addRoute([firstBatch](const RecordedRequest& request) -> std::optional<FakeAnswer> {
        // The first batch carries no id bound and is still answered from the collection; only the
        // following ones get the repeated answer.
        if (request.path != "/api/zone_rules" || !request.queryNames().contains("id[gt]")) {
            return std::nullopt;
        }
        return FakeAnswer{200, QByteArray::fromStdString(firstBatch.dump()), "application/ld+json", {}};
    });
    const DateTime before = DateTime::parse("2026-04-30T00:00:00Z");
    // A stored date other than the epoch, so that both an advanced and a reset cursor would be
    // noticed at the end.
    ruleCursor->stored = Synchronization(Json::object(), std::nullopt, before);
    downloadSettings->pageSize = 100;
    auto downloader = ruleDownloader();
    download(*downloader, Json::object());

    // Batch 1 ends at id 100 and so does batch 2, which means the cursor would stay at 100 and the
    // same request would repeat without end. The download stops with an error before writing the
    // batch, and the stored date stays, so the next run covers the window again.
    EXPECT_EQ(events.errors, std::vector<std::string>{
                                 "Download stopped - batch 2 of ZoneRule does not move the id cursor forward "
                                 "(cursor: 100, last id of the batch: 100); synchronizedAt not advanced"});
    EXPECT_FALSE(events.done());
    EXPECT_EQ(pageRequests("/api/zone_rules").size(), 2u);
    EXPECT_EQ(ruleTable->rowsWritten(), 100u) << "the batch sent again is not written";
    EXPECT_TRUE(ruleCursor->stored->synchronizedAt.isAtSameMomentAs(before));
}

TEST_F(DownloadOverHttpsTest, APageModeRetryResumesAtTheFailedPage) {
    server.setCollection("/api/surveys", records("/api/surveys", 450, "2026-04-01T00:00:00Z"));
    failOnce("/api/surveys",
             [](const RecordedRequest& request) { return parameter(request, "page") == "3"; });
    auto downloader = surveyDownloader();
    download(*downloader, Json::object());
    ASSERT_EQ(events.errors,
              std::vector<std::string>{R"(Exception: {"status":500,"detail":"database busy"})"});
    // Pages 1 and 2 were written before page 3 failed. Moving the cursor now would skip the
    // surveys of the missing page on the next run.
    EXPECT_EQ(surveyTable->rowsWritten(), 400u);
    EXPECT_EQ(surveyCursor->stored->synchronizedAt.microsecondsSinceEpoch(), 0) << "the cursor stays";

    server.clearRequests();
    // The same downloader object is used again, with the retry flag set.
    download(*downloader, Json::object(), true);
    const auto pages = pageRequests("/api/surveys");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(parameter(pages[0], "page"), "3");
    // The retry starts its progress at the 400 records already done rather than at 0.
    EXPECT_EQ(events.progress.front(), (DownloadProgress{450, 400, 0}));
    EXPECT_EQ(events.progress.back(), (DownloadProgress{450, 450, 1}));
    // The writes were not cleared in between, so this is 400 from the first run plus the 50 of
    // page 3.
    EXPECT_EQ(surveyTable->rowsWritten(), 450u);
}

TEST_F(DownloadOverHttpsTest, AnIdCursorRetryRestartsTheWindowFromTheFirstBatch) {
    server.setCollection("/api/zone_rules", records("/api/zone_rules", 250, "2026-05-01T00:00:00Z"));
    // "100" is the bound of the second batch, so the failure comes after one full batch.
    failOnce("/api/zone_rules",
             [](const RecordedRequest& request) { return parameter(request, "id[gt]") == "100"; });
    downloadSettings->pageSize = 100;
    auto downloader = ruleDownloader();
    download(*downloader, Json::object());
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(ruleCursor->stored->synchronizedAt.microsecondsSinceEpoch(), 0);

    server.clearRequests();
    download(*downloader, Json::object(), true);
    const auto batches = pageRequests("/api/zone_rules");
    // Unlike page mode, the retry does not resume at the failed batch: it sends 100, 100 and 50
    // records again from the first id, and its progress starts at 0.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(parameter(batches[0], "id[gt]"), "<absent>");
    EXPECT_EQ(events.progress.front(), (DownloadProgress{250, 0, 0}));
    EXPECT_EQ(events.progress.back(), (DownloadProgress{250, 250, 1}));
}

TEST_F(DownloadOverHttpsTest, TheValidTicketsSettingAddsOrRemovesItsFilter) {
    // The filter begins at midnight of the current day, so the zone has to be fixed for the
    // expected date to hold.
    test::ScopedTimeZone utc("UTC0");
    const GeneratedVenue venue = generateVenue({.seed = 3, .tickets = 300});
    venue.serveOn(server);
    server.setServerDate({}); // the server's own clock, after every update of the venue
    // The client takes "today" from this clock, at noon, and the expected filter is the midnight
    // before it.
    time->setNow(DateTime::parse("2026-06-07T12:00:00Z").microsecondsSinceEpoch());
    const DateTime today = DateTime::parse("2026-06-07T00:00:00Z");
    std::size_t stillValid = 0;
    for (const Json& ticket : venue.records(venue_endpoint::tickets)) {
        // Adds 1 for a ticket whose validity ends at or after today's midnight; the bound itself
        // still counts as valid.
        stillValid += !DateTime::parse(ticket["validityEndAt"].get<std::string>()).isBefore(today);
    }
    // The venue must hold both valid and expired tickets, or the two settings would give the same
    // number of rows and the test would prove nothing.
    ASSERT_GT(stillValid, 0u);
    ASSERT_LT(stillValid, 300u);

    for (bool onlyValid : {true, false}) {
        SCOPED_TRACE(onlyValid);
        downloadSettings->onlyValid = onlyValid;
        // A new table and cursor for each setting, so the second pass starts without the rows and
        // the stored date of the first.
        auto table = std::make_shared<TableStore<Ticket, TicketRepositoryInterface>>();
        auto cursor = std::make_shared<CursorStore<SynchronizationTicketInterface>>();
        auto downloader = std::make_shared<TicketDownloader>(std::make_shared<api::TicketRepository>(client),
                                                             table, cursor, services());
        server.clearRequests();
        events = {};
        // The caller's own bound of 2020 does not survive in either case: the setting replaces it
        // with today's midnight when on and removes it when off.
        download(*downloader, Json{{"validityEndAt[after]", "2020-01-01T00:00:00.000Z"}});

        for (const auto& request : server.requestsTo(venue_endpoint::tickets)) {
            EXPECT_EQ(parameter(request, "validityEndAt[after]"),
                      onlyValid ? "2026-06-07T00:00:00.000Z" : "<absent>");
        }
        EXPECT_EQ(table->rowsWritten(), onlyValid ? stillValid : 300u);
        // The cursor is stored with the criteria as changed by the setting, not as the caller
        // passed them.
        EXPECT_EQ(cursor->stored->criteria->contains("validityEndAt[after]"), onlyValid);
        EXPECT_TRUE(events.done());
    }
}

} // namespace
} // namespace quorvel::test
