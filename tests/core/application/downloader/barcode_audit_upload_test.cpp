/*
 * Runs the downloader's upload() against a fake server and a local stamp store, then compares
 * three things: the local row, the server's records and the number upload() returns. The tests
 * build on the StampUploadTest fixture, which supplies the server, the virtual time and the
 * helpers that make, seed and look up stamps. The usual path is to seed local rows, queue faults
 * on the server, run the upload and read the rows back. Seeding comes before a write hook is set,
 * and faults are queued before the upload that should meet them. WatchedStamps stands between
 * downloader and store where a test must act at the moment of a write.
 */
#include "tests/core/application/stamp_upload_fixture.h"
#include "tests/support/capturing_log_printer.h"

#include <gmock/gmock.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::Field;
using ::testing::HasSubstr;
namespace upload_status = barcode_audit_status;

// The local stamps, with a hook run before each write (it may throw to refuse the write).
class WatchedStamps final : public BarcodeAuditRepositoryInterface {
public:
    explicit WatchedStamps(std::shared_ptr<BarcodeAuditRepositoryInterface> rows) : _rows(std::move(rows)) {}
    // Runs inside the call to a write method, before the row changes. The write methods are plain
    // functions that return the inner task, so an exception from the hook leaves the call itself
    // and the inner write is never started.
    std::function<void()> beforeWrite;

    // Reads bypass the hook, so a test can still look at the rows while writes are being refused.
    QCoro::Task<std::vector<BarcodeAudit>> findNotSynchronized() override {
        return _rows->findNotSynchronized();
    }
    QCoro::Task<std::vector<BarcodeAudit>> find(FindArgs args) override {
        return _rows->find(std::move(args));
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<BarcodeAudit> stamps) override {
        // An unset hook must be skipped, because calling an empty std::function throws
        // std::bad_function_call.
        if (beforeWrite) {
            beforeWrite();
        }
        return _rows->insertOrUpdateAll(std::move(stamps));
    }
    QCoro::Task<void> saveUploadState(BarcodeAudit stamp) override {
        if (beforeWrite) {
            beforeWrite();
        }
        return _rows->saveUploadState(std::move(stamp));
    }

private:
    std::shared_ptr<BarcodeAuditRepositoryInterface> _rows;
};

using UploadTest = StampUploadTest;

