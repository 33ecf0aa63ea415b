/*
 * Drives the scan screen with surveys configured and checks which stamps are stored, what status
 * the ticket ends with and which dialogs stay open. A test puts its settings and prices in place,
 * opens the screen, scans, answers, and then reads the result back through surveyStamps(). Several
 * tests run a table of rows against one database, so they either delete the stamps between rows or
 * compare with a count taken earlier. On a tablet the survey sits in a panel, on mobile it comes
 * in dialogs, which is why the mobile tests count the open dialogs.
 */
#include "tests/app/screens/scan/scan_survey_fixture.h"

#include "core/domain/enum/ticket_status.h"
#include "ui/scan/ticket_result_rules.h"

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// The scan alone stores nothing here; the answer releases the entry. With mode CANCEL, "Child"
// gives one markedManual row. With mode CREATE, "Guest" gives that row and a surveyAnswer row
// after it.
TEST_F(ScanSurveyTest, ABlockingSurveyHoldsTheEntryUntilItsAnswer) {
    struct Row {
        std::string name;
        std::string mode; // the price survey's mode
        QString answer;   // both answers are of type CHOICE
        std::vector<std::int64_t> types;
    };
    for (const Row& row :
         std::vector<Row>{{"cancel", "CANCEL", "Child", {BarcodeAuditType::markedManual}},
                          {"create",
                           "CREATE",
                           "Guest",
                           {BarcodeAuditType::markedManual, BarcodeAuditType::surveyAnswer}}}) {
        SCOPED_TRACE(row.name);
        // The rows share one database. Stamps left from the row before would break the check that
        // the scan by itself stores nothing.
        database->connection().exec("DELETE FROM barcode_audits WHERE device_id = '/api/scan/devices/1'");
        // The endpoint's records are not cleared with the table, so the totals at the end are
        // measured from this base: the first row must add 1 stamp to it and the second row 2.
        const auto sentBefore = stampEndpoints->recordsByStamp();
        // Price 9 is stored again before the screen opens, so that the scan meets this row's
        // survey mode.
        database->insertOrUpdateAllPrices({Price::fromJson(Json{{"@id", "/api/prices/9"},
                                                                {"name", "Invited"},
                                                                {"survey", Json{{"@id", "/api/surveys/P"}}},
                                                                {"surveyMode", row.mode}})});
        ASSERT_TRUE(openScan(tablet));
        SurveyChoiceWidget* idle = surveyPanel();
        ASSERT_NE(idle, nullptr);
        EXPECT_FALSE(isOrange(frameEdge(idle)));

        scan(QStringLiteral("INVITED-A"));
        EXPECT_TRUE(surveyStamps().empty());
        // The panel is looked up again after the scan, so the test does not depend on the earlier
        // widget having survived it.
        SurveyChoiceWidget* held = surveyPanel();
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(isOrange(frameEdge(held))) << frameEdge(held).name().toStdString();
        EXPECT_EQ(held->findChild<QLabel*>(QStringLiteral("textWithBorderText"))->text(),
                  QStringLiteral("Free entry?"));
        EXPECT_TRUE(logTexts().contains(QStringLiteral("Blocking Survey Active")));
        // While the field is disabled, no second barcode can be typed over the ticket that waits
        // for its answer.
        EXPECT_FALSE(scanField()->isEnabled());

        answer(row.answer);
        const auto stamps = surveyStamps();
        std::vector<std::int64_t> types;
        for (const auto& stamp : stamps) {
            types.push_back(stamp.type);
        }
        // An ASSERT, because the lines below index into stamps. Both rows expect at least one
        // type, so once the lists are equal stamps[0] exists.
        ASSERT_EQ(types, row.types);
        EXPECT_EQ(stamps[0].ticket, "/api/tickets/20");
        EXPECT_EQ(stamps[0].option,
                  row.answer == "Child" ? "/api/survey_options/P1" : "/api/survey_options/P2");
        // Reached by the CREATE row. The second stamp points back to the first through its barcode
        // field and takes the next number as its id: if the entry has id 1000, the answer has
        // barcode "1000" and id "1001". The ids are read before the synchronisation, while they
        // are still plain numbers that std::stoll can parse.
        if (stamps.size() == 2) {
            EXPECT_EQ(stamps[1].option, "/api/survey_options/P2");
            EXPECT_EQ(std::stoll(stamps[1].id), std::stoll(stamps[1].barcode) + 1);
            EXPECT_EQ(stamps[1].barcode, stamps[0].id);
            EXPECT_TRUE(logTexts().contains(QStringLiteral("Response: Guest")))
                << logTexts().join('|').toStdString();
        }
        EXPECT_FALSE(isOrange(frameEdge(surveyPanel())));
        EXPECT_TRUE(scanField()->isEnabled());
        EXPECT_EQ(currentTicket()->status, TicketStatus::valid);

        // One synchronisation tick sends each once.
        time->advance(5s);
        // The wait accepts more stamps than expected, so that it also ends when one is sent twice.
        // The exact total is checked after settle(), once a duplicate has had time to arrive.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return stampEndpoints->recordsByStamp().size() >= sentBefore.size() + row.types.size(); },
            5000));
        settle();
        const auto sent = stampEndpoints->recordsByStamp();
        EXPECT_EQ(sent.size(), sentBefore.size() + row.types.size());
        // A stamp known before this row must keep its old count, and a new one must have a count
        // of 1. Sending the first row's stamp again during the second row would fail here even
        // though the number of keys stays right.
        for (const auto& [key, count] : sent) {
            EXPECT_EQ(count, sentBefore.contains(key) ? sentBefore.at(key) : 1) << key;
        }
    }
}

