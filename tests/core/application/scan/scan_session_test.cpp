/*
 * Runs whole scans through the session and checks what comes out: the stamps in the database, the
 * verdict and outcome on display, the passages left on the ticket, and the counter. A test starts
 * the session, scans, answers the recorded questions with the scan id they carry, and lets the
 * work settle before it looks. Stamps are compared as short rows, oldest first. Tests that loop
 * start a new session for each case over the same database, so they either clear the stamps first
 * or compare only what earlier cases cannot change.
 */
#include "tests/core/application/scan/scan_session_fixture.h"

#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// The parts of a stamp the tests compare. Id and date are left out, so an expected row can be
// written down in advance.
struct WrittenStamp {
    std::int64_t type;
    std::string ticket;
    std::string rule;
    std::string gate;
    bool operator==(const WrittenStamp&) const = default;
};

// Lets GoogleTest print the row's values when two lists of stamps differ.
void PrintTo(const WrittenStamp& s, std::ostream* out) {
    *out << "{" << s.type << ", " << s.ticket << ", " << s.rule << ", " << s.gate << "}";
}

std::vector<WrittenStamp> written(const std::vector<BarcodeAudit>& stamps) {
    std::vector<WrittenStamp> rows;
    for (const auto& stamp : stamps) {
        // A missing type becomes -1, which no expected row uses, so such a stamp fails the
        // comparison. A missing ticket, rule or gate becomes an empty string.
        rows.push_back({stamp.type.value_or(-1), stamp.ticket ? stamp.ticket->id : "",
                        stamp.zoneRule ? stamp.zoneRule->id : "", stamp.gate ? stamp.gate->id : ""});
    }
    return rows;
}

// The gate the fixture stores as the session's own; the expected rows all name it.
const std::string gate = "/api/gates/2";

