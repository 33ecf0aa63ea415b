/*
 * Checks what the gauge counts and when, by moving virtual time with advance and reading the gauge
 * as one line of text from shown(), where the asterisk marks the open tab. The counts object
 * records each question in order and can be made to fail, so the tests see both the numbers and
 * the queries behind them.
 */
#include "tests/app/screens/setup/resume_fixture.h"

namespace quorvel::test {
namespace {

using GaugeTest = ResumeTest;

// The gate key is left out when there is no gate, because the criteria are compared as whole
// objects and a null entry would make them differ.
Json countAsked(const char* type, bool withRefunded, const char* gate = nullptr) {
    Json criteria{{"type", type}};
    if (gate)
        criteria["gate"] = gate;
    criteria["countWithRefunded"] = withRefunded;
    return criteria;
}

TEST_F(GaugeTest, ShowsTheDatabasesCountsHalfASecondAfterItIsShownAndTheGateTabTheGatesOwn) {
    fillTickets();
    makeReady();
    storeChosenGate();
    openResume();
    EXPECT_EQ(shown(), "waiting");
    // One millisecond short of the delay: nothing may have been counted yet.
    advance(499);
    EXPECT_EQ(shown(), "waiting");
    EXPECT_TRUE(counts->asked.empty());
    advance(1);
    EXPECT_EQ(shown(), "Zone* | Gate | Hall A | total 6 | 3 Scanned | 3 Remaining");
    EXPECT_EQ(
        counts->asked,
        (std::vector<Json>{countAsked("valid", false), countAsked("validOnGate", false, chosenGate),
                           countAsked("scannedOnGate", false, chosenGate), countAsked("scanned", false)}));

    QTest::mouseClick(gauge()->findChild<QPushButton*>("gaugeGateTab"), Qt::LeftButton);
    settle();
    // What remains is the total less the scanned: 5 - 1 = 4 at the gate, 6 - 3 = 3 in the zone.
    EXPECT_EQ(shown(), "Zone | Gate* | North | total 5 | 1 Scanned | 4 Remaining");
    QTest::mouseClick(gauge()->findChild<QPushButton*>("gaugeZoneTab"), Qt::LeftButton);
    settle();
    EXPECT_EQ(shown(), "Zone* | Gate | Hall A | total 6 | 3 Scanned | 3 Remaining");
    EXPECT_EQ(counts->asked.size(), 4u) << "a tab shows what was counted";
}

TEST_F(GaugeTest, WithoutAGateOnlyTheZoneIsCountedAndTheRefundedSettingIsReadOncePerGauge) {
    fillTickets();
    makeReady();
    settings->setCountTicketRefundedOnGaugeEnable(true);
    openResume();
    advance(500);
    // The refunded ticket counts, and only the zone's two counts are asked.
    EXPECT_EQ(shown(), "Zone* | Hall A | total 7 | 3 Scanned | 4 Remaining");
    EXPECT_EQ(counts->asked, (std::vector<Json>{countAsked("valid", true), countAsked("scanned", true)}));

    // Changed meanwhile: this gauge keeps what it read; the next gauge reads it again.
    settings->setCountTicketRefundedOnGaugeEnable(false);
    window->resize(1300, 720);
    settle();
    EXPECT_EQ(shown(), "waiting") << "a rebuild counts again";
    // After a rebuild the wait is 300 milliseconds, not the 500 of a newly opened gauge.
    advance(299);
    EXPECT_EQ(shown(), "waiting");
    advance(1);
    EXPECT_EQ(shown(), "Zone* | Hall A | total 7 | 3 Scanned | 4 Remaining");
    openResume();
    advance(500);
    EXPECT_EQ(shown(), "Zone* | Hall A | total 6 | 3 Scanned | 3 Remaining");
}

TEST_F(GaugeTest, NothingToCountShowsAnAllLightRingAndFailingCountsKeepTheWaitingText) {
    makeReady();
    openResume();
    advance(500);
    EXPECT_EQ(shown(), "Zone* | Hall A | total 0 | 0 Scanned | 0 Remaining");
    // With a total of 0 the share has to be 0 and not the result of a division by zero.
    EXPECT_EQ(gauge()->findChild<AllCountersWidget*>()->scannedShare(), 0);

    counts->fails = true;
    openResume();
    // Far beyond the delay, so a repeated query would show in the count below: 2 from the first
    // gauge and 2 from this one.
    advance(2000);
    EXPECT_EQ(shown(), "waiting");
    EXPECT_EQ(counts->asked.size(), 4u) << "two counts per gauge, asked once each";
}

} // namespace
} // namespace quorvel::test