// A refusal is stored when the ticket is scanned. The answer that follows may not add a row,
// change the status or turn the red panel to another colour.
TEST_F(ScanSurveyTest, AnAnswerNeverAdmitsARefusedTicket) {
    zoneSurvey("CANCEL");
    // The chosen gate matters for the last row, but it stays chosen for all of them, so each pass
    // through the loop has to confirm it before it can scan.
    chooseGateExcludingTicketGate1();
    struct Row {
        std::string name;
        QString barcode;
        std::int64_t status;
    };
    for (const Row& row : std::vector<Row>{{"cancelled", "CANCEL-1", TicketStatus::canceled},
                                           {"refunded", "REFUNDED-1", TicketStatus::refunded},
                                           {"expired", "EXPIRED-1", TicketStatus::incorrectValidityPeriod},
                                           {"gate excluded", "GATE-1", TicketStatus::gateExcluded}}) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(openScan(tablet));
        click(QStringLiteral("gateConfirmButton"));
        scan(row.barcode);
        // Stamps are not deleted between these rows, so the count grows from row to row. It is
        // taken after the scan and compared after the answer; what counts is that it does not
        // move.
        const auto refusal = surveyStamps();
        ASSERT_FALSE(refusal.empty());
        ASSERT_EQ(currentTicket()->status, row.status);

        answer(QStringLiteral("Counted"));
        EXPECT_EQ(currentTicket()->status, row.status);
        EXPECT_EQ(displayStatusWith("/api/survey_options/Z1"), ResultDisplayStatus::notValid);
        EXPECT_EQ(surveyStamps().size(), refusal.size());
        EXPECT_EQ(panelColour(), QColor::fromRgba(result_colors::kRed));
    }
}

// Unlike a refusal, the minInterval warning gives way to an answer: the ticket turns valid and the
// panel green. The entry is still written by the stamp button, and the answer's option travels in
// that same row.
TEST_F(ScanSurveyTest, AnAnswerAdmitsAWarnedTicketThatStampThenCarries) {
    zoneSurvey("CANCEL");
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("SOON-1"));
    ASSERT_EQ(currentTicket()->status, TicketStatus::minInterval);
    EXPECT_TRUE(surveyStamps().empty());

    answer(QStringLiteral("Counted"));
    EXPECT_EQ(currentTicket()->status, TicketStatus::valid);
    // The answer is held with the ticket and not stored as a surveyAnswer row of its own. One row
    // in total is expected at the end.
    EXPECT_TRUE(surveyStamps().empty());
    EXPECT_EQ(panelColour(), QColor::fromRgba(result_colors::kGreen));
    click(QStringLiteral("scanStampButton"));
    (void)QTest::qWaitFor([this] { return !surveyStamps().empty(); }, 3000);
    // The result of the wait above is discarded; the size check below is what fails when no stamp
    // came, and it also catches a second one.
    const auto stamps = surveyStamps();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].type, BarcodeAuditType::markedManual);
    EXPECT_EQ(stamps[0].ticket, "/api/tickets/25");
    EXPECT_EQ(stamps[0].option, "/api/survey_options/Z1");
}