TEST_F(ScanSessionTest, EachKindOfDecisionIsShownAndStampedAsItSays) {
    struct Case {
        std::string name;
        std::string barcode;
        bool automatic;
        bool offline;
        std::vector<WrittenStamp> stamps;
        ResultDisplayStatus verdict;
        ResultDisplayStampStatus outcome;
        std::int64_t counter;
    };
    // The cancelled ticket runs with automatic stamping off and still expects a row: that setting
    // holds back a valid entry, not the record of a refusal. Refusals name no rule, and only the
    // stamped entry raises the counter.
    const std::vector<Case> cases{
        {"valid, stamped at once",
         "VALID-1",
         true,
         false,
         {{1, "/api/tickets/1", "/api/zone_rules/1", gate}},
         ResultDisplayStatus::valid,
         ResultDisplayStampStatus::valid,
         1},
        {"valid, left to the agent",
         "VALID-1",
         false,
         false,
         {},
         ResultDisplayStatus::valid,
         ResultDisplayStampStatus::unknown,
         0},
        {"cancelled ticket",
         "CANCEL-1",
         false,
         false,
         {{11, "/api/tickets/4", "", gate}},
         ResultDisplayStatus::notValid,
         ResultDisplayStampStatus::notValid,
         0},
        {"no rule open now",
         "LATER-1",
         true,
         false,
         {{8, "/api/tickets/7", "", gate}},
         ResultDisplayStatus::notValid,
         ResultDisplayStampStatus::notValid,
         0},
        {"unknown barcode",
         "NOBODY",
         true,
         false,
         {{0, "", "", gate}},
         ResultDisplayStatus::notValid,
         ResultDisplayStampStatus::notValid,
         0},
        {"unknown barcode offline",
         "NOBODY",
         true,
         true,
         {{20, "", "", gate}},
         ResultDisplayStatus::notValid,
         ResultDisplayStampStatus::notValid,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The database is shared by the cases, so without this the rows of earlier cases would be
        // compared too, and an entry already stamped would use up a passage of the ticket.
        database->connection().exec("DELETE FROM barcode_audits");
        // Brings the connection back online whatever the case before did, so the cases do not
        // depend on their order.
        server.setHealthStatus(200);
        runTask(connection->checkConnection());
        if (c.offline) {
            goOffline();
        }
        settings->automatic = c.automatic;
        settings->counter = 0;
        // "NOBODY" is scanned in two cases with no time between them; the new session takes it the
        // second time, where the old one would ignore it as a repeat.
        start();
        scan(c.barcode);
        EXPECT_EQ(written(deviceStamps()), c.stamps);
        // Holds for unknown barcodes too: the session puts up a ticket to show the refusal on.
        ASSERT_TRUE(state().scan.currentTicket);
        EXPECT_EQ(session->scanDisplay().panel.verdict, c.verdict);
        EXPECT_EQ(state().scan.resultDisplayStampStatusResult, c.outcome);
        EXPECT_EQ(state().scan.isOfflineEntryValidationShown, c.offline);
        // The counter exists twice, in the stored setting and in the state on screen, and the two
        // must agree.
        EXPECT_EQ(settings->counter, c.counter);
        EXPECT_EQ(state().manualCounter, c.counter);
        EXPECT_TRUE(display.warnings.empty());
    }
}

TEST_F(ScanSessionTest, TheSameBarcodeWithinFiveSecondsIsIgnoredAndAfterThemTakenAgain) {
    start();
    scan("VALID-1");
    // The window includes its end: a repeat at exactly 5 s is ignored and one at 5.001 s is taken.
    // The ignored scan does not restart the window, or the third scan, 1 ms after it, would be
    // refused as well.
    time->advance(5s);
    scan("VALID-1");
    EXPECT_EQ(deviceStamps().size(), 1u);
    time->advance(1ms);
    scan("VALID-1");
    EXPECT_EQ(deviceStamps().size(), 2u);
    // Rule 1 allows three passages and two were stamped: 3 - 2 = 1.
    EXPECT_EQ(state().scan.currentTicket->passRemaining, 1);
    // A barcode chosen by hand is taken again at once.
    settings->manualBarcode = "VALID-1";
    scan("VALID-1");
    // Four scans were made and three taken; the ignored one used up no id.
    EXPECT_EQ(state().scan.scanId, 3u);
}

// The repeat window is time that passed, whatever the wall clock was set to meanwhile.
TEST_F(ScanSessionTest, ARepeatScanAfterTheClockIsSetIsDecidedByTheTimeThatPassed) {
    struct ClockCase {
        const char* name;
        std::chrono::seconds wallShift;
        std::chrono::milliseconds passed;
        bool decided;
    };
    const std::vector<ClockCase> cases{
        {"clock set back an hour, 6 s later", -std::chrono::hours(1), 6s, true},
        {"clock set forward an hour, 1 s later", std::chrono::hours(1), 1s, false},
        {"clock set back a day, 5 s later", -std::chrono::hours(24), 5s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        time->advance(10s);
        scan("VALID-1");
        const ScanId first = state().scan.scanId;
        // Moves the wall clock alone, while advance() lets time pass. In the first case the clock
        // goes back 3600 s and 6 s pass: it reads 3594 s earlier than at the first scan, yet the
        // repeat is taken, because 6 s is more than the window of 5 s.
        time->setNow(time->nowMicros() + std::chrono::microseconds(c.wallShift).count());
        time->advance(c.passed);
        scan("VALID-1");
        // Only the ids are compared, because stamps of earlier cases stay in the database and use
        // up the ticket's passages, which would change the verdict but not whether the scan is
        // taken.
        EXPECT_EQ(state().scan.scanId != first, c.decided);
    }
}

TEST_F(ScanSessionTest, TwoTicketsOfABarcodeAreChosenByTheAgentAndStampedOnlyByHand) {
    start();
    session->onManualSearching(true);
    scan("SHARED");
    ASSERT_EQ(display.questions.size(), 1u);
    // Copied, not referenced, because this question is used again at the end, after the session
    // has had the chance to ask others.
    const auto question = display.last();
    EXPECT_EQ(question.kind, "ticket");
    ASSERT_EQ(question.tickets.size(), 2u);
    EXPECT_TRUE(deviceStamps().empty());
    EXPECT_EQ(settings->manualBarcode, "SHARED");

    session->onSelectTicketChoiceButton(question.scan, question.tickets[1]);
    settle();
    ASSERT_TRUE(state().scan.currentTicket);
    EXPECT_EQ(state().scan.currentTicket->id, question.tickets[1].id);
    EXPECT_EQ(session->scanDisplay().panel.verdict, ResultDisplayStatus::valid);
    EXPECT_TRUE(deviceStamps().empty()); // chosen by hand: never stamped by the decision
    EXPECT_FALSE(state().scan.isManualSearching);

    // The stamp button names the scan it was pressed for. This entry is of type 6, not the type 1
    // that an automatic stamp gets.
    session->onTapStampButton(state().scan.scanId);
    settle();
    EXPECT_EQ(written(deviceStamps()),
              (std::vector<WrittenStamp>{{6, question.tickets[1].id, "/api/zone_rules/1", gate}}));
    EXPECT_TRUE(settings->manualBarcode.empty());

    // An answer of a scan no longer on display changes nothing.
    scan("VALID-2");
    // The id belongs to the "SHARED" scan, so ticket 6, shown since, must stay on display.
    session->onSelectTicketChoiceButton(question.scan, question.tickets[0]);
    settle();
    EXPECT_EQ(state().scan.currentTicket->id, "/api/tickets/6");
}

// What the ticket cards and the details read through the session, and a card's choice: the card's ticket is
// read whole and decided for the gate it is given, a ticket no longer stored is none, the details list the
// stored gates each with the ticket's refusal, and a card's barcode is kept as the manual barcode.
TEST_F(ScanSessionTest, TheCardsAndTheDetailsReadThroughTheSessionAndACardKeepsItsBarcode) {
    start();
    // Only the id and the barcode are filled, so rules and status found on the result must come
    // from the database.
    Ticket light;
    light.id = "/api/tickets/5";
    light.barcodeRead = std::make_shared<Barcode>();
    light.barcodeRead->value = "TWO-RULES";
    const auto card = runTask(session->ticketForCard(light, false, session->gate()));
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->zoneRules);
    EXPECT_EQ(card->zoneRules->size(), 2u) << "read whole";
    EXPECT_EQ(card->status, TicketStatus::noValidRules) << "decided: both rules closed now";
    ASSERT_TRUE(card->barcodeRead);
    EXPECT_EQ(card->barcodeRead->value, "TWO-RULES");
    light.id = "/api/tickets/404";
    EXPECT_FALSE(runTask(session->ticketForCard(light, false, nullptr)));

    // The download stores the zone's active gates only.
    database->insertOrUpdateAllGates({Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "North"}}),
                                      Gate::fromJson(Json{{"@id", "/api/gates/3"}, {"name", "South"}})});
    Ticket excluded;
    // The exclusion gives the bare number while the stored gate has a full path as its id; gate 3
    // is refused only if the two are matched.
    excluded.gatesIdExcluded = std::vector<std::string>{"3"};
    const auto gates = runTask(session->gatesForDetails(excluded));
    ASSERT_EQ(gates.size(), 2u);
    // Keyed by name so that the order in which the gates are listed does not matter.
    std::map<std::string, bool> refused;
    for (const auto& gate : gates) {
        refused[gate.name] = gate.refused;
    }
    EXPECT_EQ(refused, (std::map<std::string, bool>{{"North", false}, {"South", true}}));

    scan("SHARED");
    const auto question = display.last();
    ASSERT_EQ(question.kind, "ticket");
    // The third argument is the barcode of the card. It is kept as the manual barcode even though
    // the manual search was never opened here.
    session->onSelectTicketChoiceButton(question.scan, question.tickets[0], "SHARED");
    settle();
    EXPECT_EQ(settings->manualBarcode, "SHARED");
    EXPECT_TRUE(deviceStamps().empty()) << "chosen by hand: never stamped by the decision";
}

