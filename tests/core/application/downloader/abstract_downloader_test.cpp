#include "core/application/downloader/downloaders.h"

#include "core/application/downloader/download_query.h"
#include "core/platform/loop_pass_turns.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/download_stand_ins.h"
#include "tests/support/run_task.h"
#include "tests/support/time_zone.h"
#include "tests/support/virtual_time.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using test::runTask;

// The id must end in a decimal number: "/api/tickets/12" gives 12, while an id such as "1a" would
// be cut to 1 and one with no leading digit would throw.
long long bareNumber(const std::string& id) {
    return std::stoll(*Synchronization::toBareId(id));
}

// Serves a list the way the server does: by "page" or, with "id[gt]", after an id; records every query.
template <class T, class Interface> class ListServer final : public Interface {
public:
    // Keep this list in ascending id order. With "id[gt]" the matches are taken in list order up
    // to the limit, so an unsorted list would give batches whose last id is not their highest.
    std::vector<T> items;
    std::optional<std::int64_t> announced; // the count, when it differs from the list
    // The index of a request in this list is the one the hooks and `slowFind` use, so clearing the
    // list starts the numbering again at 0.
    std::vector<FindArgs> finds;
    std::vector<Json> counts;
    std::function<void(std::size_t)> beforeFind; // told the index of each find; may throw
    std::function<void()> beforeCount;
    // The find of this index answers one second of `clock` later.
    std::optional<std::size_t> slowFind;
    // Null until a test sets it. A test that sets `slowFind` must also set this, normally to the
    // rig's own clock, because `find` uses it unchecked.
    std::shared_ptr<test::VirtualTime> clock;

    QCoro::Task<std::vector<T>> find(FindArgs args) override {
        finds.push_back(args);
        const std::size_t index = finds.size() - 1;
        // Runs after the request is recorded, so a hook that throws still leaves its request in
        // `finds`, and a trace taken inside the hook counts it. The exception reaches the
        // downloader where it awaits the page.
        if (beforeFind) {
            beforeFind(index);
        }
        // An unset `slowFind` equals no index, so nothing is delayed by default. As long as
        // `finds` is not cleared, one request at most matches, and a later run's requests are
        // answered at once.
        if (slowFind == index) {
            auto answer = clock->sleep(std::chrono::seconds(1));
            co_await answer;
        }
        const Json& criteria = *args.criteria;
        // The limit must be present; it is the page size in both modes.
        const auto limit = static_cast<std::size_t>(*args.limit);
        std::vector<T> page;
        if (criteria.contains("id[gt]")) {
            // The cursor arrives as text holding a bare number, not a full "/api/..." id.
            const long long after = std::stoll(criteria["id[gt]"].template get<std::string>());
            for (const T& item : items) {
                if (bareNumber(item.id) > after && page.size() < limit) {
                    page.push_back(item);
                }
            }
        } else {
            // Page numbers start at 1: page 3 with a limit of 200 starts at item 400, so a list of
            // 450 gives 50 rows. A request without an offset counts as page 1, which also serves
            // the first batch of an id-cursor run, as that has no "id[gt]" yet.
            const std::size_t first = static_cast<std::size_t>(args.offset.value_or(1) - 1) * limit;
            for (std::size_t i = first; i < items.size() && i < first + limit; ++i) {
                page.push_back(items[i]);
            }
        }
        co_return page;
    }
    QCoro::Task<std::int64_t> totalItems(std::optional<Json> criteria) override {
        // The criteria are recorded but do not filter: the count is that of the whole list. They
        // must be present.
        counts.push_back(*criteria);
        if (beforeCount) {
            beforeCount();
        }
        co_return announced.value_or(static_cast<std::int64_t>(items.size()));
    }
};

using test::CursorStore;
using test::TableStore;
using Settings = test::FakeDownloadSettings;
using Events = test::DownloadEvents;

// The members are initialised in the order they are declared, and `downloader` is built from those
// above it, so it has to stay below them. The server date function keeps a pointer to the rig, so
// a rig must not be copied or moved while its downloader is in use.
template <class Downloader, class T, class Repository, class Store> struct Rig {
    std::shared_ptr<test::VirtualTime> time = std::make_shared<test::VirtualTime>();
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<ListServer<T, Repository>> server = std::make_shared<ListServer<T, Repository>>();
    std::shared_ptr<TableStore<T, Repository>> table = std::make_shared<TableStore<T, Repository>>();
    std::shared_ptr<CursorStore<Store>> cursor = std::make_shared<CursorStore<Store>>();
    // The time has odd minutes and a fraction of a second, so that tests can tell a shortened
    // window end from an exact one. Emptying it makes the server date request fail.
    std::optional<DateTime> serverDate = DateTime::parse("2026-05-02T12:37:59.900Z");
    std::shared_ptr<Downloader> downloader = make();
    Events events;

    // The stream takes a single listener and this one uses it up; a test that wants to listen by
    // itself has to build its own downloader.
    Rig() { events.listenTo(downloader->stream()); }

    std::shared_ptr<Downloader> make() {
        // The date is read when the function is called, not when the rig is built, so a test can
        // still reset it afterwards.
        DownloaderServices services{settings,
                                    [this]() -> QCoro::Task<DateTime> {
                                        if (!serverDate) {
                                            throw std::runtime_error("no date header");
                                        }
                                        co_return *serverDate;
                                    },
                                    time};
        return std::make_shared<Downloader>(server, table, cursor, services);
    }
    std::size_t rowsWritten() const { return table->rowsWritten(); }
};

using GateRig = Rig<GateDownloader, Gate, GateRepositoryInterface, SynchronizationGateInterface>;
using SurveyRig = Rig<SurveyDownloader, Survey, SurveyRepositoryInterface, SynchronizationSurveyInterface>;
using TicketRig = Rig<TicketDownloader, Ticket, TicketRepositoryInterface, SynchronizationTicketInterface>;

