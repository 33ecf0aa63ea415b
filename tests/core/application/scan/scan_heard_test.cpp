/*
 * Each row of a table walks one kind of scan through a real session, and the test compares what
 * the display was asked to play, the verdict kept and the verdict painted with the row's
 * expectation. The rows share one fixture: tickets are stored once in the constructor, while
 * stamps, settings, connection and recorded signals are reset before each walk. A walk only acts
 * on the session; heardOf runs it, waits for the expected number of signals, lets the session
 * settle and then collects the result.
 */
#include "tests/core/application/scan/scan_session_fixture.h"

#include "core/domain/enum/ticket_status.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::test {
namespace {

using RDS = ResultDisplayStatus;
using Stamp = ResultDisplayStampStatus;

// One signal as the screen is asked to play it: the verdict heard, and the outcome of the scan's stamp.
struct Signal {
    RDS verdict;
    Stamp stamp;
    bool operator==(const Signal&) const = default;
};

// What the agent hears of one kind of scan: every signal played from the scan on, the verdict kept as the
// scan's own, and the verdict its panel paints beside it.
struct Heard {
    // Compared in order, so a row also fixes which signal comes first, such as the warning of a
    // question before the verdict of its answer.
    std::vector<Signal> played;
    // Empty while the scan has no verdict of its own yet, as for a valid ticket that waits for the
    // agent's stamp.
    std::optional<RDS> kept;
    RDS painted = RDS::notValid;
    bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Heard;
// otherwise a failed row prints less readable output.
void PrintTo(const Heard& h, std::ostream* out) {
    // In the order of each enum.
    static const char* const verdicts[] = {"valid", "warning", "notValid"};
    // The enumerator's integer value is the index, with no bounds check: a value added to either
    // enum needs its word here too.
    static const char* const stamps[] = {"no stamp", "stamped", "refusal stamped"};
    *out << "{played [";
    for (const Signal& signal : h.played) {
        *out << "(" << verdicts[int(signal.verdict)] << ", " << stamps[int(signal.stamp)] << ") ";
    }
    *out << "], kept " << (h.kept ? verdicts[int(*h.kept)] : "none") << ", painted "
         << verdicts[int(h.painted)] << "}";
}

class ScanHeardTest : public ScanSessionTest {
protected:
    // These tickets outlive the resets between rows, because freshSession deletes the stamps and
    // leaves the tickets in place.
    ScanHeardTest() {
        addTicketHeldBySurvey();
        addSubscriptionOfTwoTickets();
        addTicketOfClosedRulesHeldBySurvey();
        endpoints.addExternalTicket(
            "PMP123456789", Json{{"@id", "/api/ticket/tickets/0"}, {"status", TicketStatus::unknown}});
    }