TEST_F(UploadTest, EachOutcomeMovesTheStampAsTheTransitionTableSays) {
    // Which id the row carries afterwards: one built from the endpoint that accepted it, or the
    // one it had before. A 409 leaves the row its own id although the stamp counts as sent.
    enum class Id { server, own };
    struct Transition {
        const char* name;
        std::int64_t status;
        // Unset stands for a stamp with no count yet; a counted refusal takes it to 1, as from 0.
        std::optional<std::int64_t> posts;
        bool heldByServer; // posted before, so the server answers 409
        std::optional<Fault> fault;
        bool timesOut; // virtual time passes the client's time-out while the post waits
        // after the upload
        const char* endpoint;
        std::int64_t newStatus;
        std::int64_t newPosts;
        std::int64_t code; // the database keeps no code as 0
        std::string error; // and no message as empty
        Id id;
        // Checked twice, as the result of upload() and as the downloader's status() afterwards.
        std::int64_t left;
        // Independent of `left`: in the time-out row with a delayed answer the server has 1 record
        // while 1 stamp still waits locally.
        int records; // the server's records of the stamp
    };
    const Json refused{{"status", 422}, {"detail", "Ticket not valid for this zone"}};
    const char* stampPath = FakeStampEndpoints::stampPath;
    const char* rawPath = FakeStampEndpoints::rawPath;
    const std::optional<Fault> none;
    // Status 0 goes to stampPath and status 3 to rawPath, where the post count stays at 6 whatever
    // the answer. On stampPath a count of 5 plus a refusal gives 6 and status 3, while 5 plus an
    // acceptance gives 6 and status 1. The stored code comes from the body and not from the HTTP
    // answer: a 400 with only a detail stores code 0 and message "x". A body whose status is the
    // string "422" is not counted as a refusal, so 2 posts stay 2.
    const Transition table[] = {
        {"accepted", 0, 0, false, none, false, stampPath, 1, 1, 0, "", Id::server, 0, 1},
        {"accepted at the sixth post stays sent", 0, 5, false, none, false, stampPath, 1, 6, 0, "",
         Id::server, 0, 1},
        {"already held: 409", 0, 2, true, none, false, stampPath, 1, 3, 0, "", Id::own, 0, 1},
        {"refused with a JSON body", 0, 0, false, Fault::json(422, refused), false, stampPath, 0, 1, 422,
         "Ticket not valid for this zone", Id::own, 1, 0},
        {"a sixth refusal blocks", 0, 5, false, Fault::json(422, refused), false, stampPath, 3, 6, 422,
         "Ticket not valid for this zone", Id::own, 1, 0},
        {"a refusal without a count or a status", 0, std::nullopt, false, Fault::json(400, {{"detail", "x"}}),
         false, stampPath, 0, 1, 0, "x", Id::own, 1, 0},
        {"a refusal whose status is not an integer", 0, 2, false, Fault::json(422, {{"status", "422"}}),
         false, stampPath, 0, 2, 0, "", Id::own, 1, 0},
        {"an HTML error page", 0, 2, false, Fault::html(500, "<html>Oops</html>"), false, stampPath, 0, 2, 0,
         "", Id::own, 1, 0},
        {"599, even with a JSON body", 0, 2, false, Fault::json(599, refused), false, stampPath, 0, 2, 0, "",
         Id::own, 1, 0},
        {"a time-out while the server keeps it", 0, 2, false, Fault::delayed(1h), true, stampPath, 0, 2, 0,
         "", Id::own, 1, 1},
        {"a dropped connection", 0, 2, false, Fault::drop().always(), false, stampPath, 0, 2, 0, "", Id::own,
         1, 0},
        {"blocked, accepted raw", 3, 6, false, none, false, rawPath, 4, 6, 0, "", Id::server, 0, 1},
        {"blocked, already held: 409", 3, 6, true, none, false, rawPath, 4, 6, 0, "", Id::own, 0, 1},
        {"blocked, refused raw", 3, 6, false, Fault::json(422, refused), false, rawPath, 3, 6, 422,
         "Ticket not valid for this zone", Id::own, 1, 0},
        {"blocked, 599", 3, 6, false, Fault::json(599, refused), false, rawPath, 3, 6, 0, "", Id::own, 1, 0},
        {"blocked, time-out", 3, 6, false, Fault::hang(), true, rawPath, 3, 6, 0, "", Id::own, 1, 0},
    };
    int number = 0;
    for (const Transition& t : table) {
        SCOPED_TRACE(t.name);
        // A new number for each row keeps the stamps apart, since the server and its records are
        // shared by the whole table while the local store is made afresh.
        const BarcodeAudit before = stamp(++number, t.status, t.posts);
        if (t.heldByServer) {
            run(serverStamps->insert(before));
        }
        auto local = makeLocalStamps();
        seed(*local, {before});
        auto downloader = makeDownloader(local);
        // Drops what earlier rows sent, so the endpoint check below sees this row's requests only.
        server.clearRequests();
        if (t.fault) {
            server.addFault("POST", FakeStampEndpoints::anyPath, *t.fault);
        }

        auto uploading = downloader->upload();
        if (t.timesOut) {
            // The post must have reached the server before time moves, or the time-out would not
            // be tested on a waiting request. The 60 s are far short of the delayed fault's hour,
            // so the client gives up before the answer comes.
            ASSERT_TRUE(server.waitForRequests(1));
            time->advance(60s);
        }
        EXPECT_EQ(run(std::move(uploading)), t.left);
        // A fault marked always() would otherwise go on to spoil the next row.
        server.clearFaults();

        // Asks only that the right route was used, not how many requests it took.
        EXPECT_FALSE(server.requestsTo(t.endpoint).empty());
        // One row, whatever its id became.
        const auto after = rowOf(*local, before);
        // Stops the whole test, later rows included, because the lines below dereference the
        // optional.
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->status, t.newStatus);
        EXPECT_EQ(after->nbPostHttp, t.newPosts);
        EXPECT_EQ(after->lastCodeHttp, t.code);
        EXPECT_EQ(after->lastErrorHttp, t.error);
        if (t.id == Id::own) {
            EXPECT_EQ(after->id, before.id);
        } else {
            EXPECT_THAT(after->id, HasSubstr(std::string(t.endpoint) + "/"));
        }
        EXPECT_EQ(endpoints.recordsOf(keyOf(before)), t.records);
        EXPECT_EQ(downloader->status(), t.left);
    }
}