// An answer given while a rule is still to be chosen is lost: "Counted" leaves a markedWithForce
// stamp with an empty option. A blocking survey raised by the confirmed rule holds the stamp
// instead, and "Child" then gives markedManual with option P1.
TEST_F(ScanSurveyTest, AChosenRuleDropsAnAnswerThatOnlyQualifiesAndWaitsForABlockingOne) {
    settings->setZoneAccessRightChoiceEnable(true);
    zoneSurvey("CANCEL");
    struct Row {
        std::string name;
        QString barcode;
        // An empty answer means that the step is skipped, so each row answers exactly once, either
        // before or after the rule is chosen.
        QString answerBefore; // on the zone's panel, before "Stamp"
        QString answerAfter;  // to the blocking survey the confirmed rule raises
        std::int64_t type;
        std::string option;
    };
    for (const Row& row : std::vector<Row>{
             {"answer dropped", "TWO-RULES", "Counted", "", BarcodeAuditType::markedWithForce, ""},
             {"blocking after the rule", "INVITED-RULES", "", "Child", BarcodeAuditType::markedManual,
              "/api/survey_options/P1"}}) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(openScan(tablet));
        scan(row.barcode);
        if (!row.answerBefore.isEmpty()) {
            answer(row.answerBefore);
            // A rule remains to be chosen: the answer admits nothing yet.
            EXPECT_EQ(currentTicket()->status, TicketStatus::noValidRules);
            EXPECT_EQ(panelColour(), QColor::fromRgba(result_colors::kOrange));
        }
        // Opens the rule choice, picks the first rule and confirms it. Row 0 is zone rule 21,
        // which the stored stamp must name in both cases.
        click(QStringLiteral("scanStampButton"));
        click(QStringLiteral("zoneRuleChoiceRow0"));
        click(QStringLiteral("zoneRuleConfirmStampButton"));
        if (!row.answerAfter.isEmpty()) {
            // Confirming the rule is not enough when a blocking survey follows: nothing is stored
            // yet, and the orange edge shows that the survey is waiting.
            EXPECT_TRUE(surveyStamps().empty());
            EXPECT_TRUE(isOrange(frameEdge(surveyPanel())));
            answer(row.answerAfter);
        }
        const auto stamps = surveyStamps();
        ASSERT_EQ(stamps.size(), 1u);
        EXPECT_EQ(stamps[0].type, row.type);
        EXPECT_EQ(stamps[0].rule, "/api/zone_rules/21");
        EXPECT_EQ(stamps[0].option, row.option);
        database->connection().exec("DELETE FROM barcode_audits WHERE device_id = '/api/scan/devices/1'");
    }
}

