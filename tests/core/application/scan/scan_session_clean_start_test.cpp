#include "tests/core/application/scan/scan_session_fixture.h"

#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// What the scan before leaves on the screen when the next one comes. Between them, the rows walk every step
// of the road that a scan can end on: taken, looked up, failed, chosen among tickets and by hand, decided
// (and again under a survey), stamping, held by a survey and released, stamped by the decision and by hand,
// a stamp that failed, the rule chosen, confirmed or refused (after an answer it lets go), an entry forced on
// a rule and held by a survey (the survey let go and asked anew), an answer pressed, chosen and stamped
// alone, the mark-down, the offline validation done or failed, the search opened and cleared, a pick refused
// while a lookup waited, and an older subscription stamped in place of the one scanned.
enum class LeftBehind {
    none,              // a fresh session: what every other row must equal
    handChoice,        // a ticket chosen by hand among the two of one barcode, not stamped
    offlineValidation, // offline, an unknown barcode's entry validated by the agent
    surveyHold,        // an entry held by its ticket's blocking survey
    openQuestion,      // the choice among the two tickets of one barcode, still open
    detailsOpen,       // the ticket's details, opened by the screen
    markDownOpen,      // the mark-down of the ticket shown, waiting for its confirmation
    lookupFailed,      // a lookup that broke
    handStamped,       // a ticket chosen by hand, then stamped by the agent
    stampFailed,       // the agent's stamp of a valid ticket could not be written
    ruleConfirmOpen,   // a rule chosen for the entry, its confirmation still open
    ruleAccepted,      // the entry forced on a chosen rule
    ruleRefused,       // the rule choice refused: the ticket refused
    markedDown,        // an entry marked down
    offlineFailed,     // offline, the validation of an unknown barcode could not be written
    answerPressed,     // a survey answer pressed down, not yet released
    surveyAnswered,    // the blocking survey answered: the entry it held written
    answerAlone,       // after that, another answer, recorded alone
    searchOpen,        // the manual search opened over the ticket shown
    searchCleared,     // the manual search cleared
    pickRefused,       // a ticket picked in the search while a lookup waited, refused
    olderSubscription, // an older subscription stamped in place of the one scanned
    forcedHeld,        // an entry forced on a rule, held by its ticket's survey
    answerBeforeRule,  // the zone's survey answered, then a rule chosen (the answer let go) and refused
};
enum class ScanDoor { typed, reader, searchPick, card };

const char* nameOf(LeftBehind earlier) {
    switch (earlier) {
    case LeftBehind::none:
        return "clean start";
    case LeftBehind::handChoice:
        return "after a hand choice";
    case LeftBehind::offlineValidation:
        return "after an offline validation";
    case LeftBehind::surveyHold:
        return "after an entry held by a survey";
    case LeftBehind::openQuestion:
        return "with a ticket choice open";
    case LeftBehind::detailsOpen:
        return "with the details open";
    case LeftBehind::markDownOpen:
        return "with a mark-down open";
    case LeftBehind::lookupFailed:
        return "after a lookup that broke";
    case LeftBehind::handStamped:
        return "after a hand choice stamped by the agent";
    case LeftBehind::stampFailed:
        return "after a stamp that could not be written";
    case LeftBehind::ruleConfirmOpen:
        return "with a rule's confirmation open";
    case LeftBehind::ruleAccepted:
        return "after an entry forced on a rule";
    case LeftBehind::ruleRefused:
        return "after a rule choice refused";
    case LeftBehind::markedDown:
        return "after a mark-down";
    case LeftBehind::offlineFailed:
        return "after an offline validation that could not be written";
    case LeftBehind::answerPressed:
        return "with a survey answer pressed";
    case LeftBehind::surveyAnswered:
        return "after a blocking survey answered";
    case LeftBehind::answerAlone:
        return "after an answer recorded alone";
    case LeftBehind::searchOpen:
        return "with the search open";
    case LeftBehind::searchCleared:
        return "after the search was cleared";
    case LeftBehind::pickRefused:
        return "after a pick refused while a lookup waited";
    case LeftBehind::olderSubscription:
        return "after an older subscription stamped";
    case LeftBehind::forcedHeld:
        return "after an entry forced on a rule and held by its survey";
    case LeftBehind::answerBeforeRule:
        return "after an answer let go for a rule, then the rule refused";
    }
    return "";
}