TEST_F(ScanSessionTest, ABarcodeReadWhileTheManualSearchIsOpenClosesIt) {
    start();
    session->onManualSearching(true);
    scan("VALID-1");
    EXPECT_FALSE(state().scan.isManualSearching);
    ASSERT_TRUE(state().scan.currentTicket);
    EXPECT_EQ(state().scan.currentTicket->id, "/api/tickets/1");
}

TEST_F(ScanSessionTest, TheAgentChoosesTheRuleOrRefusesIt) {
    scanSettings->accessRightChoice = true;
    settings->automatic = false;
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        database->connection().exec("DELETE FROM barcode_audits");
        start();
        scan("TWO-RULES");
        EXPECT_TRUE(deviceStamps().empty());
        // Both rules are closed now and choosing is allowed, so the button leads to a question
        // instead of an entry. Nothing is stamped until the confirmation is answered.
        session->onTapStampButton(state().scan.scanId);
        ASSERT_FALSE(display.questions.empty());
        ASSERT_EQ(display.last().kind, "rule");
        EXPECT_EQ(display.last().offered, (std::vector<std::int64_t>{0, 1}));
        // Copied before the next call, which adds the confirmation to the list and makes that the
        // last question.
        const ScanId scan = display.last().scan;
        session->onSelectZoneRule(scan, 1, true);
        ASSERT_EQ(display.last().kind, "confirmRule");
        EXPECT_EQ(display.last().index, 1);
        if (accept) {
            // The answer arrives as two calls, the button and then the closing of the dialog, and
            // the pair must lead to a single stamp.
            session->onAcceptZoneRuleChoiceButton(scan);
            session->onZoneRuleConfirmationClosed(scan, true);
        } else {
            session->onCancelZoneRuleChoiceButton(scan);
            session->onZoneRuleConfirmationClosed(scan, false);
        }
        settle();
        // The id is taken from the ticket at the position that was chosen, so the test does not
        // depend on the order in which the rules are read.
        const std::string rule = state().scan.currentTicket->zoneRules->at(1)->id;
        EXPECT_EQ(written(deviceStamps()),
                  (std::vector<WrittenStamp>{accept ? WrittenStamp{2, "/api/tickets/5", rule, gate}
                                                    : WrittenStamp{8, "/api/tickets/5", "", gate}}));
        EXPECT_EQ(state().scan.resultDisplayStampStatusResult,
                  accept ? ResultDisplayStampStatus::valid : ResultDisplayStampStatus::notValid);
        // The rule allows two passages: an accepted choice leaves 2 - 1 = 1, a refused one leaves
        // both.
        EXPECT_EQ(state().scan.currentTicket->zoneRules->at(1)->passRemaining, accept ? 1 : 2);
    }
}