// With no ticket to join, an answer becomes a surveyAnswer row with an empty ticket, and its
// barcode field holds the time of the answer in milliseconds. The rows reach that state in three
// ways: no scan at all, a shown ticket that the answer "Free" drops, and a ticket already stamped
// through its blocking survey.
TEST_F(ScanSurveyTest, AnAnswerIsRecordedAloneWithoutATicketToGoWith) {
    zoneSurvey("CREATE");
    struct Row {
        std::string name;
        std::function<void()> before;
        QString answer;
        // Stamps that the preparation itself leaves: 1 when it answers the blocking survey,
        // otherwise 0.
        std::size_t rowsBefore;
    };
    const std::vector<Row> rows{
        {"no ticket shown", [] {}, "Counted", 0},
        {"create answer drops the ticket shown",
         [this] {
             // Without automatic stamping the valid ticket stays on the screen unstamped. The loop
             // switches the setting on again before each row, so this does not reach the third
             // one.
             settings->setAutomaticStamp(false);
             scan(QStringLiteral("VALID-1"));
         },
         "Free", 0},
        {"first answer after a blocking survey",
         [this] {
             scan(QStringLiteral("INVITED-A"));
             answer(QStringLiteral("Child"));
         },
         "Counted", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        database->connection().exec("DELETE FROM barcode_audits WHERE device_id = '/api/scan/devices/1'");
        settings->setAutomaticStamp(true);
        ASSERT_TRUE(openScan(tablet));
        row.before();
        ASSERT_EQ(surveyStamps().size(), row.rowsBefore);
        // Read just before the answer. The test's clock moves only when it is advanced, so the
        // answer gets this very millisecond as its barcode and can be compared for equality.
        const auto answeredAt = DateTime::now(*time).millisecondsSinceEpoch();
        answer(row.answer);
        (void)QTest::qWaitFor([this, &row] { return surveyStamps().size() > row.rowsBefore; }, 3000);
        const auto stamps = surveyStamps();
        ASSERT_EQ(stamps.size(), row.rowsBefore + 1);
        EXPECT_EQ(stamps.back().type, BarcodeAuditType::surveyAnswer);
        EXPECT_EQ(stamps.back().ticket, "");
        EXPECT_EQ(stamps.back().barcode, std::to_string(answeredAt));
        EXPECT_FALSE(currentTicket().has_value());
        EXPECT_TRUE(logTexts().contains(QStringLiteral("Response: ") + row.answer));
    }
}

// Escape may leave the forced survey here because the physical return is allowed. Ticket A then
// has no stamp, and once B is scanned no later answer may write A's entry.
TEST_F(ScanSurveyTest, AWaitingSurveyEndsWithItsTicket) {
    zoneSurvey("CANCEL");
    settings->setSurveyPhysicalReturnEnable(true);
    ASSERT_TRUE(openScan(mobile));
    readerScan(QStringLiteral("INVITED-A"));
    ASSERT_NE(find<QWidget>(QStringLiteral("forcedSurveyDialog")), nullptr);
    QTest::keyClick(find<QWidget>(QStringLiteral("forcedSurveyDialog")), Qt::Key_Escape);
    settle();
    ASSERT_EQ(navigator->openDialogCount(), 0);

    // The mobile search hands B's barcode to the road while A's survey waits.
    readerScan(QStringLiteral("CANCEL-1"));
    // The single row belongs to ticket 4, the cancelled one. A second row would mean that A's
    // entry was stored without its answer.
    auto stamps = surveyStamps();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].type, BarcodeAuditType::ticketCanceled);
    EXPECT_EQ(stamps[0].ticket, "/api/tickets/4");

    // This dialog carries the zone's survey and not the forced one. Its answer now meets a refused
    // ticket, so it adds no row and leaves the status canceled.
    tap(QStringLiteral("navSurvey"));
    auto* dialog = find<QWidget>(QStringLiteral("mobileSurveyDialog"));
    ASSERT_NE(dialog, nullptr);
    answer(QStringLiteral("Counted"), dialog);
    EXPECT_EQ(surveyStamps().size(), 1u);
    EXPECT_EQ(currentTicket()->status, TicketStatus::canceled);
    EXPECT_EQ(navigator->openDialogCount(), 0);
}