const char* nameOf(ScanDoor door) {
    switch (door) {
    case ScanDoor::typed:
        return "typed";
    case ScanDoor::reader:
        return "read";
    case ScanDoor::searchPick:
        return "picked in the search";
    case ScanDoor::card:
        return "chosen on a card";
    }
    return "";
}

// What the next scan shows and writes.
struct NextScanOutcome {
    std::string ticket;
    std::vector<std::int64_t> stampTypes; // written by this scan
    ResultDisplayStatus verdict = ResultDisplayStatus::notValid;
    ResultColourRole colour = ResultColourRole::notValid;
    ResultPanelButton action = ResultPanelButton::none;
    ScanStatusTitle title;
    ResultDisplayStampStatus stampStatus = ResultDisplayStampStatus::unknown;
    bool automaticStamp = false;
    bool offlineValidationOffered = false;
    bool offlineValidated = false;
    bool blockingSurvey = false;
    bool blocked = false;
    // The screen was told that a new scan took it, to give way to its verdict.
    int screenTold = 0;
    // The verdict the agent last heard for this scan.
    std::optional<ResultDisplayStatus> heard;
    bool operator==(const NextScanOutcome&) const = default;
};

void PrintTo(const NextScanOutcome& o, std::ostream* out) {
    *out << "{ticket " << o.ticket << ", stamps [";
    for (const auto type : o.stampTypes) {
        *out << type << " ";
    }
    *out << "], verdict " << int(o.verdict) << ", colour " << int(o.colour) << ", action " << int(o.action)
         << ", title " << int(o.title.kind) << ", stamp " << int(o.stampStatus) << ", automatic "
         << o.automaticStamp << ", offline offered " << o.offlineValidationOffered << ", validated "
         << o.offlineValidated << ", survey " << o.blockingSurvey << ", blocked " << o.blocked
         << ", screen told " << o.screenTold << ", heard " << (o.heard ? int(*o.heard) : -1) << "}";
}