TEST_F(ScanSessionTest, AMarkDownCancelsTheEntryItNamesAndGivesThePassageBack) {
    // Stored before the scan, so the ticket starts with one of its three passages used, 3 - 1 = 2.
    // With automatic stamping off, the scan itself adds no entry.
    database->insertOrUpdateAllBarcodeAudits({entryFromAnotherDevice()});
    settings->automatic = false;
    settings->counter = 5;
    start();
    scan("VALID-1");
    ASSERT_EQ(state().scan.currentTicket->passRemaining, 2);
    runTask(session->onTapMarkDown(state().scan.scanId));
    ASSERT_FALSE(display.questions.empty());
    // There is one entry to cancel, so the session goes straight to the confirmation without
    // offering a list.
    ASSERT_EQ(display.last().kind, "confirmMarkDown");
    const auto entry = display.last().stamps.front();
    EXPECT_EQ(entry->id, "/api/barcode_audits/70");
    session->onMarkDownAccepted(display.last().scan, entry);
    settle();
    const auto stamps = deviceStamps();
    EXPECT_EQ(written(stamps), (std::vector<WrittenStamp>{{4, "/api/tickets/1", "/api/zone_rules/1", gate}}));
    const auto all = database->findBarcodeAudits(std::nullopt, 1000);
    // The cancelled entry belongs to another device, so it is looked up among all stamps;
    // deviceStamps() would leave it out.
    const auto cancelled = std::find_if(
        all.begin(), all.end(), [](const BarcodeAudit& s) { return s.id == "/api/barcode_audits/70"; });
    ASSERT_NE(cancelled, all.end());
    // The mark-down is a stamp of its own, and the entry it cancels points to it by id. The
    // passage comes back, 2 + 1 = 3, and the counter goes from 5 to 4.
    EXPECT_EQ(cancelled->cancelBarcodeAudit, stamps.at(0).id);
    EXPECT_EQ(state().scan.currentTicket->passRemaining, 3);
    EXPECT_EQ(state().scan.resultDisplayStampStatusResult, ResultDisplayStampStatus::valid);
    EXPECT_EQ(settings->counter, 4);
}

