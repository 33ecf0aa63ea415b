/*
 * Checks the phases a scan passes through and what is read from them: the screen's flags and
 * whether the session is blocked. One test sets each phase by hand on a bare state; the others
 * drive a session and answer as the agent would. A callback on the display notes the phase at each
 * showing, so a phase that lasts a moment is seen too. The tests report the closing of dialogs
 * themselves, with the id of the scan that asked, as the recording display has no dialogs to
 * close.
 */
#include "tests/core/application/scan/scan_session_fixture.h"

#include "core/domain/enum/barcode_audit_type.h"

#include <algorithm>
#include <utility>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// What the screen read of the scan as flags: the instructions on screen, a lookup waiting (scans refused), a
// blocking survey active.
struct Flags {
    bool startingScreen;
    bool searchTicket;
    bool blockingSurvey;
    bool operator==(const Flags&) const = default;
};

// GoogleTest finds this by the type's namespace and prints the named flags when a comparison
// fails, instead of the raw bytes.
void PrintTo(const Flags& f, std::ostream* out) {
    *out << "{starting " << f.startingScreen << ", search " << f.searchTicket << ", blocking "
         << f.blockingSurvey << "}";
}

Flags flagsOf(const ScanState& state) {
    return {state.isStartingScreen(), state.isSearchTicket(), state.isBlockingSurveyActive()};
}

TEST(ScanPhaseTest, EachPhaseGivesTheFlagsTheScreenHadForIt) {
    struct Case {
        const char* name;
        ScanPhase phase;
        bool startingScreen;
        bool searchTicket;
    };
    // No row has both flags set. Stamping reads as a search, so scans are refused while the survey
    // is being read just as during a lookup, and a pending choice brings the instructions back
    // behind the question.
    const std::vector<Case> cases{
        {"idle", scan_phase::Idle{}, true, false},
        {"looking up", scan_phase::LookingUp{}, false, true},
        {"waiting for a choice", scan_phase::WaitingForChoice{}, true, false},
        {"decided", scan_phase::Decided{}, false, false},
        {"survey read before the entry", scan_phase::Stamping{}, false, true},
        {"held by a survey", scan_phase::HeldBySurvey{}, false, false},
        {"survey answer pressed", scan_phase::ChoosingSurveyAnswer{}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanState state;
        state.scan.phase = c.phase;
        EXPECT_EQ(flagsOf(state), (Flags{c.startingScreen, c.searchTicket, false}));
        // The same phase is checked again with a survey active: only the third flag may change,
        // since it comes from this field and not from the phase.
        state.blockingSurvey = SurveyAnalysisResult::blocking(nullptr, "");
        EXPECT_EQ(flagsOf(state), (Flags{c.startingScreen, c.searchTicket, true}));
    }
}

// Keeps the index of the phase at each showing, which is enough to tell the phases apart without
// copying the tickets a phase may carry.
class ScanSessionPhasesTest : public ScanSessionTest {
protected:
    // The phase at each showing since the last call.
    std::vector<std::size_t> shownPhases() { return std::exchange(_shown, {}); }

    // The callback reads the session pointer when it runs, so it is installed once start() has set
    // it. Showings before this call are not recorded.
    void recordShownPhases() {
        display.onShow = [this] { _shown.push_back(session->state().scan.phase.index()); };
    }

private:
    std::vector<std::size_t> _shown;
};

// The indexes are taken from sample values, so the checks still hold if the variant's alternatives
// are reordered.
const std::size_t lookingUp = ScanPhase(scan_phase::LookingUp{}).index();
const std::size_t decided = ScanPhase(scan_phase::Decided{}).index();
const std::size_t held = ScanPhase(scan_phase::HeldBySurvey{}).index();

TEST_F(ScanSessionPhasesTest, AScanWalksThroughThePhasesAndTheFlagsReadAsBefore) {
    addTicketHeldBySurvey();
    start();
    EXPECT_TRUE(std::holds_alternative<scan_phase::Idle>(state().scan.phase));
    EXPECT_EQ(flagsOf(state()), (Flags{true, false, false}));
    // The gate is asked at start, before any scan, hence id 0. Its closing is reported here so
    // that the blocked check after the scan speaks for the ticket choice alone.
    session->onQuestionClosed(0, ScanQuestion::gate);
    recordShownPhases();

    // Two tickets: looked up, then the agent is asked.
    scan("SHARED");
    const auto shown = shownPhases();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), lookingUp);
    const auto* choice = std::get_if<scan_phase::WaitingForChoice>(&state().scan.phase);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->tickets.size(), 2u);
    EXPECT_EQ(flagsOf(state()), (Flags{true, false, false}));
    EXPECT_TRUE(session->isBlocked());

    session->onSelectTicketChoiceButton(display.last().scan, display.last().tickets[0]);
    settle();
    // Choosing a ticket does not close the question by itself; the session stops counting it as
    // open when the closing is reported.
    session->onQuestionClosed(display.last().scan, ScanQuestion::ticketChoice);
    EXPECT_TRUE(std::holds_alternative<scan_phase::Decided>(state().scan.phase));
    EXPECT_EQ(flagsOf(state()), (Flags{false, false, false}));
    EXPECT_FALSE(session->isBlocked());

    session->onClearSearch();
    EXPECT_TRUE(std::holds_alternative<scan_phase::Idle>(state().scan.phase));
    EXPECT_EQ(flagsOf(state()), (Flags{true, false, false}));

    // A ticket whose entry waits for its survey: decided, then held, never decided twice on the way.
    shownPhases();
    // Kept to show later that a ticket held by its survey plays no sound, since its entry is not
    // settled yet.
    const auto signalsBefore = display.played.size();
    session->scan(ScanRequest::typed("INVITED-A")); // typed: no longer the hand choice of the tickets above
    settle();
    const auto heldShown = shownPhases();
    ASSERT_FALSE(heldShown.empty());
    EXPECT_EQ(heldShown.front(), lookingUp);
    // Searched for anywhere in between, because the number of showings on the way is not part of
    // the rule; only the first and the last phase have a fixed place.
    EXPECT_NE(std::find(heldShown.begin(), heldShown.end(), decided), heldShown.end());
    EXPECT_EQ(heldShown.back(), held);
    EXPECT_EQ(flagsOf(state()), (Flags{false, false, true}));
    EXPECT_TRUE(deviceStamps().empty());
    EXPECT_EQ(display.played.size(), signalsBefore);
    const auto& records = logs.records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const LogRecord& record) {
        return record.message == "ScanTicketsScreen - Stamp blocked due to active blocking survey";
    }));

    // The answer pressed shows the instructions and keeps the survey; released, it stamps the entry.
    session->onSurveyOptionTouch();
    EXPECT_TRUE(std::holds_alternative<scan_phase::ChoosingSurveyAnswer>(state().scan.phase));
    EXPECT_EQ(flagsOf(state()), (Flags{true, false, true}));
    const auto& option = session->displayedSurveyZoneList().front()->survey->surveyOptions.front();
    session->onSurveyOptionSelected(*option);
    settle();
    EXPECT_TRUE(std::holds_alternative<scan_phase::Decided>(state().scan.phase));
    EXPECT_EQ(flagsOf(state()), (Flags{false, false, false}));
    ASSERT_EQ(deviceStamps().size(), 1u);
    // Automatic stamping is on here, yet the entry counts as manual, because the agent's answer
    // made it and not the decision.
    EXPECT_EQ(deviceStamps().front().type, BarcodeAuditType::markedManual);
}