    // A fresh session on the shipped settings, online.
    void freshSession() {
        // Several rows scan VALID-1; stamps left by an earlier row would count as its passages and
        // change the verdict.
        database->connection().exec("DELETE FROM barcode_audits");
        server.setHealthStatus(200);
        // Run at once so that a row which went offline does not leave the next one offline.
        runTask(connection->checkConnection());
        // Walks change some of these settings after the session has started, so they are put back
        // before every row.
        settings->automatic = true;
        settings->externalLevel = 1;
        scanSettings->accessRightChoice = false;
        // Both lists are emptied together because heardOf pairs them by index.
        display.played.clear();
        display.playedWithStamp.clear();
        start();
    }
    // What is heard of `walk`, once the last signal it asks for is played.
    Heard heardOf(const std::function<void()>& walk, std::size_t awaited) {
        // The wait that follows gives up after five seconds without failing by itself; a missing
        // signal then shows as a shorter list in the comparison.
        walk();
        (void)QTest::qWaitFor([&] { return display.played.size() >= awaited; }, 5000);
        // Leaves time for signals beyond the expected count, so that one too many fails the row.
        // For a row that expects silence the wait ends at once and this is what gives a stray
        // signal its chance.
        settle();
        Heard heard;
        for (std::size_t i = 0; i < display.played.size(); ++i) {
            heard.played.push_back({display.played[i], display.playedWithStamp[i]});
        }
        // Read after settling, so the kept and painted verdicts are those the walk ends on, not
        // those of a step on the way.
        const ScanDisplay shown = session->scanDisplay();
        heard.kept = shown.heard;
        heard.painted = shown.panel.verdict;
        return heard;
    }
    // Takes the scan id from the current state, so a scan must already be on display.
    void stampByHand() {
        session->onTapStampButton(state().scan.scanId);
        settle();
    }
    void chooseFirstOfTwoTickets() {
        scan("SHARED");
        session->onSelectTicketChoiceButton(display.last().scan, display.last().tickets[0], "SHARED");
        settle();
    }
    // A rule chosen for the ticket of `barcode`, its entry then forced on it or refused.
    void confirmRuleChosen(bool accepted, const std::string& barcode = "TWO-RULES") {
        // The id returned here goes with the button and with the closing below, tying both to the
        // scan that asked the question.
        const ScanId shown = chooseRule(barcode);
        if (accepted) {
            session->onAcceptZoneRuleChoiceButton(shown);
        } else {
            session->onCancelZoneRuleChoiceButton(shown);
        }
        // Both branches end by reporting the confirmation closed with the same answer; the session
        // settles after that.
        session->onZoneRuleConfirmationClosed(shown, accepted);
        settle();
    }
    void answerFirstOption() {
        const auto& offered = session->displayedSurveyZoneList();
        // The guard returns after noting the failure, since front() on an empty list is undefined
        // behaviour.
        if (offered.empty()) {
            ADD_FAILURE() << "no survey to answer";
            return;
        }
        session->onSurveyOptionSelected(*offered.front()->survey->surveyOptions.front());
        settle();
    }
};

// Each kind of scan outcome, walked through the road, sounds as its verdict: a question, a broken lookup and
// a refused scan as a warning, and a refusal is never kept as the scan's own. (An answer chosen with a
// ticket, heard by the ticket's own verdict, is in the display's table.)
TEST_F(ScanHeardTest, EachKindOfScanSoundsAsItsVerdict) {
    // A question or a refused scan carries no stamp, hence Stamp::unknown beside the warning; the
    // other two pair a verdict with the stamp of the same outcome.
    const Signal valid{RDS::valid, Stamp::valid};
    const Signal refused{RDS::notValid, Stamp::notValid};
    const Signal warned{RDS::warning, Stamp::unknown};
    struct Row {
        std::string name;
        std::function<void()> walk;
        Heard heard;
    };
    // An expectation reads as signals, kept verdict, painted verdict: {{warned}, RDS::warning,
    // RDS::valid} is one warning heard and still kept while the panel already paints the chosen
    // ticket valid.
    const std::vector<Row> rows{
        {"valid, stamped by the decision", [this] { scan("VALID-1"); }, {{valid}, RDS::valid, RDS::valid}},
        {"valid, left to the agent: silent until stamped",
         [this] {
             settings->automatic = false;
             scan("VALID-1");
         },
         {{}, std::nullopt, RDS::valid}},
        {"valid, stamped by the agent",
         [this] {
             settings->automatic = false;
             scan("VALID-1");
             stampByHand();
         },
         {{valid}, RDS::valid, RDS::valid}},
        {"an older subscription stamped in place of the one scanned",
         [this] { scan("SUB-NEW"); },
         {{valid}, RDS::valid, RDS::valid}},
        {"refused: cancelled", [this] { scan("CANCEL-1"); }, {{refused}, RDS::notValid, RDS::notValid}},
        {"refused: no rule open now", [this] { scan("LATER-1"); }, {{refused}, RDS::notValid, RDS::notValid}},
        {"unknown barcode", [this] { scan("NOBODY"); }, {{refused}, RDS::notValid, RDS::notValid}},
        {"unknown barcode offline",
         [this] {
             goOffline();
             scan("NOBODY");
         },
         {{refused}, RDS::notValid, RDS::notValid}},
        // Its stamp is heard as the unknown barcode it stays, then the holder admitted.
        {"unknown barcode offline, the entry validated by the agent",
         [this] {
             // Three signals result: the refused scan, the refused stamp and the admission. The
             // kept verdict becomes valid while the panel goes on painting notValid.
             goOffline();
             scan("NOBODY");
             session->onTapValidateOfflineEntry(state().scan.scanId);
         },
         {{refused, refused, valid}, RDS::valid, RDS::notValid}},
        {"unknown barcode the server checked and answered for",
         [this] { scan("PMP123456789"); },
         {{{RDS::notValid, Stamp::unknown}}, RDS::notValid, RDS::notValid}},
        {"a rule to choose",
         [this] {
             scanSettings->accessRightChoice = true;
             scan("TWO-RULES");
         },
         {{warned}, RDS::warning, RDS::warning}},
        {"a rule chosen, the entry forced",
         [this] { confirmRuleChosen(true); },
         {{warned, valid}, RDS::valid, RDS::valid}},
        {"a rule choice refused",
         [this] { confirmRuleChosen(false); },
         {{warned, refused}, RDS::notValid, RDS::notValid}},
        {"two tickets of one barcode: the choice asked",
         [this] { scan("SHARED"); },
         {{warned}, RDS::warning, RDS::warning}},
        {"two tickets of one barcode: one chosen, silent until stamped",
         [this] { chooseFirstOfTwoTickets(); },
         {{warned}, RDS::warning, RDS::valid}},
        {"two tickets of one barcode: one chosen and stamped by the agent",
         [this] {
             chooseFirstOfTwoTickets();
             stampByHand();
         },
         {{warned, valid}, RDS::valid, RDS::valid}},
        {"picked in the search and stamped by the agent",
         [this] {
             session->scan(ScanRequest::picked(stored("VALID-1"), "VALID-1", "Lee"));
             settle();
             stampByHand();
         },
         {{valid}, RDS::valid, RDS::valid}},
        {"the entry held by the ticket's survey",
         [this] { scan("INVITED-A"); },
         {{}, std::nullopt, RDS::valid}},
        {"the ticket's survey answered: the entry it held stamped",
         [this] {
             scan("INVITED-A");
             answerFirstOption();
         },
         {{valid}, RDS::valid, RDS::valid}},
        {"an answer recorded alone",
         [this] {
             scan("INVITED-A");
             // Copied before the first answer, so the second selection does not depend on the
             // displayed list still holding the option.
             const SurveyOption option =
                 *session->displayedSurveyZoneList().front()->survey->surveyOptions.front();
             answerFirstOption();
             // The first answer has already released the held entry, so this one is recorded alone
             // and adds the second valid signal.
             session->onSurveyOptionSelected(option);
         },
         {{valid, valid}, RDS::valid, RDS::valid}},
        {"an entry forced on a rule, held by the ticket's survey, then answered",
         [this] {
             confirmRuleChosen(true, "INVITED-B");
             answerFirstOption();
         },
         {{warned, valid}, RDS::valid, RDS::valid}},
        {"the lookup broke",
         [this] {
             // With its table renamed the lookup fails in SQL; the name is restored within the
             // walk so that later rows find the table.
             database->connection().exec("ALTER TABLE barcodes RENAME TO barcodes_away");
             scan("VALID-1");
             database->connection().exec("ALTER TABLE barcodes_away RENAME TO barcodes");
         },
         {{warned}, RDS::warning, RDS::warning}},
        {"a scan refused while a lookup waits: heard, never the scan's own",
         [this] {
             // NOBODY is not stored, so its lookup goes to the server, where the held answer keeps
             // it pending while VALID-1 is scanned.
             server.addFault("GET", "/api/ticket/tickets/zone/*", Fault::held());
             session->scan(ScanRequest::read("NOBODY"));
             // The second scan must not come before the request is out. A failed ASSERT here
             // leaves the lambda only, and heardOf still runs on.
             ASSERT_TRUE(QTest::qWaitFor([&] { return onlineLookupAsked(); }, 5000));
             session->scan(ScanRequest::read("VALID-1"));
             // The warning for VALID-1 has no place in the kept verdict; once the answer is
             // released, NOBODY's refusal fills it.
             EXPECT_FALSE(session->scanDisplay().heard);
             server.releaseHeldAnswers();
             settle();
         },
         {{warned, refused}, RDS::notValid, RDS::notValid}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshSession();
        EXPECT_EQ(heardOf(row.walk, row.heard.played.size()), row.heard);
        // A held or failing answer set up by one row must not meet the requests of the next.
        server.clearFaults();
        server.clearRequests();
    }
}

} // namespace
} // namespace quorvel::test