TEST_F(ScanSessionTest, AnUnknownBarcodeOfflineIsValidatedOnceByTheAgent) {
    goOffline();
    start();
    scan("NOBODY");
    ASSERT_TRUE(state().scan.isOfflineEntryValidationShown);
    session->onTapValidateOfflineEntry(state().scan.scanId);
    // Pressed again before the first press has settled. One validation must be written, as the
    // second row; the first row is the refusal from the scan itself.
    session->onTapValidateOfflineEntry(state().scan.scanId);
    settle();
    EXPECT_EQ(written(deviceStamps()), (std::vector<WrittenStamp>{{20, "", "", gate}, {21, "", "", gate}}));
    EXPECT_EQ(state().scan.resultDisplayStampStatusResult, ResultDisplayStampStatus::valid);
    EXPECT_FALSE(state().scan.isOfflineEntryValidationShown);
}

TEST_F(ScanSessionTest, ABlockingSurveyHoldsTheEntryUntilItsAnswer) {
    addTicketHeldBySurvey();
    start();
    scan("INVITED-A");
    EXPECT_TRUE(state().isBlockingSurveyActive());
    EXPECT_TRUE(session->isBlocked());
    EXPECT_TRUE(deviceStamps().empty());

    const auto& option = session->displayedSurveyZoneList().front()->survey->surveyOptions.front();
    session->onSurveyOptionSelected(*option);
    settle();
    const auto stamps = deviceStamps();
    EXPECT_EQ(written(stamps),
              (std::vector<WrittenStamp>{{6, "/api/tickets/20", "/api/zone_rules/1", gate}}));
    // The answer is saved on the entry stamp itself, not as a separate row.
    ASSERT_TRUE(stamps[0].surveyOption);
    EXPECT_EQ(stamps[0].surveyOption->id, "/api/survey_options/P1");
    EXPECT_FALSE(state().isBlockingSurveyActive());
    EXPECT_FALSE(session->isBlocked());
}

TEST_F(ScanSessionTest, AnExternallyCheckedUnknownBarcodeIsNotStampedHere) {
    scanSettings->pmpLevel = 1;
    Json unknown{{"@id", "/api/ticket/tickets/0"}, {"status", TicketStatus::unknown}};
    endpoints.addExternalTicket("PMP123456789", unknown);
    start();
    scan("PMP123456789");
    ASSERT_TRUE(state().scan.currentTicket);
    EXPECT_TRUE(state().scan.currentTicket->isScanExternal.value_or(false));
    EXPECT_EQ(state().scan.currentTicket->status, TicketStatus::unknown);
    EXPECT_EQ(session->scanDisplay().panel.verdict, ResultDisplayStatus::notValid);
    // An unknown barcode the session decides by itself gets a refusal row; this one was answered
    // by an external check, so no row is written.
    EXPECT_TRUE(deviceStamps().empty());
}