TEST_F(ScanSessionPhasesTest, TheSessionHoldsTheQuestionsItAskedUntilTheirDialogsClose) {
    start();
    EXPECT_TRUE(session->isBlocked()) << "the gate is asked at start";
    EXPECT_TRUE(session->isDialogShowing());
    session->onQuestionClosed(0, ScanQuestion::gate);
    EXPECT_FALSE(session->isBlocked());

    // The gate's password: the field waits, and any barcode within five seconds is ignored.
    scan("VALID-1");
    session->askGatePassword();
    ASSERT_EQ(display.last().kind, "password");
    const ScanId askedFor = display.last().scan;
    EXPECT_TRUE(session->isBlocked());
    // The password is typed into a field, so it blocks the session without counting as a dialog.
    EXPECT_FALSE(session->isDialogShowing());
    // Virtual time has not moved since the password was asked, so this falls within the five
    // seconds and ticket 1 stays on display, although the barcode is a different one.
    scan("VALID-2");
    EXPECT_EQ(state().scan.currentTicket->id, "/api/tickets/1");
    time->advance(5s + 1ms);
    scan("VALID-2");
    EXPECT_EQ(state().scan.currentTicket->id, "/api/tickets/6");
    EXPECT_TRUE(session->isBlocked()) << "a scan does not close the password";
    session->onQuestionClosed(askedFor, ScanQuestion::gatePassword);
    EXPECT_FALSE(session->isBlocked());

    // A choice closed by the next scan: its late closing leaves the next scan's own choice open.
    time->advance(10s);
    scan("SHARED");
    const ScanId first = display.last().scan;
    const int closedBefore = display.closedDialogs;
    // Ten seconds put the same barcode outside the repeat window. Without them this scan would be
    // ignored and both ids would be the same.
    time->advance(10s);
    scan("SHARED");
    EXPECT_EQ(display.closedDialogs, closedBefore + 1);
    const ScanId second = display.last().scan;
    ASSERT_NE(first, second);
    // The closing is matched by scan id as well as by kind of question. Matched by kind alone, it
    // would unblock the session while the second choice is still open.
    session->onQuestionClosed(first, ScanQuestion::ticketChoice);
    EXPECT_TRUE(session->isBlocked());
    session->onQuestionClosed(second, ScanQuestion::ticketChoice);
    EXPECT_FALSE(session->isBlocked());
}

} // namespace
} // namespace quorvel::test
