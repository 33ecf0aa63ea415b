/*
 * Checks how the manager runs uploads and downloads under locks. An upload reports its count of
 * unaccepted stamps, or -1 when refused or failed; synchronize returns that count while its
 * downloads may still be running, so tests wait on log messages for their end. Time moves by
 * advancing the fake clock, which decides timeouts and lock expiry without real waiting. Most
 * expectations pair a log line with the number of requests the server received.
 */
#include "tests/core/application/service/synchronization_manager_fixture.h"

#include <gmock/gmock.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

TEST_F(SynchronizationManagerTest, AnUploadReturnsHowManyStampsTheServerDidNotAccept) {
    // Four stamps meet two queued faults, yet the expected result is 1: a fault on a post does not
    // by itself make a stamp count as unaccepted.
    seed(*localStamps, {stamp(1), stamp(2), stamp(3), stamp(4)});
    server.addFault("POST", FakeStampEndpoints::stampPath, Fault{});
    server.addFault("POST", FakeStampEndpoints::stampPath,
                    Fault::json(422, {{"status", 422}, {"detail", "no"}}));
    EXPECT_EQ(run(makeManager()->uploadBarcodeAudit()), 1);
    EXPECT_TRUE(logged("Released upload lock"));
}

TEST_F(SynchronizationManagerTest, OneUploadAtATimeInTheWholeProcess) {
    seed(*localStamps, {stamp(1)});
    server.addFault("POST", FakeStampEndpoints::stampPath, Fault::hang());
    auto screen = makeManager();
    auto sideBar = makeManager();

    // The upload starts at the call and is left unfinished, so it holds the lock while the hung
    // post waits.
    auto first = screen->uploadBarcodeAudit();
    // Ensures the post has reached the server before the refusals are tried.
    ASSERT_TRUE(server.waitForRequests(1));
    // Trying the busy manager and a second one shows that the lock belongs to neither object.
    for (auto* manager : {screen.get(), sideBar.get()}) {
        auto refused = manager->uploadBarcodeAudit();
        // A refusal finishes without suspending; it does not queue behind the running upload.
        ASSERT_TRUE(refused.isReady());
        EXPECT_EQ(run(std::move(refused)), -1);
    }
    EXPECT_TRUE(logged("Upload Barcode audits in progress... retry later ! "));
    EXPECT_EQ(server.requests().size(), 1u);

    time->advance(60s); // the post times out: the stamp stays waiting
    EXPECT_EQ(run(std::move(first)), 1);
    // The other manager finds the same stamp still waiting and uploads it. A lock left held would
    // give -1 here.
    EXPECT_EQ(run(sideBar->uploadBarcodeAudit()), 0);
    EXPECT_EQ(endpoints.records().size(), 1u);
}

TEST_F(SynchronizationManagerTest, AFailedUploadReturnsMinusOneAndFreesTheLock) {
    class Unreadable final : public BarcodeAuditRepositoryInterface {
        QCoro::Task<std::vector<BarcodeAudit>> findNotSynchronized() override {
            throw std::runtime_error("disk I/O error");
            // Never reached, but it makes the function a coroutine, so the exception is kept in
            // the task and surfaces when awaited instead of escaping from the call itself.
            co_return {};
        }
    };
    EXPECT_EQ(run(makeManager(std::make_shared<Unreadable>())->uploadBarcodeAudit()), -1);
    EXPECT_TRUE(logged("Upload Barcode audits error (catch error) : disk I/O error"));
    seed(*localStamps, {stamp(1)});
    // Returns 0 because the failed upload released the lock, even though another manager took it.
    EXPECT_EQ(run(makeManager()->uploadBarcodeAudit()), 0);
}

TEST_F(SynchronizationManagerTest, SynchronizeUploadsThenDownloadsTicketsAndStampsWithTheirStoredCriteria) {
    storeCursor<key_value::SynchronizationTicketRepository>(Json{{"zoneEvents.zone", "/api/zones/1"}});
    storeCursor<key_value::SynchronizationBarcodeAuditRepository>(Json{{"zone", "/api/zones/1"}});
    seed(*localStamps, {stamp(1)});
    auto manager = makeManager();

    // The 0 is the upload's result and says nothing of the downloads, hence the two waits that
    // follow.
    EXPECT_EQ(run(manager->synchronize()), 0);
    ASSERT_TRUE(waitForLog("Synchronize Tickets done via stream"));
    ASSERT_TRUE(waitForLog("Synchronize Barcode Audits done Via Stream"));
    const auto ticketRequests = server.requestsTo(ticketPath);
    ASSERT_FALSE(ticketRequests.empty());
    EXPECT_TRUE(ticketRequests.front().queryNames().contains("zoneEvents.zone"));
    // The upload posts to this same path first, so the download's request is looked for at the
    // back, not the front.
    EXPECT_TRUE(server.requestsTo(FakeStampEndpoints::stampPath).back().queryNames().contains("zone"));

    // Both locks were freed by their downloads' ends: the next beat downloads again.
    const auto before = server.requestsTo(ticketPath).size();
    time->advance(5s);
    EXPECT_EQ(run(manager->synchronize()), 0);
    // The first beat's message is still in the log, so waitForLog would return at once; the count
    // must reach 2.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loggedStartingWith("Synchronize Tickets done via stream") == 2; }));
    EXPECT_GT(server.requestsTo(ticketPath).size(), before);
    // This spelling is the start of the refusal messages. The "Synchronize ..." messages do not
    // match it, so 0 means no download was refused.
    EXPECT_EQ(loggedStartingWith("Syncronization"), 0);
}