// Ids run from 1 to `count` and no gate has an update time; a count of 0 gives an empty list.
std::vector<Gate> gates(int count) {
    std::vector<Gate> list;
    for (int i = 1; i <= count; ++i) {
        list.push_back(Gate{"/api/gates/" + std::to_string(i), "Gate " + std::to_string(i), true, {}});
    }
    return list;
}

// Ids ascend from 1, as the server's "id[gt]" branch needs.
std::vector<Ticket> tickets(int count) {
    std::vector<Ticket> list;
    for (int i = 1; i <= count; ++i) {
        Ticket ticket;
        ticket.id = "/api/tickets/" + std::to_string(i);
        list.push_back(ticket);
    }
    return list;
}

// The marker keeps a missing key apart from one with an empty value. The value must be a JSON
// string: `get` throws for a boolean or a number.
std::string text(const FindArgs& args, const char* key) {
    return args.criteria->contains(key) ? (*args.criteria)[key].get<std::string>() : std::string("<absent>");
}

TEST(PageModeDownload, PlansPagesFromTheCountAndStopsAtTheFirstShortPage) {
    struct Case {
        int items;
        bool secured;
        std::vector<std::int64_t> pages;
    };
    // With 200 to a page, 450 items need three pages, the last with 50 rows. 400 items fill
    // exactly two, and no third page is asked for although the second was full. A count of 0 still
    // asks for page 1.
    for (const Case& c : {Case{450, false, {1, 2, 3}}, Case{450, true, {1, 2, 3}}, Case{400, false, {1, 2}},
                          Case{0, false, {1}}}) {
        SCOPED_TRACE(c.items);
        GateRig rig;
        rig.server->items = gates(c.items);
        runTask(rig.downloader->download(Json{{"zone", "/api/zones/7"}}, false, false, c.secured));

        std::vector<std::int64_t> pages;
        for (const FindArgs& args : rig.server->finds) {
            pages.push_back(*args.offset);
            EXPECT_EQ(*args.limit, 200);
            // This flag goes out with the request but is not part of the stored criteria checked
            // below.
            EXPECT_EQ((*args.criteria)["partial"], true);
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(rig.rowsWritten(), static_cast<std::size_t>(c.items));
        ASSERT_TRUE(rig.events.done());
        EXPECT_TRUE(rig.events.errors.empty());
        // The fields are total, rows counted so far and the done flag.
        EXPECT_EQ(rig.events.progress.back(), (DownloadProgress{c.items, c.items, 1}));
        ASSERT_TRUE(rig.cursor->stored);
        // The cursor keeps the criteria the caller gave, without what the downloader added for the
        // request.
        EXPECT_EQ(*rig.cursor->stored->criteria, (Json{{"zone", "/api/zones/7"}}));
    }
}

TEST(PageModeDownload, EmitsProgressInOrderAndMovesACursorWithoutUpdateTimesByOneSecond) {
    GateRig rig;
    rig.server->items = gates(450);
    runTask(rig.downloader->download(Json::object(), false, false));

    // The count comes first with nothing fetched, then one event for each of the three pages, then
    // a closing event that repeats the total with the done flag set.
    std::vector<DownloadProgress> expected{
        {450, 0, 0}, {450, 200, 0}, {450, 400, 0}, {450, 450, 0}, {450, 450, 1}};
    EXPECT_EQ(rig.events.progress, expected);
    // Gates carry no update time to take the new cursor from, so it moves from 0 to one second,
    // which is 1,000,000 microseconds.
    EXPECT_EQ(rig.cursor->stored->synchronizedAt.microsecondsSinceEpoch(), 1'000'000);

    // A count of 0 keeps the cursor's time.
    GateRig empty;
    runTask(empty.downloader->download(Json::object(), false, false));
    EXPECT_EQ(empty.cursor->stored->synchronizedAt.microsecondsSinceEpoch(), 0);
    EXPECT_TRUE(empty.events.done());
}

TEST(PageModeDownload, AsksForChangesAfterTheCursorInItsOwnZoneAndStoresTheNewestUpdate) {
    // In this POSIX notation the sign is reversed: "CET-1" is one hour ahead of UTC.
    test::ScopedTimeZone paris("CET-1");
    SurveyRig rig;
    for (int i = 1; i <= 3; ++i) {
        Survey survey;
        survey.id = "/api/surveys/" + std::to_string(i);
        survey.lastUpdateAt = DateTime::parse("2026-04-0" + std::to_string(i) + "T10:00:00Z");
        rig.server->items.push_back(survey);
    }
    // These two keys belong to the id-cursor mode; page mode has to drop them, or they would
    // change which rows a page number refers to.
    runTask(rig.downloader->download(Json{{"id[gt]", "9"}, {"order[id]", "asc"}}, false, false));

    const Json& first = *rig.server->finds.at(0).criteria;
    // The cursor starts at the epoch, and midnight UTC reads as 01:00 in this zone. The text has
    // no offset, so the hour shows which zone was used.
    EXPECT_EQ(first["updatedAt[after]"], "1970-01-01T01:00:00");
    EXPECT_FALSE(first.contains("id[gt]"));
    EXPECT_FALSE(first.contains("order[id]"));
    EXPECT_TRUE(first.contains("now"));
    // The newest of the three updates, that of 3 April, becomes the cursor.
    EXPECT_TRUE(rig.cursor->stored->synchronizedAt.isAtSameMomentAs(DateTime::parse("2026-04-03T10:00:00Z")));

    // The next run starts after the stored time, written in the zone it carries.
    runTask(rig.downloader->download(Json::object(), false, false));
    // The stored time came in as UTC, so it goes out as 10:00; converting it to the local zone
    // would give 11:00.
    EXPECT_EQ((*rig.server->finds.back().criteria)["updatedAt[after]"], "2026-04-03T10:00:00");
}

TEST(PageModeDownload, RetryResumesAtTheFailedPageWithTheCountSoFar) {
    GateRig rig;
    rig.server->items = gates(450);
    // Index 2 is page 3, so pages 1 and 2 with their 400 rows are already written when the run
    // fails.
    rig.server->beforeFind = [](std::size_t index) {
        if (index == 2) {
            throw std::runtime_error("Exception: {\"detail\":\"busy\"}");
        }
    };
    runTask(rig.downloader->download(Json::object(), false, false));
    ASSERT_EQ(rig.events.errors, std::vector<std::string>{"Exception: {\"detail\":\"busy\"}"});
    EXPECT_FALSE(rig.events.done());
    // The failed run leaves a cursor in the store, still at time 0, so the 400 rows written do not
    // count as synchronised.
    EXPECT_EQ(rig.cursor->stored->synchronizedAt.microsecondsSinceEpoch(), 0) << "cursor left as it was";

    rig.server->beforeFind = nullptr;
    rig.server->finds.clear();
    rig.events.progress.clear();
    runTask(rig.downloader->download(Json::object(), true, false));
    // One request, for page 3: the retry carries on from the 400 rows counted before and adds the
    // last 50.
    ASSERT_EQ(rig.server->finds.size(), 1u);
    EXPECT_EQ(*rig.server->finds[0].offset, 3);
    EXPECT_EQ(rig.events.progress.back(), (DownloadProgress{450, 450, 1}));
    // The rows are summed over both runs, so 450 also shows that pages 1 and 2 were not written
    // twice.
    EXPECT_EQ(rig.rowsWritten(), 450u);

    // Every page counted, then the pages could not be made durable: the retry fetches and counts nothing
    // again, whether the last page was short or full.
    for (int items : {450, 400}) {
        // With 450 items the last page has 50 rows, with 400 it is full. A retry that judged by
        // the length of the last page would ask for page 3 in the second case.
        SCOPED_TRACE(items);
        GateRig failing;
        failing.server->items = gates(items);
        failing.table->durabilityFails = true;
        runTask(failing.downloader->download(Json::object(), false, false));
        ASSERT_EQ(failing.events.errors, std::vector<std::string>{"checkpoint blocked"});
        failing.table->durabilityFails = false;
        failing.server->finds.clear();
        runTask(failing.downloader->download(Json::object(), true, false));
        EXPECT_TRUE(failing.server->finds.empty());
        EXPECT_EQ(failing.events.progress.back(), (DownloadProgress{items, items, 1}));
        EXPECT_EQ(failing.rowsWritten(), static_cast<std::size_t>(items));
    }
}

TEST(IdCursorDownload, WindowRunsFromTheCursorToTheServerDate) {
    struct Case {
        bool cache;
        const char* before;
        bool sendsNow;
    };
    // The server says 12:37:59.900. A cached run ends its window at 12:30:00 and leaves "now" out,
    // which keeps its query the same for a while; an uncached one goes up to the current second
    // and sends "now".
    for (const Case& c :
         {Case{true, "2026-05-02T12:30:00+00:00", false}, Case{false, "2026-05-02T12:37:59+00:00", true}}) {
        SCOPED_TRACE(c.cache);
        TicketRig rig;
        rig.server->items = tickets(3);
        // The caller passes leftovers from other queries: the cached run must remove the stale
        // "now", and both runs must replace "updatedAt[after]" with their own window keys.
        runTask(rig.downloader->download(Json{{"now", "stale"}, {"updatedAt[after]", "x"}}, false, c.cache));

        const FindArgs& first = rig.server->finds.at(0);
        EXPECT_EQ(text(first, "updatedAt[strictly_after]"), "1970-01-01T00:00:00+00:00");
        EXPECT_EQ(text(first, "updatedAt[before]"), c.before);
        EXPECT_EQ(text(first, "order[id]"), "asc");
        EXPECT_EQ(text(first, "updatedAt[after]"), "<absent>");
        EXPECT_EQ(first.criteria->contains("now"), c.sendsNow);
        EXPECT_FALSE(first.offset) << "no page number in id-cursor mode";
        EXPECT_TRUE(rig.events.done());
        // Without the cache the stored time keeps the .900 fraction, although the query wrote
        // whole seconds.
        EXPECT_TRUE(rig.cursor->stored->synchronizedAt.isAtSameMomentAs(
            DateTime::parse(c.cache ? "2026-05-02T12:30:00Z" : "2026-05-02T12:37:59.900Z")));

        // Query keys go out in key order, so equal queries make equal URLs.
        std::vector<std::string> keys;
        for (auto it = first.criteria->begin(); it != first.criteria->end(); ++it) {
            keys.push_back(it.key());
        }
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    }
}

TEST(IdCursorDownload, AFullBatchThenAnEmptyOneStoresTheWindowEnd) {
    TicketRig rig;
    rig.settings->pageSize = 2;
    rig.server->items = tickets(4);
    // This mode accepts absent criteria; the page-numbered download throws for them.
    runTask(rig.downloader->download(std::nullopt, false, true));

    // Four tickets in batches of two: the second batch is full, so the run cannot know it was the
    // last. It asks again after id 4, gets nothing and ends there.
    ASSERT_EQ(rig.server->finds.size(), 3u);
    EXPECT_EQ(text(rig.server->finds[0], "id[gt]"), "<absent>");
    EXPECT_EQ(text(rig.server->finds[1], "id[gt]"), "2");
    EXPECT_EQ(text(rig.server->finds[2], "id[gt]"), "4");
    EXPECT_EQ(rig.rowsWritten(), 4u);
    EXPECT_TRUE(rig.events.done());
    // The cursor moves to the end of the window; the tickets here have no update time it could
    // come from.
    EXPECT_TRUE(rig.cursor->stored->synchronizedAt.isAtSameMomentAs(DateTime::parse("2026-05-02T12:30:00Z")));
}

// A server that answers some batches with another one: `answerInstead` gives the cursor whose batch goes back
// for the one asked ("" for the first), or none to answer as asked. It stops answering after 50 batches, so a
// download that would follow it for ever ends here.
struct BatchRepeatingServer final : TicketRepositoryInterface {
    std::shared_ptr<ListServer<Ticket, TicketRepositoryInterface>> inner;
    std::function<std::optional<std::string>(const std::string& cursor)> answerInstead;
    // Counts every request, including those answered with an empty batch once the limit is passed.
    std::size_t batches = 0;

    QCoro::Task<std::vector<Ticket>> find(FindArgs args) override {
        if (++batches > 50) {
            co_return std::vector<Ticket>{};
        }
        // This is the cursor the downloader asked with. A first batch has none and is passed on as
        // "", so that a test can match it as well.
        const std::string cursor = text(args, "id[gt]");
        if (const auto instead = answerInstead(cursor == "<absent>" ? "" : cursor)) {
            if (instead->empty()) {
                // With no "id[gt]" the inner server starts from the first ticket again. Its own
                // record then shows the rewritten query, not the one that was asked.
                args.criteria->erase("id[gt]");
            } else {
                (*args.criteria)["id[gt]"] = *instead;
            }
        }
        co_return co_await inner->find(std::move(args));
    }
    QCoro::Task<std::int64_t> totalItems(std::optional<Json> criteria) override {
        co_return co_await inner->totalItems(std::move(criteria));
    }
};

// The batch that does not move the cursor forward is not written, the run fails with an error that names it,
// and the cursor stays.
TEST(IdCursorDownload, ABatchThatDoesNotMoveTheCursorForwardEndsTheDownloadWithItsNamedError) {
    // Six tickets in batches of two: the server answers the batch after `cursor` as if asked for the one
    // after `answerAfter` ("": from the start).
    struct Case {
        const char* name;
        std::string cursor;
        std::string answerAfter;
        std::size_t batchesAsked;
        std::size_t rowsWritten;
        std::string lastId; // of the batch that did not move the cursor
    };
    // The batches are 1-2, 3-4 and 5-6. In the first case the request after 2 brings 1-2 again,
    // ending on the cursor itself. In the second the request after 4 brings 1-2, ending below it.
    // In the third it brings 3-4, ending on it. The rejected batch is asked for but not written,
    // so the rows are two for each batch before it.
    const std::vector<Case> cases = {
        {"the first batch again", "2", "", 2, 2, "2"},
        {"back to ids already passed", "4", "", 3, 4, "2"},
        {"part of the last batch again", "4", "2", 3, 4, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TicketRig rig;
        rig.settings->pageSize = 2;
        rig.server->items = tickets(6);
        auto repeating = std::make_shared<BatchRepeatingServer>();
        repeating->inner = rig.server;
        repeating->answerInstead = [&c](const std::string& cursor) {
            return cursor == c.cursor ? std::optional<std::string>(c.answerAfter) : std::nullopt;
        };
        const std::string error = "Download stopped - batch " + std::to_string(c.batchesAsked) +
                                  " of Ticket does not move the id cursor forward (cursor: " + c.cursor +
                                  ", last id of the batch: " + c.lastId + "); synchronizedAt not advanced";
        // Neither zero nor the server date, so a cursor that was reset or moved would both be
        // noticed.
        const DateTime before = DateTime::parse("2026-01-01T00:00:00Z");
        rig.cursor->stored = Synchronization(Json::object(), std::nullopt, before);
        // The rig's own downloader talks to `rig.server` directly, so the repeating server needs a
        // second one. It shares the rig's table and cursor but has its own stream, hence the
        // separate `events`.
        auto downloader = std::make_shared<TicketDownloader>(
            repeating, rig.table, rig.cursor,
            DownloaderServices{
                rig.settings,
                []() -> QCoro::Task<DateTime> { co_return DateTime::parse("2026-05-02T12:00:00Z"); },
                rig.time});
        Events events;
        events.listenTo(downloader->stream());
        // Has to exist before the run starts, so that it catches the failure message.
        test::CapturedLog log(LogLevel::error);
        runTask(downloader->download(Json::object(), false, false));

        EXPECT_EQ(events.errors, std::vector<std::string>{error});
        EXPECT_FALSE(events.done());
        EXPECT_EQ(repeating->batches, c.batchesAsked);
        EXPECT_EQ(rig.rowsWritten(), c.rowsWritten);
        EXPECT_TRUE(rig.cursor->stored->synchronizedAt.isAtSameMomentAs(before));
        ASSERT_FALSE(log.records().empty());
        EXPECT_EQ(log.records().back().message, "Download failed - Type: Ticket, Error: " + error);
    }
}

// A server whose ids go round: each batch is full and ends on the next id of `round`, whatever it was asked.
// It stops answering after 50 batches, so a download that would follow it for ever ends here.
struct IdsGoingRoundServer final : TicketRepositoryInterface {
    // Must not be empty: its size is the divisor when the next id is picked.
    std::vector<std::string> round;
    std::size_t batches = 0;

    QCoro::Task<std::vector<Ticket>> find(FindArgs args) override {
        if (++batches > 50) {
            co_return std::vector<Ticket>{};
        }
        // The batch is as long as the limit, so it looks full and the downloader goes on. A limit
        // of 0 would leave no last row to rename.
        std::vector<Ticket> batch(static_cast<std::size_t>(*args.limit));
        for (std::size_t i = 0; i < batch.size(); ++i) {
            batch[i].id = "/api/tickets/" + std::to_string(batches) + "-" + std::to_string(i);
        }
        // `batches` was already raised, so the first batch ends on the first id; with three ids
        // the fourth batch ends on the first one again.
        batch.back().id = "/api/tickets/" + round[(batches - 1) % round.size()];
        co_return batch;
    }
    QCoro::Task<std::int64_t> totalItems(std::optional<Json>) override { co_return 4; }
};

// Numbers and other texts mixed: the ids fall in one order, so a round ends at the id that comes back.
TEST(IdCursorDownload, IdsOfMixedKindsGoingRoundEndTheDownloadWhereTheyComeBack) {
    TicketRig rig;
    rig.settings->pageSize = 2;
    auto server = std::make_shared<IdsGoingRoundServer>();
    // From 2 to 10 is forward by value, and 1a comes after every number, so three batches pass and
    // the fourth, ending on 2, is refused. Comparing mixed pairs by text would put 1a before 2, so
    // each step would look like progress and the round would not end.
    server->round = {"2", "10", "1a"};
    auto downloader = std::make_shared<TicketDownloader>(
        server, rig.table, rig.cursor,
        DownloaderServices{
            rig.settings,
            []() -> QCoro::Task<DateTime> { co_return DateTime::parse("2026-05-02T12:00:00Z"); }, rig.time});
    Events events;
    events.listenTo(downloader->stream());
    runTask(downloader->download(Json::object(), false, false));

    EXPECT_EQ(events.errors,
              std::vector<std::string>{"Download stopped - batch 4 of Ticket does not move the id "
                                       "cursor forward (cursor: 1a, last id of the batch: 2); "
                                       "synchronizedAt not advanced"});
    EXPECT_EQ(server->batches, 4u);
    // Three batches of two; the fourth is refused before it is written.
    EXPECT_EQ(rig.rowsWritten(), 6u);
}

TEST(IdCursorDownload, AnIdComesAfterTheCursorInTheServersOrderOfIds) {
    using download_query::idComesAfter;
    // The second argument is the cursor. None and an empty one both mean the start, so the first
    // real id comes after either.
    EXPECT_TRUE(idComesAfter("1", std::nullopt));
    EXPECT_TRUE(idComesAfter("1", ""));
    // An empty id does not count as progress, even from the start.
    EXPECT_FALSE(idComesAfter("", std::nullopt));
    EXPECT_TRUE(idComesAfter("10", "9")) << "by value, not by text";
    // Numbers this long do not fit in 64 bits, so they cannot be compared by converting them to an
    // integer.
    EXPECT_TRUE(idComesAfter("100000000000000000000000", "99999999999999999999999")) << "past 64 bits";
    EXPECT_FALSE(idComesAfter("9", "10"));
    EXPECT_FALSE(idComesAfter("10", "10"));
    // Leading zeros do not count: 010 and 10 are the same number, so neither is after the other.
    EXPECT_FALSE(idComesAfter("010", "10"));
    EXPECT_TRUE(idComesAfter("011", "10"));
    EXPECT_TRUE(idComesAfter("b7", "a9")) << "by text when not numbers";
    EXPECT_FALSE(idComesAfter("a9", "b7"));
    EXPECT_FALSE(idComesAfter("a9", "a9"));
    EXPECT_TRUE(idComesAfter("1a", "10")) << "other texts after every number";
    EXPECT_TRUE(idComesAfter("1a", "99999999999999999999999"));
    EXPECT_FALSE(idComesAfter("2", "1a"));
    EXPECT_FALSE(idComesAfter("10", "1a"));
    EXPECT_TRUE(idComesAfter("a", "9"));
    // The two bytes are an accented letter in UTF-8. The first, 0xC3, is greater than 'z' (0x7A)
    // only when bytes are compared as unsigned; as signed chars it would be negative.
    EXPECT_TRUE(idComesAfter("\xC3\xA9", "z")) << "texts by their bytes";
}

TEST(IdCursorDownload, RetryRestartsTheWindowFromTheFirstBatchWithTheCountAtZero) {
    TicketRig rig;
    rig.settings->pageSize = 2;
    rig.server->items = tickets(5);
    // Index 1 is the second batch, so one batch of two has been counted when the run fails.
    rig.server->beforeFind = [](std::size_t index) {
        if (index == 1) {
            throw std::runtime_error("Timeout");
        }
    };
    runTask(rig.downloader->download(Json::object(), false, false));
    EXPECT_EQ(rig.events.errors, std::vector<std::string>{"Timeout"});

    rig.server->beforeFind = nullptr;
    rig.server->finds.clear();
    rig.events.progress.clear();
    runTask(rig.downloader->download(Json::object(), true, false));
    EXPECT_EQ(text(rig.server->finds.at(0), "id[gt]"), "<absent>");
    // Event 0 is the count and event 1 the first batch. Its 2 shows that the rows counted before
    // the failure were dropped; carrying them on would give 4.
    EXPECT_EQ(rig.events.progress.at(1).current, 2);
    EXPECT_EQ(rig.events.progress.back(), (DownloadProgress{5, 5, 1}));
}

TEST(IdCursorDownload, ServerDateFailureFallsBackToTheDeviceTime) {
    TicketRig rig;
    rig.serverDate.reset();
    runTask(rig.downloader->download(Json::object(), false, false));
    // With no server date the window ends at the virtual clock's present time, and the run
    // completes instead of failing.
    EXPECT_EQ(text(rig.server->finds.at(0), "updatedAt[before]"), "2026-01-01T00:00:00+00:00");
    EXPECT_TRUE(rig.events.done());
}

TEST(TicketDownload, TheValidTicketsSettingAddsOrRemovesItsFilter) {
    // Nine hours ahead of UTC, in the reversed POSIX sign.
    test::ScopedTimeZone tokyo("JST-9");
    for (bool onlyValid : {true, false}) {
        SCOPED_TRACE(onlyValid);
        TicketRig rig;
        rig.settings->onlyValid = onlyValid;
        // 20:00 UTC on 2 May is 05:00 on 3 May in this zone. The filter expected below is
        // therefore the 3rd: the local day counts, though the text ends in "Z".
        rig.time->setNow(DateTime::parse("2026-05-02T20:00:00Z").microsecondsSinceEpoch());
        runTask(rig.downloader->download(Json{{"validityEndAt[after]", "2020-01-01T00:00:00.000Z"}}, false,
                                         false));
        // The caller's own filter does not survive in either case: it is replaced with the setting
        // on and removed with it off.
        EXPECT_EQ(text(rig.server->finds.at(0), "validityEndAt[after]"),
                  onlyValid ? "2026-05-03T00:00:00.000Z" : "<absent>");
        // Unlike "partial" in page mode, this filter is kept in the stored criteria too.
        EXPECT_EQ(rig.cursor->stored->criteria->contains("validityEndAt[after]"), onlyValid);
    }
}

// What a run has done so far; after a cancel it must not change.
struct RunTrace {
    std::size_t finds = 0;
    std::size_t writes = 0;
    std::size_t progress = 0;
    std::size_t errors = 0;
    // The whole stored cursor as JSON text, so that a change of its criteria shows up as well as a
    // change of its time; empty when nothing is stored.
    std::optional<std::string> cursor;

    // A template because the gate and ticket rigs are different types with the same members.
    template <class R> static RunTrace of(const R& rig) {
        const auto& stored = rig.cursor->stored;
        return {rig.server->finds.size(), rig.table->writes.size(), rig.events.progress.size(),
                rig.events.errors.size(),
                stored ? std::optional(stored->toJson().dump()) : std::optional<std::string>()};
    }
    // Compares member by member, so a field added later is included without further work.
    bool operator==(const RunTrace&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of `RunTrace`.
void PrintTo(const RunTrace& trace, std::ostream* out) {
    *out << "finds " << trace.finds << ", writes " << trace.writes << ", progress " << trace.progress
         << ", errors " << trace.errors << ", cursor " << trace.cursor.value_or("none");
}

// A cancel arriving while the count, a page or the last step is under way: no write, event or cursor
// follows it, in either mode, even when the request under way then fails.
TEST(DownloadStop, NothingIsWrittenEmittedOrStoredAfterTheCancel) {
    enum class At { count, secondFetch, secondFetchThenFailure, durableStep };
    auto check = [](auto& rig, At at) {
        std::optional<RunTrace> atCancel;
        // The trace is taken right after the cancel and still inside the hook, so the request
        // under way is already in it and anything later is a difference.
        auto cancel = [&] {
            rig.downloader->cancelDownload();
            atCancel = RunTrace::of(rig);
        };
        switch (at) {
        case At::count:
            rig.server->beforeCount = cancel;
            break;
        case At::secondFetch:
        case At::secondFetchThenFailure:
            // `at` is copied because it is a parameter, while `cancel` is taken by reference; both
            // uses end with the run inside this same call. Index 1 is the second page or batch.
            rig.server->beforeFind = [&, at](std::size_t index) {
                if (index == 1) {
                    cancel();
                    if (at == At::secondFetchThenFailure) {
                        throw std::runtime_error("connection reset");
                    }
                }
            };
            break;
        case At::durableStep:
            rig.table->beforeDurable = cancel;
            break;
        }
        runTask(rig.downloader->download(Json::object(), false, false));
        // Without this a hook that was not reached would leave no trace to compare. It returns
        // from the lambda only, so the remaining cases still run.
        ASSERT_TRUE(atCancel) << "the cancel was never made";
        EXPECT_EQ(RunTrace::of(rig), *atCancel);
        EXPECT_FALSE(rig.events.done());
        EXPECT_TRUE(rig.events.errors.empty());
        // A cursor is stored even when the cancel came during the count; its time is still zero.
        EXPECT_EQ(rig.cursor->stored->synchronizedAt.microsecondsSinceEpoch(), 0);
    };
    for (const auto& [at, name] : {std::pair{At::count, "while counting"},
                                   std::pair{At::secondFetch, "while fetching the second page"},
                                   std::pair{At::secondFetchThenFailure, "before the second page fails"},
                                   std::pair{At::durableStep, "while the pages are made durable"}}) {
        SCOPED_TRACE(name);
        {
            SCOPED_TRACE("by page");
            GateRig rig;
            rig.server->items = gates(450);
            check(rig, at);
        }
        {
            SCOPED_TRACE("by id cursor");
            TicketRig rig;
            rig.settings->pageSize = 2;
            rig.server->items = tickets(5);
            check(rig, at);
        }
    }
}

// Cancel, then retry at once: the page the cancelled run was waiting for arrives during the new run and is
// dropped; only the new run writes and reports.
TEST(DownloadStop, ACancelledRunStaysStoppedWhenTheNextRunStartsBeforeItsPageArrives) {
    GateRig rig;
    rig.server->items = gates(450);
    rig.server->clock = rig.time;
    // Index 1 is page 2 of the first run. The retry's requests continue from index 2, so they are
    // not delayed.
    rig.server->slowFind = 1;
    // The task comes back still unfinished: page 2 waits on the clock until it is advanced.
    runTask(rig.downloader->download(Json::object(), false, false));
    ASSERT_EQ(rig.server->finds.size(), 2u) << "page 2 under way";
    rig.downloader->cancelDownload();

    runTask(rig.downloader->download(Json::object(), true, false));
    ASSERT_TRUE(rig.events.done());
    // Taken after the retry is complete and before the clock moves, so the late page is all that
    // could change it.
    const RunTrace afterRetry = RunTrace::of(rig);
    rig.time->advance(std::chrono::seconds(2)); // the cancelled run's page 2 arrives
    EXPECT_EQ(RunTrace::of(rig), afterRetry);
    // 450 rows over both runs: the retry did not repeat what the cancelled run had written, and
    // the late page added nothing.
    EXPECT_EQ(rig.rowsWritten(), 450u);
    EXPECT_EQ(rig.events.progress.back().current, 450);
}

// One run per downloader: a download started while another waits on a delayed page, cancelled or not, fresh
// or a retry, leaves the older run silent. One "done", and the progress ends at the total.
TEST(DownloadOneRun, ASecondDownloadSupersedesTheRunWaitingOnADelayedPage) {
    auto check = [](auto& rig, bool cancelFirst, bool retry, std::int64_t total) {
        rig.server->clock = rig.time;
        rig.server->slowFind = 1;
        // The "run" value marks whose criteria end up in the cursor.
        runTask(rig.downloader->download(Json{{"run", 1}}, false, false));
        ASSERT_EQ(rig.server->finds.size(), 2u) << "the second page is under way";
        if (cancelFirst) {
            rig.downloader->cancelDownload();
        }
        runTask(rig.downloader->download(Json{{"run", 2}}, retry, false));
        ASSERT_TRUE(rig.events.done());
        const RunTrace afterSecond = RunTrace::of(rig);
        rig.time->advance(std::chrono::seconds(2)); // the first run's page arrives now
        EXPECT_EQ(RunTrace::of(rig), afterSecond);
        // Counts the closing events, since a second one from the older run would go unnoticed by
        // checking the last event.
        const auto dones = std::count_if(rig.events.progress.begin(), rig.events.progress.end(),
                                         [](const DownloadProgress& p) { return p.done == 1; });
        EXPECT_EQ(dones, 1);
        EXPECT_EQ(rig.events.progress.back(), (DownloadProgress{total, total, 1}));
        EXPECT_TRUE(rig.events.errors.empty());
        // The cursor belongs to the second run; the first must not write its criteria over them.
        EXPECT_EQ(*rig.cursor->stored->criteria, (Json{{"run", 2}}));
    };
    for (bool cancelFirst : {false, true}) {
        for (bool retry : {false, true}) {
            SCOPED_TRACE(std::string(cancelFirst ? "cancelled" : "still running") +
                         (retry ? ", then a retry" : ", then a fresh run"));
            {
                SCOPED_TRACE("by page");
                GateRig rig;
                rig.server->items = gates(450);
                check(rig, cancelFirst, retry, 450);
            }
            {
                SCOPED_TRACE("by id cursor");
                TicketRig rig;
                rig.settings->pageSize = 2;
                rig.server->items = tickets(5);
                check(rig, cancelFirst, retry, 5);
            }
        }
    }
}

// The older run is still preparing (its cursor read waits) when the next one starts: it sends nothing.
TEST(DownloadOneRun, ARunSupersededBeforeItsCountSendsNothing) {
    GateRig rig;
    rig.server->items = gates(3);
    struct SlowCursor final : SynchronizationGateInterface {
        std::shared_ptr<CursorStore<SynchronizationGateInterface>> inner;
        std::shared_ptr<test::VirtualTime> time;
        bool slow = true;
        QCoro::Task<std::optional<Synchronization>> findOne(std::string id) override {
            // The first read takes the flag and waits; later reads pass straight through, so the
            // second run overtakes the first.
            if (std::exchange(slow, false)) {
                auto wait = time->sleep(std::chrono::seconds(1));
                co_await wait;
            }
            co_return co_await inner->findOne(id);
        }
        QCoro::Task<Synchronization> insert(Synchronization cursor) override {
            co_return co_await inner->insert(std::move(cursor));
        }
        QCoro::Task<Synchronization> update(Synchronization cursor) override {
            co_return co_await inner->update(std::move(cursor));
        }
    };
    auto cursor = std::make_shared<SlowCursor>();
    cursor->inner = rig.cursor;
    cursor->time = rig.time;
    // The server date function is left empty: this page-numbered run completes without it.
    DownloaderServices services{rig.settings, {}, rig.time};
    auto downloader = std::make_shared<GateDownloader>(rig.server, rig.table, cursor, services);
    Events events;
    events.listenTo(downloader->stream());
    // A QCoro task starts running when it is called, so this one is already waiting on its cursor
    // read when the next line starts the second run. The task is kept so that it can be finished
    // below.
    auto first = downloader->download(Json{{"run", 1}}, false, false);
    runTask(downloader->download(Json{{"run", 2}}, false, false));
    rig.time->advance(std::chrono::seconds(2));
    // Lets the older run reach its end; without this the checks could pass merely because it had
    // not gone on yet.
    runTask(std::move(first));
    // Both runs would ask for a count if the older one carried on; one request means it stopped
    // first.
    EXPECT_EQ(rig.server->counts.size(), 1u);
    EXPECT_EQ(*rig.cursor->stored->criteria, (Json{{"run", 2}}));
    ASSERT_TRUE(events.done());
    EXPECT_EQ(events.progress.back(), (DownloadProgress{3, 3, 1}));
}

TEST(DownloadStop, AFailedWriteStopsWithAnErrorAndKeepsTheCursor) {
    TicketRig rig;
    rig.settings->pageSize = 2;
    rig.server->items = tickets(6);
    // Writes are numbered from 0, so this is the second batch.
    rig.table->failingWrite = 1;
    runTask(rig.downloader->download(Json::object(), false, false));
    EXPECT_EQ(rig.events.errors, std::vector<std::string>{"disk full"});
    EXPECT_FALSE(rig.events.done());
    // The page written, the one that failed, and the third asked for while it was written; none after.
    EXPECT_EQ(rig.server->finds.size(), 3u);
    // The failed write is not recorded, so the first batch is the one entry.
    EXPECT_EQ(rig.table->writes.size(), 1u);
    EXPECT_EQ(rig.cursor->stored->synchronizedAt.microsecondsSinceEpoch(), 0);
}

// Pages may reach the disk after their commit; the cursor lives in another file and must never get ahead of
// them, in either mode.
TEST(DownloadEnd, PagesAreMadeDurableBeforeTheCursorMovesAndAFailureThereKeepsTheCursor) {
    // A page can be written in several slices: `writes` counts them all.
    auto check = [](auto& rig, std::size_t writes) {
        std::vector<std::size_t> durableAtUpdate;
        // Copied at the moment the cursor is updated, which proves the order: looking at it after
        // the run would show only that both steps took place.
        rig.cursor->beforeUpdate = [&] { durableAtUpdate = rig.table->durablePoints; };
        runTask(rig.downloader->download(Json::object(), false, false));
        EXPECT_TRUE(rig.events.done());
        EXPECT_EQ(rig.table->writes.size(), writes);
        // One durable point, made when all the writes were in: a point after each page, or one
        // before the last, would give a different list.
        EXPECT_EQ(durableAtUpdate, std::vector<std::size_t>{writes})
            << "after the last page, before the cursor";
    };
    auto checkFailure = [](auto& rig) {
        rig.table->durabilityFails = true;
        runTask(rig.downloader->download(Json::object(), false, false));
        EXPECT_EQ(rig.events.errors, std::vector<std::string>{"checkpoint blocked"});
        EXPECT_FALSE(rig.events.done());
        EXPECT_EQ(rig.cursor->stored->synchronizedAt.microsecondsSinceEpoch(), 0);
    };
    {
        SCOPED_TRACE("by id cursor");
        TicketRig rig, failing;
        for (auto* each : {&rig, &failing}) {
            each->settings->pageSize = 2;
            each->server->items = tickets(5);
        }
        // Five tickets in batches of two make three writes of 2, 2 and 1 rows.
        check(rig, 3);
        checkFailure(failing);
        // The rows were written before the durable step failed and stay in the table; only the
        // cursor is held back.
        EXPECT_EQ(failing.rowsWritten(), 5u);
    }
    {
        SCOPED_TRACE("by page");
        GateRig rig, failing;
        rig.server->items = gates(450);
        failing.server->items = gates(450);
        // Pages of 200, 200 and 50 rows, in slices of at most 100.
        check(rig, 5);
        checkFailure(failing);
    }
}

// A page larger than a slice is written in slices, in order, each in a later pass of the event loop; it is
// counted once whole. A cancel between two slices writes nothing more, counts nothing and keeps the cursor.
TEST(DownloadSlices, ALargePageIsWrittenInSlicesInLaterLoopPassesAndCountedOnceWhole) {
    std::vector<std::size_t> sizes;
    auto sliceSizes = [&sizes](const auto& rig) {
        // The sizes are collected in one shared vector, so the result of an earlier call has to be
        // cleared first.
        sizes.clear();
        for (const auto& write : rig.table->writes) {
            sizes.push_back(write.size());
        }
        return sizes;
    };
    {
        TicketRig rig;
        // The first page of 250 rows is cut into 100, 100 and 50; the second brings the remaining
        // 10 in a slice of its own.
        rig.settings->pageSize = 250;
        rig.server->items = tickets(260);
        // The stand-ins answer at once: only the turns wait.
        auto started = rig.downloader->download(Json::object(), false, false);
        // The download has begun, but even the first slice waits for a pass of the event loop.
        EXPECT_TRUE(rig.table->writes.empty());
        for (std::size_t pass = 1; pass <= 4; ++pass) {
            // One call stands for one pass. Exactly one more write after each shows that slices
            // are not run together in the same pass.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(rig.table->writes.size(), pass);
        }
        EXPECT_EQ(sliceSizes(rig), (std::vector<std::size_t>{100, 100, 50, 10}));
        EXPECT_EQ(rig.table->writes[1].front().id, "/api/tickets/101");
        std::vector<std::int64_t> counted;
        for (const auto& progress : rig.events.progress) {
            counted.push_back(progress.current);
        }
        // Zero with the count, 250 when all three slices of the first page are in, 260 after the
        // second page and again in the closing event. No 100 or 200 appears between them.
        EXPECT_EQ(counted, (std::vector<std::int64_t>{0, 250, 260, 260}));
        EXPECT_TRUE(rig.events.done());
    }
    {
        TicketRig rig;
        rig.settings->pageSize = 250;
        rig.server->items = tickets(260);
        // The hook gets the number of writes so far, so the cancel falls between the first and
        // second slices.
        rig.table->afterWrite = [&rig](std::size_t writes) {
            if (writes == 1) {
                rig.downloader->cancelDownload();
            }
        };
        runTask(rig.downloader->download(Json::object(), false, false));
        EXPECT_EQ(sliceSizes(rig), (std::vector<std::size_t>{100}));
        // The 100 rows are in the table but not counted, because their page was not finished.
        EXPECT_EQ(rig.events.progress.back().current, 0);
        EXPECT_FALSE(rig.events.ended());
        EXPECT_EQ(rig.cursor->stored->synchronizedAt.microsecondsSinceEpoch(), 0);
    }
}

TEST(DownloadStart, AbsentCriteriaFailTheBaseDownloadWithNothingEmitted) {
    GateRig rig;
    // The error is thrown to the caller instead of going through the stream, so a listener hears
    // nothing of it.
    EXPECT_THROW(runTask(rig.downloader->download(std::nullopt, false, false)), std::invalid_argument);
    EXPECT_TRUE(rig.events.progress.empty());
    EXPECT_TRUE(rig.server->counts.empty());
}

TEST(ProgressStreamTest, KeepsEventsUntilItsSingleListenerArrives) {
    ProgressStream stream;
    // Two events are added before there is a listener and one after, so both the replay of held
    // events and direct delivery are covered.
    stream.add({10, 0, 0});
    stream.addError({std::make_exception_ptr(std::runtime_error("boom")), ""});
    Events events;
    events.listenTo(stream);
    stream.add({10, 10, 1});
    EXPECT_EQ(events.progress, (std::vector<DownloadProgress>{{10, 0, 0}, {10, 10, 1}}));
    EXPECT_EQ(events.errors, std::vector<std::string>{"boom"});
    // A second listener is refused outright; the first has already taken the held events.
    EXPECT_THROW(stream.listen(nullptr, nullptr), std::logic_error);
}

} // namespace
} // namespace quorvel