class ScanSessionCleanStartTest : public ScanSessionTest {
protected:
    // The scan before, as the agent left it; returns the scan it was shown for.
    ScanId leave(LeftBehind earlier) {
        switch (earlier) {
        case LeftBehind::none:
            break;
        case LeftBehind::handChoice: {
            scan("SHARED");
            const auto choice = display.last();
            session->onSelectTicketChoiceButton(choice.scan, choice.tickets[0], "SHARED");
            settle();
            EXPECT_TRUE(state().scan.isChosenByHand);
            break;
        }
        case LeftBehind::offlineValidation:
            scan("NOBODY");
            session->onTapValidateOfflineEntry(state().scan.scanId);
            settle();
            EXPECT_TRUE(state().scan.isOfflineEntryValidated);
            break;
        case LeftBehind::surveyHold:
            scan("INVITED-A");
            EXPECT_TRUE(state().isBlockingSurveyActive());
            break;
        case LeftBehind::openQuestion:
            scan("SHARED");
            EXPECT_EQ(display.last().kind, "ticket");
            break;
        case LeftBehind::detailsOpen:
            scan("VALID-1");
            session->setDialogShowing(true);
            break;
        case LeftBehind::markDownOpen:
            scan("VALID-1");
            runTask(session->onTapMarkDown(state().scan.scanId));
            EXPECT_EQ(display.last().kind, "confirmMarkDown");
            break;
        case LeftBehind::lookupFailed:
            database->connection().exec("ALTER TABLE barcodes RENAME TO barcodes_away");
            scan("VALID-1");
            database->connection().exec("ALTER TABLE barcodes_away RENAME TO barcodes");
            EXPECT_TRUE(session->scanDisplay().lookupFailedBarcode);
            break;
        case LeftBehind::handStamped: {
            scan("SHARED");
            const auto choice = display.last();
            session->onSelectTicketChoiceButton(choice.scan, choice.tickets[0], "SHARED");
            settle();
            session->onTapStampButton(state().scan.scanId);
            waitForStamps(1);
            EXPECT_EQ(state().scan.resultDisplayStampStatusResult, ResultDisplayStampStatus::valid);
            break;
        }
        case LeftBehind::stampFailed:
            settings->automatic = false;
            scan("VALID-1");
            settings->automatic = true;
            withStampsAway([&] {
                session->onTapStampButton(state().scan.scanId);
                waitForWarning(ScanWarning::stampWriteFailed);
            });
            break;
        case LeftBehind::ruleConfirmOpen:
            chooseRule();
            EXPECT_EQ(display.last().kind, "confirmRule");
            break;
        case LeftBehind::ruleAccepted:
        case LeftBehind::ruleRefused: {
            const ScanId shown = chooseRule();
            if (earlier == LeftBehind::ruleAccepted) {
                session->onAcceptZoneRuleChoiceButton(shown);
            } else {
                session->onCancelZoneRuleChoiceButton(shown);
            }
            session->onZoneRuleConfirmationClosed(shown, earlier == LeftBehind::ruleAccepted);
            waitForStamps(1);
            break;
        }
        case LeftBehind::markedDown: {
            scan("VALID-1");
            runTask(session->onTapMarkDown(state().scan.scanId));
            session->onMarkDownAccepted(display.last().scan, display.last().stamps.front());
            waitForStamps(2);
            EXPECT_EQ(state().scan.currentTicket->status, TicketStatus::markedDown);
            break;
        }
        case LeftBehind::offlineFailed:
            scan("NOBODY");
            waitForStamps(1);
            withStampsAway([&] {
                session->onTapValidateOfflineEntry(state().scan.scanId);
                waitForWarning(ScanWarning::stampWriteFailed);
            });
            EXPECT_TRUE(state().scan.isOfflineEntryValidationShown);
            break;
        case LeftBehind::answerPressed:
            scan("VALID-1");
            session->onSurveyOptionTouch();
            EXPECT_TRUE(std::holds_alternative<scan_phase::ChoosingSurveyAnswer>(state().scan.phase));
            break;
        case LeftBehind::surveyAnswered:
        case LeftBehind::answerAlone: {
            scan("INVITED-A");
            const SurveyOption option =
                *session->displayedSurveyZoneList().front()->survey->surveyOptions.front();
            session->onSurveyOptionSelected(option);
            waitForStamps(1);
            EXPECT_FALSE(state().isBlockingSurveyActive());
            if (earlier == LeftBehind::answerAlone) {
                session->onSurveyOptionSelected(option);
                waitForStamps(2);
                EXPECT_FALSE(state().scan.currentTicket);
            }
            break;
        }
        case LeftBehind::searchOpen:
            scan("VALID-1");
            session->onManualSearching(true);
            break;
        case LeftBehind::searchCleared:
            scan("VALID-1");
            session->onClearSearch();
            break;
        case LeftBehind::pickRefused:
            // The server holds its answer on an unknown barcode: its lookup waits while the pick comes.
            server.clearRequests();
            server.addFault("GET", "/api/ticket/tickets/zone/*", Fault::held());
            session->scan(ScanRequest::read("NOBODY"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return onlineLookupAsked(); }, 5000));
            EXPECT_TRUE(state().isSearchTicket());
            session->onSearchDialogClosed(stored("VALID-1"), "VALID-1", "Lee");
            EXPECT_EQ(settings->manualBarcode, "");
            server.releaseHeldAnswers();
            settle();
            EXPECT_EQ(
                std::count(display.warnings.begin(), display.warnings.end(), ScanWarning::searchPending), 1);
            EXPECT_FALSE(state().scan.isChosenByHand);
            break;
        case LeftBehind::olderSubscription: {
            const int told = display.olderStamped;
            scan("SUB-NEW");
            EXPECT_EQ(display.olderStamped, told + 1);
            EXPECT_EQ(state().scan.currentTicket->id, "/api/tickets/30");
            break;
        }
        case LeftBehind::answerBeforeRule: {
            const ScanId shown = chooseRule("TWO-RULES", [&] {
                session->onSurveyOptionSelected(
                    *session->displayedSurveyZoneList().front()->survey->surveyOptions.front());
                settle();
                EXPECT_TRUE(state().scan.surveyOptionChosen);
            });
            EXPECT_FALSE(state().scan.surveyOptionChosen);
            session->onCancelZoneRuleChoiceButton(shown);
            session->onZoneRuleConfirmationClosed(shown, false);
            waitForStamps(1);
            break;
        }
        case LeftBehind::forcedHeld: {
            const ScanId shown = chooseRule("INVITED-B");
            session->onAcceptZoneRuleChoiceButton(shown);
            session->onZoneRuleConfirmationClosed(shown, true);
            settle();
            EXPECT_TRUE(state().isBlockingSurveyActive());
            // Accepted again while the survey holds the entry: the survey is let go and asked anew.
            session->onAcceptZoneRuleChoiceButton(shown);
            settle();
            EXPECT_TRUE(state().isBlockingSurveyActive());
            break;
        }
        }
        return state().scan.scanId;
    }

    // The zone offers a survey of its own on the panel, or none.
    void offerZoneSurvey(bool offered) {
        Json zone{{"@id", "/api/zones/5"}, {"name", "Main"}};
        if (offered) {
            const Json survey{
                {"@id", "/api/surveys/Z"},
                {"name", "Who comes?"},
                {"title", "Who comes?"},
                {"surveyOptions",
                 {Json{{"@id", "/api/survey_options/Z1"}, {"value", "Counted"}, {"type", "TEXT"}}}}};
            zone["surveyZones"] = Json::array({Json{{"survey", survey}, {"mode", "CANCEL"}}});
        }
        runTask(zones->insert(Zone::fromJson(zone)));
    }

    // The stamps of this device written since the session started, once `count` are.
    void waitForStamps(std::size_t count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return deviceStamps().size() - stampsAtStart >= count; }, 5000));
        settle();
    }
    void waitForWarning(ScanWarning warning) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return std::count(display.warnings.begin(), display.warnings.end(), warning) > 0; }, 5000));
        settle();
    }
    // Stamps cannot be written while `run` runs.
    void withStampsAway(const std::function<void()>& run) {
        database->connection().exec("ALTER TABLE barcode_audits RENAME TO barcode_audits_away");
        run();
        database->connection().exec("ALTER TABLE barcode_audits_away RENAME TO barcode_audits");
    }

    void enter(ScanDoor door, const std::string& barcode) {
        switch (door) {
        case ScanDoor::typed:
            session->scan(ScanRequest::typed(barcode));
            break;
        case ScanDoor::reader:
            session->scan(ScanRequest::read(barcode));
            break;
        case ScanDoor::searchPick:
            session->scan(ScanRequest::picked(stored(barcode), barcode, "Lee"));
            break;
        case ScanDoor::card:
            session->scan(ScanRequest::card(stored(barcode), barcode));
            break;
        }
        settle();
    }

    NextScanOutcome outcome(std::size_t stampsBefore) {
        NextScanOutcome o;
        const auto stamps = deviceStamps();
        for (std::size_t i = stampsBefore; i < stamps.size(); ++i) {
            o.stampTypes.push_back(stamps[i].type.value_or(-1));
        }
        const ScanDisplay shown = session->scanDisplay();
        o.ticket = shown.ticket ? shown.ticket->id : "";
        o.verdict = shown.panel.verdict;
        o.colour = shown.panel.colour;
        o.action = shown.panel.action;
        o.title = shown.header.title;
        o.stampStatus = shown.stampStatus;
        o.automaticStamp = shown.automaticStamp;
        o.offlineValidationOffered = shown.offlineEntryValidationEnable;
        o.offlineValidated = shown.offlineEntryValidated;
        o.blockingSurvey = shown.isBlockingSurveyActive;
        o.blocked = session->isBlocked();
        o.heard = shown.heard;
        return o;
    }

    // A fresh session, online or not.
    void freshSession(bool offline) {
        database->connection().exec("DELETE FROM barcode_audits");
        database->insertOrUpdateAllBarcodeAudits({entryFromAnotherDevice()});
        server.setHealthStatus(200);
        runTask(connection->checkConnection());
        if (offline) {
            goOffline();
        }
        display.warnings.clear();
        display.questions.clear();
        start();
        stampsAtStart = deviceStamps().size();
    }

    std::size_t stampsAtStart = 0;

    // The next scan after `earlier`, through `door`, of `barcode`; offline for an offline validation and for
    // its reference.
    NextScanOutcome next(LeftBehind earlier, ScanDoor door, const std::string& barcode, bool offline,
                         ScanId* earlierScan = nullptr) {
        freshSession(offline);
        const ScanId left = leave(earlier);
        if (earlierScan) {
            *earlierScan = left;
        }
        display.warnings.clear();
        time->advance(6s);
        const std::size_t before = deviceStamps().size();
        const int takenBefore = display.scansTaken;
        enter(door, barcode);
        NextScanOutcome o = outcome(before);
        o.screenTold = display.scansTaken - takenBefore;
        return o;
    }
};