TEST_F(ScanSurveyTest, MobileSurveySettings) {
    struct Row {
        std::string name;
        bool onMobile, physicalReturn, free;
        // Types stored by the scan itself. The list is empty where the scan opens the forced
        // survey and waits.
        std::vector<std::int64_t> typesAtScan;
        bool forcedAfterEscape;
    };
    for (const Row& row : std::vector<Row>{{"survey off on mobile", false, false, true, {1}, false},
                                           {"forced, back refused", true, false, true, {}, true},
                                           {"forced, back allowed", true, true, false, {}, false}}) {
        SCOPED_TRACE(row.name);
        database->connection().exec("DELETE FROM barcode_audits WHERE device_id = '/api/scan/devices/1'");
        zoneSurvey("CANCEL");
        settings->setSurveyOnMobileEnable(row.onMobile);
        settings->setSurveyPhysicalReturnEnable(row.physicalReturn);
        settings->setFreeOnMobileEnable(row.free);
        ASSERT_TRUE(openScan(mobile));
        // Both items follow the free setting alone: in the first row surveys are off at the scan
        // and the items are still there.
        EXPECT_EQ(find<QWidget>(QStringLiteral("navSurvey")) != nullptr, row.free);
        EXPECT_EQ(find<QWidget>(QStringLiteral("navSurveyLog")) != nullptr, row.free);

        readerScan(QStringLiteral("INVITED-A"));
        std::vector<std::int64_t> types;
        for (const auto& stamp : surveyStamps()) {
            types.push_back(stamp.type);
        }
        EXPECT_EQ(types, row.typesAtScan);
        auto* forced = find<QWidget>(QStringLiteral("forcedSurveyDialog"));
        EXPECT_EQ(forced != nullptr, row.onMobile);
        if (!forced) {
            continue;
        }
        // A tap outside never closes it.
        QTest::mouseClick(navigator->topDialog()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        EXPECT_EQ(navigator->openDialogCount(), 1);
        // Escape, unlike the tap outside, obeys the physical return setting: one dialog remains
        // when it is refused, none when it is allowed.
        QTest::keyClick(forced, Qt::Key_Escape);
        settle();
        EXPECT_EQ(navigator->openDialogCount(), row.forcedAfterEscape ? 1 : 0);
        // A dialog that refused Escape is still open here and would be counted with the next
        // row's.
        navigator->closeAllDialogs();
        settle();
    }
    // A zone without surveys offers neither item.
    runTask(ServiceLocator::instance()
                .get<ZoneRepositoryInterface>("keyValue")
                ->insert(Zone::fromJson(Json{{"@id", "/api/zones/5"}, {"name", "Main"}})));
    // The last row switched this off. With it on again, the items can be absent only because the
    // zone just stored has no survey.
    settings->setFreeOnMobileEnable(true);
    ASSERT_TRUE(openScan(mobile));
    EXPECT_EQ(find<QWidget>(QStringLiteral("navSurvey")), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("navSurveyLog")), nullptr);
}