TEST_F(UploadTest, TheBodyCarriesTheRelationsAsIdentifiersAndNeverTheLocalId) {
    auto local = makeLocalStamps();
    BarcodeAudit withoutGate = stamp(1);
    // A missing relation must leave its key out of the body; the check below would fail on a key
    // with a null value too.
    withoutGate.gate = nullptr;
    seed(*local, {withoutGate});
    run(makeDownloader(local)->upload());

    const auto posts = server.requestsTo(FakeStampEndpoints::stampPath);
    ASSERT_EQ(posts.size(), 1u);
    const Json body = posts[0].json();
    EXPECT_EQ(body["ticket"], "/api/ticket_optim/tickets/1");
    EXPECT_EQ(body["zoneRule"], "/api/zone_rules/3");
    EXPECT_FALSE(body.contains("id"));
    EXPECT_FALSE(body.contains("gate"));
    EXPECT_FALSE(body.contains("surveyOption"));
    // Compares the complete query, so an extra parameter fails as well as a missing one.
    EXPECT_EQ(posts[0].query, (QList<QPair<QString, QString>>{{"groups[]", "barcode_audit:gate"}}));
}

TEST_F(UploadTest, NothingWaitingSendsNothingAndReturnsZero) {
    auto local = makeLocalStamps();
    seed(*local, {stamp(1, upload_status::sent), stamp(2, upload_status::sentRaw)});
    auto downloader = makeDownloader(local);
    // Before the first upload the status is -1, which sets "not known yet" apart from 0, nothing
    // waiting.
    EXPECT_EQ(downloader->status(), -1);
    EXPECT_EQ(run(downloader->upload()), 0);
    EXPECT_EQ(downloader->status(), 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UploadTest, EachStampIsSavedBeforeTheNextIsPostedAndRefusalsAreAnnounced) {
    auto watched = std::make_shared<WatchedStamps>(makeLocalStamps());
    seed(*watched, {stamp(1), stamp(2), stamp(3)});
    std::vector<std::size_t> postsAtEachWrite;
    // Notes how many requests the server had seen at each write. Saving after each post gives 1,
    // 2, 3; one round of writes at the end would give 3, 3, 3.
    watched->beforeWrite = [&] { postsAtEachWrite.push_back(server.requests().size()); };
    // The empty fault takes up the first post, so that the 422 falls on the second stamp.
    server.addFault("POST", FakeStampEndpoints::stampPath, Fault{});
    server.addFault("POST", FakeStampEndpoints::stampPath, Fault::json(422, {{"status", 422}}));
    auto downloader = makeDownloader(watched);
    int announced = 0;
    downloader->addListener([&] { ++announced; });

    EXPECT_EQ(run(downloader->upload()), 1);
    EXPECT_EQ(postsAtEachWrite, (std::vector<std::size_t>{1, 2, 3}));
    // Three stamps and one refusal make one announcement; the two accepted stamps add none.
    EXPECT_EQ(announced, 1);
    const auto posts = server.requestsTo(FakeStampEndpoints::stampPath);
    ASSERT_EQ(posts.size(), 3u);
    for (std::size_t i = 0; i < posts.size(); ++i) {
        EXPECT_EQ(posts[i].json()["barcode"], "QV" + std::to_string(i + 1));
    }
}

TEST_F(UploadTest, AStampWhoseStateCannotBeSavedIsLoggedLeftWaitingAndCompletedByTheNext409) {
    auto watched = std::make_shared<WatchedStamps>(makeLocalStamps());
    seed(*watched, {stamp(1)});
    // The post itself succeeds and only the write-back fails, so server and local row disagree
    // until the next upload.
    watched->beforeWrite = [] { throw std::runtime_error("database is locked"); };
    auto downloader = makeDownloader(watched);
    CapturedLog log;
    // The failed save does not escape from upload(); the stamp is counted as left.
    EXPECT_EQ(run(downloader->upload()), 1);
    EXPECT_THAT(log.records(), Contains(AllOf(Field(&LogRecord::level, LogLevel::error),
                                              Field(&LogRecord::message, HasSubstr("database is locked")))));
    EXPECT_EQ(rowOf(*watched, stamp(1)).value().status, upload_status::waiting);

    // With writes allowed again, the second post meets the record kept from the first. The 409
    // settles the row as sent, which leaves one record and one conflict.
    watched->beforeWrite = nullptr;
    EXPECT_EQ(run(downloader->upload()), 0);
    EXPECT_EQ(rowOf(*watched, stamp(1)).value().status, upload_status::sent);
    EXPECT_EQ(endpoints.recordsOf(keyOf(stamp(1))), 1);
    EXPECT_EQ(endpoints.conflicts(), 1);
}

TEST_F(UploadTest, AStampWithoutBarcodeIsWrittenBackInItsOwnRowAndNotPostedAgain) {
    const Json refused{{"status", 422}, {"detail", "Ticket not valid for this zone"}};
    struct Case {
        const char* name;
        std::int64_t status;
        std::optional<std::int64_t> posts;
        std::optional<Fault> fault;
        std::int64_t newStatus;
        std::int64_t newPosts;
        std::int64_t left;
    };
    // The refusal is marked always() because each case uploads twice and the second post has to be
    // refused too.
    const Case cases[] = {
        {"accepted", upload_status::waiting, 0, std::nullopt, upload_status::sent, 1, 0},
        {"refused", upload_status::waiting, 0, Fault::json(422, refused).always(), upload_status::waiting, 1,
         1},
        {"blocked, accepted raw", upload_status::blocked, 6, std::nullopt, upload_status::sentRaw, 6, 0},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BarcodeAudit made = withoutBarcode(stamp(++number, c.status, c.posts));
        auto local = makeLocalStamps();
        seed(*local, {made});
        auto downloader = makeDownloader(local);
        if (c.fault) {
            server.addFault("POST", FakeStampEndpoints::anyPath, *c.fault);
        }
        EXPECT_EQ(run(downloader->upload()), c.left);

        const auto rows = rowsOf(*local);
        // Without a barcode to match on, a write-back could add a second row; the whole table is
        // counted to rule that out.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].barcode, std::nullopt);
        EXPECT_EQ(rows[0].status, c.newStatus);
        EXPECT_EQ(rows[0].nbPostHttp, c.newPosts);
        // The next upload finds only what is still waiting, and posts it once more at most.
        server.clearRequests();
        EXPECT_EQ(run(downloader->upload()), c.left);
        // The expected number of posts equals `left`: 0 once the stamp is sent, 1 while it is
        // still refused.
        EXPECT_EQ(server.requests().size(), std::size_t(c.left));
        EXPECT_EQ(rowsOf(*local).size(), 1u);
        EXPECT_EQ(endpoints.recordsOf(keyOf(made)), c.left == 0 ? 1 : 0);
        server.clearFaults();
    }
}

TEST_F(UploadTest, ACancellationWrittenWhileThePostIsUnderWayKeepsItsLink) {
    auto database = makeLocalDatabase();
    // Shares the database with the hook below, so the agent's change and the upload's write-back
    // meet in the same row.
    auto watched = std::make_shared<WatchedStamps>(makeLocalStamps(database));
    const BarcodeAudit entry = stamp(1);
    seed(*watched, {entry});
    // The agent marks the entry down between the read for upload and its write-back.
    watched->beforeWrite = [&] {
        BarcodeAudit cancelled = entry;
        cancelled.cancelBarcodeAudit = "local-2";
        database->insertOrUpdateAllBarcodeAudits({cancelled});
    };
    EXPECT_EQ(run(makeDownloader(watched)->upload()), 0);

    const auto after = rowOf(*watched, entry);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->cancelBarcodeAudit, "local-2");
    // The agent's copy still held the old upload state, so these values show that the write-back
    // came through as well.
    EXPECT_EQ(after->status, upload_status::sent);
    EXPECT_EQ(after->nbPostHttp, 1);
    EXPECT_THAT(after->id, HasSubstr(std::string(FakeStampEndpoints::stampPath) + "/"));
}