// Whatever the scan before left behind, the next scan, through every door, is decided, shown and stamped
// exactly as on a fresh session. A survey that held an entry of the scan before says that this entry was
// not recorded; a mark-down asked for the ticket before acts on nothing once another ticket is shown.
TEST_F(ScanSessionCleanStartTest, TheNextScanIsThatOfACleanStartWhateverTheLastOneLeft) {
    addTicketHeldBySurvey();
    addSubscriptionOfTwoTickets();
    addTicketOfClosedRulesHeldBySurvey();
    // Unknown barcodes are looked up on the server too; the barcodes of the next scans are all known here.
    settings->externalLevel = 1;
    const std::vector<LeftBehind> earlier{
        LeftBehind::handChoice,      LeftBehind::offlineValidation, LeftBehind::surveyHold,
        LeftBehind::openQuestion,    LeftBehind::detailsOpen,       LeftBehind::markDownOpen,
        LeftBehind::lookupFailed,    LeftBehind::handStamped,       LeftBehind::stampFailed,
        LeftBehind::ruleConfirmOpen, LeftBehind::ruleAccepted,      LeftBehind::ruleRefused,
        LeftBehind::markedDown,      LeftBehind::offlineFailed,     LeftBehind::answerPressed,
        LeftBehind::surveyAnswered,  LeftBehind::answerAlone,       LeftBehind::searchOpen,
        LeftBehind::searchCleared,   LeftBehind::pickRefused,       LeftBehind::olderSubscription,
        LeftBehind::forcedHeld,      LeftBehind::answerBeforeRule};
    for (const ScanDoor door : {ScanDoor::typed, ScanDoor::reader, ScanDoor::searchPick, ScanDoor::card}) {
        for (const std::string barcode : {"VALID-2", "CANCEL-1"}) {
            for (const LeftBehind before : earlier) {
                SCOPED_TRACE(std::string(nameOf(before)) + ", " + barcode + " " + nameOf(door));
                const bool offline =
                    before == LeftBehind::offlineValidation || before == LeftBehind::offlineFailed;
                // The zone's own survey is offered to both sessions of the row that answers it.
                offerZoneSurvey(before == LeftBehind::answerBeforeRule);
                // The reference: the same door on a fresh session, online or offline alike.
                const NextScanOutcome clean = next(LeftBehind::none, door, barcode, offline);
                ScanId earlierScan = 0;
                const NextScanOutcome after = next(before, door, barcode, offline, &earlierScan);
                EXPECT_EQ(after, clean);
                EXPECT_EQ(after.screenTold, 1);
                const auto dropped = std::count(display.warnings.begin(), display.warnings.end(),
                                                ScanWarning::heldEntryDropped);
                const bool held = before == LeftBehind::surveyHold || before == LeftBehind::forcedHeld;
                EXPECT_EQ(dropped, held ? 1 : 0);
                if (before == LeftBehind::markDownOpen) {
                    const std::size_t stamps = deviceStamps().size();
                    const auto entry = std::make_shared<BarcodeAudit>(entryFromAnotherDevice());
                    session->onMarkDownAccepted(earlierScan, entry);
                    runTask(session->onTapMarkDown(earlierScan));
                    settle();
                    EXPECT_EQ(deviceStamps().size(), stamps) << "a mark-down of the ticket no longer shown";
                    NextScanOutcome still = outcome(stamps - after.stampTypes.size());
                    still.screenTold = after.screenTold;
                    EXPECT_EQ(still, after);
                }
            }
        }
    }
}

