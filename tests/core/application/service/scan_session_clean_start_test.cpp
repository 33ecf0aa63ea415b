#include "tests/core/application/service/scan_session_fixture.h"

#include "core/domain/enum/barcode_audit_type.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <ostream>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// What the scan before leaves on the screen when the next one comes.
enum class LeftBehind {
    none,              // a fresh session: what every other row must equal
    handChoice,        // a ticket chosen by hand among the two of one barcode, not stamped
    offlineValidation, // offline, an unknown barcode's entry validated by the agent
    surveyHold,        // an entry held by its ticket's blocking survey
    openQuestion,      // the choice among the two tickets of one barcode, still open
    detailsOpen,       // the ticket's details, opened by the screen
    markDownOpen,      // the mark-down of the ticket shown, waiting for its confirmation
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
         << o.offlineValidated << ", survey " << o.blockingSurvey << ", blocked " << o.blocked << "}";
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
        }
        return state().scan.scanId;
    }

    Ticket stored(const std::string& barcode) {
        auto found = runTask(manager->getTicketsFromBarcode(barcode));
        EXPECT_EQ(found.size(), 1u) << barcode;
        return found.empty() ? Ticket{} : found.front();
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
    }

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
        enter(door, barcode);
        return outcome(before);
    }
};

// Whatever the scan before left behind, the next scan, through every door, is decided, shown and stamped
// exactly as on a fresh session. A survey that held an entry of the scan before says that this entry was
// not recorded; a mark-down asked for the ticket before acts on nothing once another ticket is shown.
TEST_F(ScanSessionCleanStartTest, TheNextScanIsThatOfACleanStartWhateverTheLastOneLeft) {
    addTicketHeldBySurvey();
    const std::vector<LeftBehind> earlier{LeftBehind::handChoice,  LeftBehind::offlineValidation,
                                          LeftBehind::surveyHold,  LeftBehind::openQuestion,
                                          LeftBehind::detailsOpen, LeftBehind::markDownOpen};
    for (const ScanDoor door : {ScanDoor::typed, ScanDoor::reader, ScanDoor::searchPick, ScanDoor::card}) {
        for (const std::string barcode : {"VALID-2", "CANCEL-1"}) {
            for (const LeftBehind before : earlier) {
                SCOPED_TRACE(std::string(nameOf(before)) + ", " + barcode + " " + nameOf(door));
                const bool offline = before == LeftBehind::offlineValidation;
                // The reference: the same door on a fresh session, online or offline alike.
                const NextScanOutcome clean = next(LeftBehind::none, door, barcode, offline);
                ScanId earlierScan = 0;
                const NextScanOutcome after = next(before, door, barcode, offline, &earlierScan);
                EXPECT_EQ(after, clean);
                const auto dropped = std::count(display.warnings.begin(), display.warnings.end(),
                                                ScanWarning::heldEntryDropped);
                EXPECT_EQ(dropped, before == LeftBehind::surveyHold ? 1 : 0);
                if (before == LeftBehind::markDownOpen) {
                    const std::size_t stamps = deviceStamps().size();
                    const auto entry = std::make_shared<BarcodeAudit>(entryFromAnotherDevice());
                    session->onMarkDownAccepted(earlierScan, entry);
                    runTask(session->onTapMarkDown(earlierScan));
                    settle();
                    EXPECT_EQ(deviceStamps().size(), stamps) << "a mark-down of the ticket no longer shown";
                    EXPECT_EQ(outcome(stamps - after.stampTypes.size()), after);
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