TEST_F(UploadTest, AFailingReadOfTheWaitingStampsFailsTheUploadWithoutAPost) {
    // Overrides only the read that upload() starts with. Being private does not matter, since the
    // call goes through the interface.
    class Unreadable final : public BarcodeAuditRepositoryInterface {
        QCoro::Task<std::vector<BarcodeAudit>> findNotSynchronized() override {
            throw std::runtime_error("no such table: barcode_audit");
            // Never reached, but it makes the function a coroutine: the exception is then kept in
            // the task and rethrown when awaited, instead of leaving the call directly.
            co_return {};
        }
    };
    auto downloader = makeDownloader(std::make_shared<Unreadable>());
    // Unlike a failed save, which is logged, a failed read reaches the caller.
    EXPECT_THROW(run(downloader->upload()), std::runtime_error);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The server forgets the agent's session while stamps wait: the renewal is refused, the program is told
// once, nothing counts against the stamps, and after the next login each reaches the server once.
TEST_F(StampUploadTest, ASessionTheServerEndedCountsAgainstNoStampAndTheStampsGoAfterTheNextLogin) {
    auto local = makeLocalStamps();
    std::vector<BarcodeAudit> waiting;
    for (int n = 1; n <= 7; ++n) {
        waiting.push_back(stamp(n));
    }
    seed(*local, waiting);
    int told = 0;
    QObject::connect(sessionEnd.get(), &ServerSessionEnd::ended, [&] { ++told; });
    server.forgetSessions();
    auto downloader = makeDownloader(local);
    // Repeated so that a count wrongly raised by a failed renewal would show up in the rows. The
    // results are not compared here, only what the uploads leave behind.
    for (int upload = 0; upload < 3; ++upload) {
        run(downloader->upload());
    }
    EXPECT_GE(told, 1);
    EXPECT_FALSE(run(tokens->findOne("id"))) << "the dead token is forgotten";
    EXPECT_FALSE(run(users->findOne("")));
    for (const auto& row : rowsOf(*local)) {
        EXPECT_EQ(row.status, barcode_audit_status::waiting);
        // An unset count and 0 both mean that no post was held against the stamp.
        EXPECT_EQ(row.nbPostHttp.value_or(0), 0) << row.barcode.value_or("");
    }
    EXPECT_TRUE(endpoints.records().empty());
    // No request went out under the dead token once the renewal was refused.
    EXPECT_FALSE(server.requests().back().hasHeader("Authorization"));

    run(client->connect("agent@venue.test", "s3cret pass"));
    // The same downloader goes on after the new login, without being built again.
    EXPECT_EQ(run(downloader->upload()), 0);
    for (const auto& made : waiting) {
        const auto row = rowOf(*local, made);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->status, barcode_audit_status::sent);
    }
    for (const auto& [key, count] : endpoints.recordsByStamp()) {
        EXPECT_EQ(count, 1) << key;
    }
    // The loop above would pass on an empty map; matching the size to the 7 stamps shows that none
    // is missing.
    EXPECT_EQ(endpoints.recordsByStamp().size(), waiting.size());
}

} // namespace
} // namespace quorvel::test
