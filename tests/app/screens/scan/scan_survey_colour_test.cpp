// The scan screen at 1280x720 while a survey stands between a ticket and its entry, its colour read from the
// screen as drawn.
#include "tests/app/screens/scan/scan_survey_fixture.h"

namespace quorvel::test {
namespace {

const QColor surveyWaitOrange(0xFF, 0x98, 0x00);
const QColor surveyRefusedRed(0xD9, 0x31, 0x31);
const QColor surveyAdmittedGreen(0x27, 0xA8, 0x3C);

// A waiting blocking survey holds the entry in orange with no "Stamp"; an answer to the zone's survey never
// turns a refused ticket green nor offers its "Stamp".
TEST_F(ScanSurveyTest, WhileASurveyWaitsAndAfterItsAnswerThePanelOffersNoStampTheDecisionHolds) {
    zoneSurvey("CANCEL");
    chooseGateExcludingTicketGate1();
    struct Row {
        std::string name;
        QString barcode;
        bool automatic;
        bool stampByHand; // "Stamp" tapped first, which asks the survey
        QColor shown;     // with the survey waiting, or the refusal
        QString answer;
        QColor answered;
        std::size_t stampsAfter; // of this device, once answered
    };
    const std::vector<Row> rows{
        {"blocking survey, automatic stamping", "INVITED-A", true, false, surveyWaitOrange, "Child",
         surveyAdmittedGreen, 1},
        {"blocking survey, stamped by hand", "INVITED-A", false, true, surveyWaitOrange, "Child",
         surveyAdmittedGreen, 1},
        {"cancelled", "CANCEL-1", true, false, surveyRefusedRed, "Counted", surveyRefusedRed, 1},
        {"refunded", "REFUNDED-1", true, false, surveyRefusedRed, "Counted", surveyRefusedRed, 1},
        {"expired", "EXPIRED-1", true, false, surveyRefusedRed, "Counted", surveyRefusedRed, 1},
        {"gate excluded", "GATE-1", true, false, surveyRefusedRed, "Counted", surveyRefusedRed, 1},
        {"cancelled, no automatic stamping", "CANCEL-1", false, false, surveyRefusedRed, "Counted",
         surveyRefusedRed, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        database->connection().exec("DELETE FROM barcode_audits WHERE device_id = '/api/scan/devices/1'");
        settings->setAutomaticStamp(row.automatic);
        ASSERT_TRUE(openScan(tablet));
        click(QStringLiteral("gateConfirmButton"));
        scan(row.barcode);
        if (row.stampByHand) {
            ASSERT_EQ(blockColourByGrab(), surveyAdmittedGreen);
            click(QStringLiteral("scanStampButton"));
            (void)QTest::qWaitFor([this] { return !isSearchTicket(); }, 3000);
            settle();
        }
        EXPECT_EQ(blockColourByGrab(), row.shown);
        EXPECT_FALSE(visible(QStringLiteral("scanStampButton")));

        answer(row.answer);
        EXPECT_EQ(blockColourByGrab(), row.answered);
        EXPECT_FALSE(visible(QStringLiteral("scanStampButton")));
        EXPECT_EQ(surveyStamps().size(), row.stampsAfter);
    }
}

} // namespace
} // namespace quorvel::test