TEST_F(ScanSurveyTest, ASurveyDialogClosesItselfAndNoOtherDialog) {
    zoneSurvey("CANCEL");
    ASSERT_TRUE(openScan(mobile));
    auto& screenRef = *screen();
    // Closed by a tap outside: no flag stays behind.
    tap(QStringLiteral("navSurvey"));
    ASSERT_NE(find<QWidget>(QStringLiteral("mobileSurveyDialog")), nullptr);
    // The flag rises with the dialog and has to fall however the dialog closes: by a tap outside
    // here, by the dialog's own scan button further down.
    EXPECT_TRUE(screenRef.session().isDialogShowing());
    QTest::mouseClick(navigator->topDialog()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_FALSE(screenRef.session().isDialogShowing());
    tap(QStringLiteral("navSurveyLog"));
    ASSERT_NE(find<QWidget>(QStringLiteral("mobileSurveyLogDialog")), nullptr);
    click(QStringLiteral("surveyDialogScanButton"));
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_FALSE(screenRef.session().isDialogShowing());

    // A blocking survey's answer closes its forced dialog, not the one over it.
    readerScan(QStringLiteral("INVITED-A"));
    auto* forced = find<QWidget>(QStringLiteral("forcedSurveyDialog"));
    ASSERT_NE(forced, nullptr);
    // Opened later, this label lies above the forced dialog. Code that simply closed the topmost
    // dialog would take the label away and leave the survey.
    auto* other = new QLabel(QStringLiteral("another dialog"));
    navigator->openDialog(other, false);
    settle();
    answer(QStringLiteral("Child"), forced);
    EXPECT_EQ(navigator->openDialogCount(), 1);
    EXPECT_EQ(navigator->topDialog(), other);
    ASSERT_EQ(surveyStamps().size(), 1u);
    EXPECT_EQ(surveyStamps()[0].type, BarcodeAuditType::markedManual);

    // An answer from the survey dialog closes that dialog only, once.
    tap(QStringLiteral("navSurvey"));
    navigator->closeDialog(other);
    settle();
    auto* dialog = find<QWidget>(QStringLiteral("mobileSurveyDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* over = new QLabel(QStringLiteral("over it"));
    navigator->openDialog(over, false);
    settle();
    // Two dialogs are open at this point. The answer must close one, leaving a count of 1 with the
    // upper label on top; closing a second time would take that label too.
    answer(QStringLiteral("Counted"), dialog);
    EXPECT_EQ(navigator->openDialogCount(), 1);
    EXPECT_EQ(navigator->topDialog(), over);
    EXPECT_FALSE(screenRef.session().isDialogShowing());
}

// The picked ticket belongs to a newer subscription while an older one can still be stamped. The
// agent is told first, and after OK the older ticket 30 is shown without a stamp.
TEST_F(ScanSurveyTest, ATicketPickedInTheSearchShowsItsOlderSubscriptionUnstamped) {
    const auto subscription = subscriptionOfTwoTicketsJson();
    database->insertOrUpdateAllTickets(
        {Ticket::fromJson(subscription[0]), Ticket::fromJson(subscription[1])});
    ASSERT_TRUE(openScan(tablet));
    auto picked =
        runTask(ServiceLocator::instance().get<ScanTicketManager>()->getTicketsFromBarcode("SUB-NEW"));
    ASSERT_EQ(picked.size(), 1u);

    screen()->session().scan(ScanRequest::picked(picked.front(), "SUB-NEW", "Lee"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return find<QWidget>(QStringLiteral("olderSubscriptionStillValidDialog")) != nullptr; },
        3000));
    EXPECT_EQ(find<QLabel>(QStringLiteral("olderSubscriptionStillValidText"))->text(),
              QStringLiteral("An older subscription is still stampable.\nStamping will be done on that "
                             "subscription.\n\nExpiration date : 01/10/26"));
    // Ticket 30 may not appear while the message is open. The check also holds when no ticket is
    // shown at all.
    EXPECT_FALSE(currentTicket() && currentTicket()->id == "/api/tickets/30");
    click(QStringLiteral("olderSubscriptionStillValidOkButton"));
    ASSERT_TRUE(currentTicket().has_value());
    EXPECT_EQ(currentTicket()->id, "/api/tickets/30");
    EXPECT_TRUE(surveyStamps().empty());
    // The barcode kept is that of the ticket picked, not of the older one now on the screen.
    EXPECT_EQ(settings->getManualBarcodeOverride(), "SUB-NEW");
}

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes the screen with a survey waiting at three sizes.
TEST_F(ScanSurveyTest, Screenshots) {
    if (screenshotFolder().isEmpty()) {
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    }
    zoneSurvey("CREATE");
    for (QSize size : windowSizes) {
        // Puts size and state into the file name, so a 400 by 800 window in state "held" is saved
        // as scan-survey-400x800-held.
        auto save = [&](const char* state) {
            EXPECT_TRUE(saveScreenshot(QStringLiteral("scan-survey-%1x%2-%3")
                                           .arg(size.width())
                                           .arg(size.height())
                                           .arg(QLatin1String(state))));
        };
        ASSERT_TRUE(openScan(size));
        // On mobile the survey and its log are dialogs and each gets a picture; the other sizes
        // show the panel after an answer. All sizes end with the held survey.
        if (size == mobile) {
            tap(QStringLiteral("navSurvey"));
            save("dialog");
            answer(QStringLiteral("Counted"), find<QWidget>(QStringLiteral("mobileSurveyDialog")));
            tap(QStringLiteral("navSurveyLog"));
            save("log");
            navigator->closeAllDialogs();
            settle();
        } else {
            answer(QStringLiteral("Counted"));
            save("idle");
        }
        readerScan(QStringLiteral("INVITED-A"));
        save("held");
        // The held survey was not answered, so its dialog is closed here before the next size
        // opens the screen.
        navigator->closeAllDialogs();
        settle();
    }
}

} // namespace
} // namespace quorvel::test