// The write of the first scan's stamp is held open while the next scan is decided and shown; its outcome
// must not land on the ticket that took the screen.
TEST_F(ScanSessionTest, AStampThatCompletesLateChangesNothingOnTheNextScansTicket) {
    start();
    // Applies to one write, so the stamp of "VALID-2" goes through while that of "VALID-1" waits.
    stamps->holdNextWrite = true;
    scan("VALID-1");
    ASSERT_EQ(stamps->heldWrites, 1);
    EXPECT_EQ(state().scan.currentTicket->id, "/api/tickets/1");

    scan("VALID-2");
    ASSERT_EQ(state().scan.currentTicket->id, "/api/tickets/6");
    EXPECT_EQ(state().scan.resultDisplayStampStatusResult, ResultDisplayStampStatus::valid);
    // Taken after the second ticket's own signal, so anything added later could only come from the
    // released stamp.
    const auto shownSignals = display.played.size();

    stamps->release();
    settle();
    EXPECT_EQ(stamps->heldWrites, 0);
    const Ticket& shown = *state().scan.currentTicket;
    EXPECT_EQ(shown.id, "/api/tickets/6");
    ASSERT_TRUE(shown.barcodeAudits);
    ASSERT_EQ(shown.barcodeAudits->size(), 1u);
    EXPECT_EQ(shown.barcodeAudits->front()->barcode, "VALID-2");
    // Three passages less the ticket's own entry: 3 - 1 = 2. The late stamp taken off here by
    // mistake would leave 1.
    EXPECT_EQ(shown.passRemaining, 2);
    EXPECT_EQ(shown.zoneRules->front()->passRemaining, 2);
    EXPECT_EQ(state().scan.resultDisplayStampStatusResult, ResultDisplayStampStatus::valid);
    EXPECT_EQ(display.played.size(), shownSignals); // no sound for a ticket no longer shown

    // Ticket 6 comes first although it was scanned second, because its write was done while that
    // of ticket 1 was held.
    EXPECT_EQ(written(deviceStamps()),
              (std::vector<WrittenStamp>{{1, "/api/tickets/6", "/api/zone_rules/1", gate},
                                         {1, "/api/tickets/1", "/api/zone_rules/1", gate}}));
    EXPECT_EQ(stamps->writes, 2);
    // The late entry counts although its ticket has left the screen: being off display drops the
    // outcome, not the stamp or the count.
    EXPECT_EQ(settings->counter, 2);
}

// A reader that holds an old snapshot keeps any checkpoint from copying the log whole.
TEST_F(ScanSessionTest, AStampIsSavedAtItsCommitWhileAReaderHoldsALongLog) {
    start();
    scan("VALID-2"); // opens the file and its log
    const std::string path = QDir(databaseFolder.path()).filePath(MyDatabase::fileName).toStdString();
    SQLite::Database reader(path, SQLite::OPEN_READONLY);
    // In SQLite a plain BEGIN takes no snapshot yet; the first read below does, and the open
    // transaction then keeps it to the end of the test.
    reader.exec("BEGIN");
    SQLite::Statement snapshot(reader, "SELECT count(*) FROM tickets");
    ASSERT_TRUE(snapshot.executeStep());
    {
        // The writer closes at the end of this block, so its connection is gone before the next
        // scan has to write.
        SQLite::Database writer(path, SQLite::OPEN_READWRITE);
        writer.exec("CREATE TABLE filler(b BLOB)");
        writer.exec("INSERT INTO filler VALUES (zeroblob(140000000))"); // past the log's long mark
    }
    time->advance(10s);
    const auto before = display.warnings.size();
    // Called on the session directly, without settle(), so the test does not run the event loop:
    // ticket, outcome and stamp must be complete when the call returns.
    session->scan(ScanRequest::read("VALID-1"));
    // Saved at its commit: nothing waited for the checkpoint.
    ASSERT_TRUE(state().scan.currentTicket);
    EXPECT_EQ(state().scan.currentTicket->id, "/api/tickets/1");
    EXPECT_EQ(state().scan.resultDisplayStampStatusResult, ResultDisplayStampStatus::valid);
    EXPECT_FALSE(state().isSearchTicket());
    session->scan(ScanRequest::read("CANCEL-1"));
    EXPECT_EQ(state().scan.currentTicket->id, "/api/tickets/4");
    EXPECT_EQ(display.warnings.size(), before);
    // The entries of "VALID-2" and "VALID-1" and the refusal of "CANCEL-1".
    EXPECT_EQ(deviceStamps().size(), 3u);
}

} // namespace
} // namespace quorvel::test
