#include "tests/core/application/service/synchronization_manager_fixture.h"

#include <QElapsedTimer>
#include <QTimer>

#include <random>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// What the server does with one stamp post while the faults are on.
struct Outcome {
    Fault fault;
    bool holdsAnswer = false; // the server keeps the stamp but answers past the client's time-out
};

std::vector<Outcome> randomOutcomes(std::size_t count, unsigned seed) {
    const Json refused{{"status", 422}, {"detail", "Ticket not valid for this zone"}};
    const std::vector<Outcome> kinds{
        {Fault{}, false}, // 201, or 409 for a stamp the server took before
        {Fault::json(422, refused), false},
        {Fault::html(500, "<html><body><h1>Internal Server Error</h1></body></html>"), false},
        {Fault::status(599, "Network Connect Timeout Error", "text/plain"), false},
        {Fault::delayed(1h), true},
        {Fault::drop(), false},
    };
    std::discrete_distribution<std::size_t> choose({30, 10, 15, 15, 15, 15});
    std::mt19937 random(seed);
    std::vector<Outcome> outcomes;
    for (std::size_t i = 0; i < count; ++i) {
        outcomes.push_back(kinds[choose(random)]);
    }
    return outcomes;
}

class StampUploadSoakTest : public SynchronizationManagerTest {
protected:
    // Runs one beat of the scan screen to its end. When the server holds back the answer of the latest
    // stamp post, virtual time passes the client's time-out, as real time would.
    std::int64_t beat(SynchronizationManager& manager) {
        auto synchronizing = manager.synchronize();
        QTimer turning; // keeps the loop below turning while nothing else happens
        turning.start(5);
        QElapsedTimer limit;
        limit.start();
        while (!synchronizing.isReady() && limit.elapsed() < 120'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            countStampPosts();
            if (_posts > _timedOutAt && _posts <= _outcomes.size() && _outcomes[_posts - 1].holdsAnswer) {
                _timedOutAt = _posts;
                time->advance(60s);
            }
        }
        EXPECT_TRUE(synchronizing.isReady()) << "a beat did not end";
        return run(std::move(synchronizing));
    }

    void switchFaultsOn(std::vector<Outcome> outcomes) {
        _outcomes = std::move(outcomes);
        for (const Outcome& outcome : _outcomes) {
            server.addFault("POST", FakeStampEndpoints::anyPath, outcome.fault);
        }
    }
    void switchFaultsOff() {
        server.clearFaults();
        _outcomes.clear();
    }

private:
    void countStampPosts() {
        const auto& requests = server.requests();
        for (; _scanned < requests.size(); ++_scanned) {
            const auto& request = requests[_scanned];
            if (request.method == "POST" && request.path.startsWith("/api/scan/barcode_audit")) {
                ++_posts;
            }
        }
    }

    std::vector<Outcome> _outcomes;
    std::size_t _scanned = 0;
    std::size_t _posts = 0;
    std::size_t _timedOutAt = 0;
};

TEST_F(StampUploadSoakTest, AThousandStampsUnderRandomFaultsEndOnTheServerExactlyOnce) {
    constexpr int stampCount = 1000;
    std::vector<BarcodeAudit> made;
    for (int number = 1; number <= stampCount; ++number) {
        made.push_back(stamp(number));
    }
    seed(*localStamps, made);
    storeCursor<key_value::SynchronizationTicketRepository>(Json::object());
    storeCursor<key_value::SynchronizationBarcodeAuditRepository>(Json::object());
    auto manager = makeManager();

    switchFaultsOn(randomOutcomes(4 * stampCount, 14));
    for (int faulty = 0; faulty < 3; ++faulty) {
        const std::int64_t left = beat(*manager);
        EXPECT_GT(left, 0);
        time->advance(5s);
    }
    switchFaultsOff();
    std::int64_t left = -1;
    for (int clean = 0; clean < 5 && left != 0; ++clean) {
        left = beat(*manager);
        time->advance(5s);
    }
    EXPECT_EQ(left, 0);

    EXPECT_TRUE(run(localStamps->findNotSynchronized()).empty());
    const auto held = endpoints.recordsByStamp();
    EXPECT_EQ(held.size(), made.size());
    for (const BarcodeAudit& one : made) {
        const auto found = held.find(keyOf(one));
        ASSERT_TRUE(found != held.end()) << one.barcode.value_or("") << " never reached the server";
        EXPECT_EQ(found->second, 1) << one.barcode.value_or("");
    }
    // Answers lost after the server kept the stamp came back as 409s, and none made a second record.
    EXPECT_GT(endpoints.conflicts(), 0);
}

} // namespace
} // namespace quorvel::test
