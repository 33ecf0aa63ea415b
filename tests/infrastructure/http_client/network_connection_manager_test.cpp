#include "tests/infrastructure/http_client/api_client_fixture.h"

#include "core/application/service/network_connection_manager.h"

#include <QSignalSpy>
#include <QTest>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

class ConnectionMonitorTest : public ApiClientTest {
protected:
    // Waits until the check under way is over: only the periodic timer is left.
    void waitUntilIdle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return time->activeTimerCount() == 1; }, 5000));
    }

    NetworkConnectionManager monitor{client, time};
    QSignalSpy changes{&monitor, &NetworkConnectionManager::isConnectedChanged};
};

TEST_F(ConnectionMonitorTest, StartsOnlineAndStaysSoWithoutNotifyingWhileTheServerAnswers) {
    EXPECT_TRUE(monitor.isConnected());
    EXPECT_FALSE(monitor.isDegradedMode());
    monitor.startMonitoring();
    monitor.startMonitoring(); // the bars and the scan screen call it too
    monitor.startMonitoring();
    waitUntilIdle();
    EXPECT_EQ(server.requests().size(), 1u);

    time->advance(30s);
    waitUntilIdle();
    time->advance(30s);
    waitUntilIdle();
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_TRUE(monitor.isConnected());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(ConnectionMonitorTest, AnUnansweredCheckTurnsTheFlagFalseAfterFiveSecondsOnce) {
    server.addFault("GET", "/_health", Fault::hang().always());
    monitor.startMonitoring();
    ASSERT_TRUE(server.waitForRequests(1));
    time->advance(4900ms);
    EXPECT_TRUE(monitor.isConnected());
    time->advance(100ms);
    EXPECT_FALSE(monitor.isConnected());
    EXPECT_TRUE(monitor.isDegradedMode());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toBool(), false);

    time->advance(25s); // the next tick at 30 s fails as well, silently
    ASSERT_TRUE(server.waitForRequests(2));
    time->advance(5s);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ConnectionMonitorTest, A503IsOfflineAndTheFirst200AfterwardsIsOnlineAgain) {
    server.setHealthStatus(503);
    monitor.startMonitoring();
    waitUntilIdle();
    EXPECT_FALSE(monitor.isConnected());
    ASSERT_EQ(changes.count(), 1);

    server.setHealthStatus(200);
    time->advance(30s);
    waitUntilIdle();
    EXPECT_TRUE(monitor.isConnected());
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[1][0].toBool(), true);
}

TEST_F(ConnectionMonitorTest, AMonitorAndItsTimeGoneBeforeTheHealthAnswerAreLeftAlone) {
    // The answer comes a little later in real time; by then the monitor and its timer source are gone.
    server.addFault("GET", "/_health", Fault::delayed(50ms));
    auto ownTime = std::make_shared<VirtualTime>();
    auto gone = std::make_unique<NetworkConnectionManager>(client, ownTime);
    gone->startMonitoring();
    ASSERT_TRUE(server.waitForRequests(1));
    gone.reset();
    ownTime.reset();
    // The late answer resumes the check, which touches neither (a crash or a sanitizer report otherwise).
    QTest::qWait(80);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ConnectionMonitorTest, ChecksNeverOverlap) {
    server.addFault("GET", "/_health", Fault::hang());
    auto first = monitor.checkConnection();
    ASSERT_TRUE(server.waitForRequests(1));
    runTask(monitor.checkConnection()); // returns at once while the first is under way
    time->advance(5s);
    runTask(std::move(first));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(monitor.isConnected());

    runTask(monitor.checkConnection()); // the flag was cleared: a new check runs
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(monitor.isConnected());
}

TEST_F(ConnectionMonitorTest, AFailingListenerNeitherStopsTheTicksNorEscapesThem) {
    QObject::connect(&monitor, &NetworkConnectionManager::isConnectedChanged, &monitor,
                     [](bool) { throw std::runtime_error("listener failed"); });
    server.setHealthStatus(503);
    monitor.startMonitoring();
    waitUntilIdle();
    EXPECT_FALSE(monitor.isConnected());
    server.setHealthStatus(200);
    time->advance(30s);
    waitUntilIdle();
    EXPECT_TRUE(monitor.isConnected()); // the checking flag was cleared after the failure
}

} // namespace
} // namespace quorvel::test