// A lookup that breaks decides nothing and writes nothing, but the agent is shown so in place of a verdict
// and hears the warning; the next scan is decided as usual.
TEST_F(ScanSessionTest, ALookupThatBreaksIsShownAsSuchAndTheNextScanIsDecided) {
    start();
    database->connection().exec("ALTER TABLE barcodes RENAME TO barcodes_away");
    scan("VALID-1");
    EXPECT_TRUE(deviceStamps().empty());
    EXPECT_FALSE(state().scan.currentTicket);
    const ScanDisplay failed = session->scanDisplay();
    ASSERT_TRUE(failed.lookupFailedBarcode);
    EXPECT_EQ(*failed.lookupFailedBarcode, "VALID-1");
    EXPECT_FALSE(failed.isStartingScreen);
    EXPECT_FALSE(failed.isSearchTicket);
    EXPECT_EQ(display.warnings, (std::vector<ScanWarning>{ScanWarning::lookupFailed}));
    EXPECT_EQ(display.played, (std::vector<ResultDisplayStatus>{ResultDisplayStatus::warning}));

    database->connection().exec("ALTER TABLE barcodes_away RENAME TO barcodes");
    scan("VALID-2");
    ASSERT_TRUE(state().scan.currentTicket);
    EXPECT_EQ(state().scan.currentTicket->id, "/api/tickets/6");
    EXPECT_FALSE(session->scanDisplay().lookupFailedBarcode);
    EXPECT_EQ(deviceStamps().size(), 1u);
}

} // namespace
} // namespace quorvel::test