TEST_F(SynchronizationManagerTest, ADownloadStillRunningIsNotStartedAgainWhileTheUploadAndTheOtherKindGoOn) {
    // Empty criteria still count as a stored cursor; with none stored, the download would fail
    // instead of hanging.
    storeCursor<key_value::SynchronizationTicketRepository>(Json::object());
    storeCursor<key_value::SynchronizationBarcodeAuditRepository>(Json::object());
    server.addFault("GET", ticketPath, Fault::hang());
    auto manager = makeManager();
    EXPECT_EQ(run(manager->synchronize()), 0);
    // The stamp download must have ended before the next beat, or it would be refused along with
    // the tickets.
    ASSERT_TRUE(waitForLog("Synchronize Barcode Audits done Via Stream"));

    time->advance(5s);
    seed(*localStamps, {stamp(1)});
    EXPECT_EQ(run(manager->synchronize()), 0);
    EXPECT_TRUE(logged("Syncronization Tickets in progress... retry later ! "));
    // Still the one hung request: the refused beat sent nothing for tickets.
    EXPECT_EQ(server.requestsTo(ticketPath).size(), 1u);
    // The stamp seeded between the beats was uploaded although the ticket lock was held.
    EXPECT_EQ(endpoints.records().size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return loggedStartingWith("Synchronize Barcode Audits done Via Stream") == 2; }));
}

TEST_F(SynchronizationManagerTest, AfterStopTheDownloadsStayLocked300SecondsWhateverTheWallClockSays) {
    storeCursor<key_value::SynchronizationTicketRepository>(Json::object());
    storeCursor<key_value::SynchronizationBarcodeAuditRepository>(Json::object());
    auto manager = makeManager();
    EXPECT_EQ(run(manager->synchronize()), 0);
    // Called while both downloads are still running, since synchronize does not wait for them.
    manager->stop();
    // Both runs get their counts, then stop before their first batch, reporting nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return loggedStartingWith("Download cancelled by user before its first page") == 2; }));
    EXPECT_EQ(loggedStartingWith("Total items to download: "), 0);
    // Gives events already queued a turn, so the request count taken next includes what they send.
    QCoreApplication::processEvents();
    const auto ticketRequests = server.requestsTo(ticketPath).size();

    // The locks' age is time that passed: the wall clock set an hour forward frees none of them.
    time->setNow(time->nowMicros() + std::chrono::microseconds(1h).count());
    // The steps add up, 5 s and then 299 s since locking, and each beat is refused once per kind,
    // which gives the counts of 2 below.
    for (auto step : {5s, 294s}) { // 299 s after the locks were taken
        time->advance(step);
        EXPECT_EQ(run(manager->synchronize()), 0);
    }
    EXPECT_EQ(loggedStartingWith("Syncronization Tickets in progress... retry later ! "), 2);
    EXPECT_EQ(loggedStartingWith("Syncronization Barcode Audits in progress... retry later ! "), 2);
    EXPECT_EQ(server.requestsTo(ticketPath).size(), ticketRequests);

    // Brings the age to 301 s, just past the 300 s limit.
    time->advance(2s);
    // Stopping was not permanent: the same manager downloads again once the locks have expired.
    EXPECT_EQ(run(manager->synchronize()), 0);
    EXPECT_TRUE(waitForLog("Synchronize Tickets done via stream"));
    EXPECT_TRUE(waitForLog("Synchronize Barcode Audits done Via Stream"));
    EXPECT_GT(server.requestsTo(ticketPath).size(), ticketRequests);
}

TEST_F(SynchronizationManagerTest, ADeviceThatNeverDownloadedLogsTheFailureAndFreesTheLock) {
    auto manager = makeManager();
    // With no cursor stored, both downloads fail on each beat. The second beat logs a second
    // error, not a refusal, which shows the first failure freed the locks.
    for (int beat = 1; beat <= 2; ++beat) {
        EXPECT_EQ(run(manager->synchronize()), 0);
        EXPECT_EQ(loggedStartingWith("Synchronize Tickets error (try catch) : "), beat);
        EXPECT_EQ(loggedStartingWith("Synchronize Barcode Audits error (try catch) : "), beat);
        time->advance(5s);
    }
    EXPECT_EQ(loggedStartingWith("Syncronization"), 0);
    // The failure comes before any ticket request is sent.
    EXPECT_TRUE(server.requestsTo(ticketPath).empty());
}

TEST_F(SynchronizationManagerTest, SynchronizeOnceStartsTheFourRefreshesWithTheirStoredCriteria) {
    storeCursor<key_value::SynchronizationPartnerRepository>(Json{{"partner", "p"}});
    storeCursor<key_value::SynchronizationPriceRepository>(Json{{"price", "q"}});
    storeCursor<key_value::SynchronizationZonePriceRepository>(Json{{"zonePrice", "r"}});
    auto manager = makeManager();
    run(manager->synchronizeOnce());

    // These waits also make sure the requests exist before front() reads them below.
    EXPECT_TRUE(waitForLog("Synchronize Partners done via stream"));
    EXPECT_TRUE(waitForLog("Synchronize Prices done via stream"));
    EXPECT_TRUE(waitForLog("Synchronize ZonePrices done via stream"));
    EXPECT_TRUE(server.requestsTo("/api/partners").front().queryNames().contains("partner"));
    EXPECT_TRUE(server.requestsTo("/api/zone_prices").front().queryNames().contains("zonePrice"));
    // No gate download was ever started on this device.
    EXPECT_EQ(loggedStartingWith("Synchronize Gates error (try catch) : "), 1);
    EXPECT_TRUE(server.requestsTo("/api/gates").empty());
}

} // namespace
} // namespace quorvel::test
