/*
 * Checks how a scan's state is turned into what the screen shows and what the agent hears. Each
 * test builds a ScanState, with or without a ticket, survey answer or stamp result, and passes it
 * to makeScanDisplay with a context and a ScanTicketManager; one also passes the scan to
 * heardVerdict. Two parameterised tables cover the verdicts, colours, button, title and icon, and
 * then the order of the top detail lines. The verdict and the colour are separate results, and so
 * are the panel and the header, so each has its own expected value. A virtual clock supplies the
 * current time, which keeps the results that depend on dates the same from run to run.
 */
#include "core/application/scan/scan_display.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/zone_rule.h"
#include "tests/core/application/scan/scan_test_settings.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quorvel::test {
namespace {

using RDS = ResultDisplayStatus;
using Stamp = ResultDisplayStampStatus;
using Role = ResultColourRole;
using Action = ResultPanelButton;
using Title = ScanStatusTitle::Kind;
using Detail = ScanStatusDetail::Kind;
using I = ResultIcon;
using K = TopDetail::Kind;

// One scan on display and what the widgets must be given for it.
struct DisplayCase {
    // Also becomes part of the generated test name, so it must be unique within its suite and hold
    // only letters, digits and underscores.
    const char* name;
    // A case that leaves this out describes a valid ticket. Having no ticket must be asked for
    // with an explicit nullopt.
    std::optional<std::int64_t> status = TicketStatus::valid; // none: no ticket
    bool answer = false;                                      // a survey option is shown
    // Matters together with the rule choice setting, which the fixture turns on. With it, a
    // marked-down ticket that has an answer is a warning on the panel and still valid in the
    // header.
    bool ruleToChoose = false;                                // the ticket still offers a rule
    // A survey that holds the stamp: the verdict stays valid, but the colour turns to warning and
    // the stamp button goes away.
    bool blocking = false;
    // Unknown means that no stamp has been tried yet. A valid or failed stamp changes the colour
    // and removes the button, while the verdict stays as it was.
    Stamp stamp = Stamp::unknown;
    // Besides setting the ticket's flag, this gives it an audit record with a text, which the
    // header may show as its detail.
    bool external = false;
    // The stamp was made without the agent, so a valid ticket keeps its valid colour but offers no
    // stamp button.
    bool automatic = false;
    // Offers the validation button on an unknown barcode, with the verdict left at not valid.
    bool offlineEnable = false;
    // Once validated, the button goes, the colours turn valid and the title reads entryValidated,
    // while verdict and icon still say that the barcode was not recognised.
    bool offlineValidated = false;
    // A required proof turns an otherwise valid ticket into a warning with a question mark until
    // it is stamped.
    bool proof = false;
    // One pass left, so that an ordinary case isn't affected by running out. The external case
    // with status 14 sets 0 and expects the title warningPassagesNb, where the local case with one
    // pass left expects allPassed.
    std::int64_t passRemaining = 1;

    // This and the other expected values without an initialiser should be named in each case: a
    // designated initialiser zero-fills what it skips, so a forgotten one is compared with the
    // zero value instead of failing to compile.
    RDS panelVerdict;
    // Can differ from the verdict: minIntervalStamped keeps the warning verdict but is painted
    // valid, because the stamp went through.
    Role panelColour;
    // Left out, it means that the panel must offer no button, which is checked as strictly as a
    // named one.
    Action action = Action::none;
    // Empty while nothing has been decided. The panel has no such state and gives a warning in the
    // same situation.
    std::optional<RDS> headerVerdict;
    // With an empty verdict the header still needs a colour, and nothingDecidedYet expects
    // notValid there, although the panel beside it is painted as a warning.
    Role headerColour;
    Title title;
    // Left out, the header must show no second line. Canceled and refunded tickets share one title
    // and are told apart by this value alone.
    Detail detail = Detail::none;
    // Does not simply follow the verdict: a warning from a rule to choose shows the crossed
    // circle, a warning from a missing proof the question mark, and a valid marked-down ticket the
    // restore icon.
    I icon;
    // Compared only in cases whose title is survey; in the others the default here has no effect.
    SurveyStatusText surveyTitle = SurveyStatusText::valid;
    // The top details of a ticket without show, seat, dates or subscription.
    std::vector<K> top = {};
};

// Keeps the kinds in their order and drops titles and values, so a comparison catches a missing,
// extra or misplaced line but not a wrong text.
std::vector<K> kindsOf(const std::vector<TopDetail>& details) {
    std::vector<K> kinds;
    for (const auto& detail : details) {
        kinds.push_back(detail.kind);
    }
    return kinds;
}

// A scan decided and on display: a ticket of this status (none: no ticket) that may still offer a rule, and
// a survey answer or none.
ScanState decidedScan(std::optional<std::int64_t> status, bool answer, bool ruleToChoose) {
    // The callers add what is special to their case on top of this state.
    ScanState state;
    state.ready = true;
    // The decided phase is what lets the panel show its details. While a lookup is running the
    // list of top details is empty.
    state.scan.phase = scan_phase::Decided{};
    // Without a status no ticket is stored at all, which differs from a ticket whose barcode is
    // unknown.
    if (status) {
        Ticket ticket;
        ticket.id = "/api/tickets/1";
        ticket.status = status;
        if (ruleToChoose) {
            // One entry in this list is what stands for a rule still to be chosen. In other cases
            // the field keeps the value that a new Ticket gives it.
            ticket.idxZoneRulesWithRemainingPass = std::vector<std::int64_t>{0};
        }
        // Stores a copy. Later changes have to go through state.scan.currentTicket, because the
        // local ticket ends with this block.
        state.scan.currentTicket = ticket;
    }
    if (answer) {
        // The presence of the option is what counts as an answer; its text plays no part in the
        // verdicts checked here.
        state.scan.surveyOptionChosen = std::make_shared<SurveyOption>();
        state.scan.surveyOptionChosen->value = "Yes";
    }
    return state;
}

class ScanDisplayTableTest : public ::testing::TestWithParam<DisplayCase> {
protected:
    // Built by a lambda called on the spot, because a member initialiser has no room for the extra
    // statement that turns the rule choice on.
    std::shared_ptr<ScanTestSettings> settings = [] {
        auto made = std::make_shared<ScanTestSettings>();
        made->accessRightChoice = true;
        return made;
    }();
    // Shared by the manager and the context, so both work from the same current time.
    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    // Must stay below settings and time: members are initialised in the order of their
    // declaration, and the manager is given both.
    ScanTicketManager manager{{}, settings, time};
};

TEST_P(ScanDisplayTableTest, TheWidgetsAreGivenWhatTheRulesDecide) {
    // The row supplies the input as well as the expected values. Fields the row doesn't name hold
    // the defaults declared in DisplayCase.
    const auto& c = GetParam();
    ScanState state = decidedScan(c.status, c.answer, c.ruleToChoose);
    // A number unlike the usual starting values, so the check on scanId shows that it was carried
    // over from the state.
    state.scan.scanId = 7;
    // The ticket's flags can be set only where there is a ticket. In a case without one, proof,
    // external and passRemaining are ignored.
    if (state.scan.currentTicket) {
        // A reference into the state; changing a copy would leave the scan under test as it was.
        Ticket& ticket = *state.scan.currentTicket;
        ticket.passRemaining = c.passRemaining;
        ticket.isScanExternal = c.external;
        if (c.proof) {
            ticket.isPriceProofRequired = true;
        }
        // The partner's answer reaches the header through this audit record. A valid ticket shows
        // it as the externalInfo detail, whereas the external case with status 14 expects no
        // detail.
        if (c.external) {
            auto answer = std::make_shared<BarcodeAudit>();
            answer->type = BarcodeAuditType::checkExternal;
            answer->additionalInfo = "Checked by the partner";
            ticket.barcodeAudits = BarcodeAuditList{answer};
        }
    }
    if (c.blocking) {
        // Given without a survey and with an empty text: the expected values depend on the result
        // being a blocking one.
        state.blockingSurvey = SurveyAnalysisResult::blocking(nullptr, "");
    }
    // The stamp and offline values belong to the scan, not to the ticket, so they are set for
    // cases without a ticket too.
    state.scan.resultDisplayStampStatusResult = c.stamp;
    state.scan.isAutoStamped = c.automatic;
    state.scan.isOfflineEntryValidationShown = c.offlineEnable;
    state.scan.isOfflineEntryValidated = c.offlineValidated;
    // Apart from the time, the context keeps its defaults, so alert days, role and previous survey
    // title play no part in this table.
    ScanDisplayContext context;
    context.now = DateTime::now(*time);

    // The one call under test. Everything before it builds the input, and everything after it
    // compares a field of the result.
    const ScanDisplay display = makeScanDisplay(state, context, manager);

    EXPECT_EQ(display.scanId, 7u);
    // Verdict, colour and button are checked apart because they move apart: after a failed stamp
    // on status 4 the verdict is a warning, the colour notValid and the button gone.
    EXPECT_EQ(display.panel.verdict, c.panelVerdict);
    EXPECT_EQ(display.panel.colour, c.panelColour);
    EXPECT_EQ(display.panel.action, c.action);
    // Worked out here instead of listed in the table: proofToCheck gives true, and proofStamped
    // gives false because a stamp result is present.
    EXPECT_EQ(display.panel.proofNeeded, c.proof && c.stamp == Stamp::unknown);
    // Two optionals are compared, so an expected nullopt matches an absent verdict and no other.
    EXPECT_EQ(display.header.verdict, c.headerVerdict);
    EXPECT_EQ(display.header.colour, c.headerColour);
    EXPECT_EQ(display.header.title.kind, c.title);
    // The survey text has a meaning only under a survey title, so the other cases are not held to
    // its value.
    if (c.title == Title::survey) {
        EXPECT_EQ(display.header.title.survey, c.surveyTitle);
    }
    EXPECT_EQ(display.header.detail.kind, c.detail);
    EXPECT_EQ(display.header.icon, c.icon);
    // Tickets here have no seat, so most cases expect an empty list. That is also why an answer
    // adds no line in validTicketWithAnAnswer, while the same answer without a ticket gets its own
    // line.
    EXPECT_EQ(kindsOf(display.panel.topDetails), c.top);
}

// Every status code as a scan of the local database leaves it, not yet stamped, automatic stamping off.
INSTANTIATE_TEST_SUITE_P(StatusCodes, ScanDisplayTableTest,
                         ::testing::Values(DisplayCase{.name = "valid",
                                                       .status = 0,
                                                       .panelVerdict = RDS::valid,
                                                       .panelColour = Role::valid,
                                                       .action = Action::stamp,
                                                       .headerVerdict = RDS::valid,
                                                       .headerColour = Role::valid,
                                                       .title = Title::valid,
                                                       .icon = I::checkCircle},
                                           DisplayCase{.name = "canceled",
                                                       .status = 1,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::canceled,
                                                       .detail = Detail::ticketCanceled,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "unknownBarcode",
                                                       .status = 2,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::unknown,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "noRules",
                                                       .status = 3,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::notValid,
                                                       .detail = Detail::noRules,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "ruleToChooseIsAWarningToStamp",
                                                       .status = 4,
                                                       .panelVerdict = RDS::warning,
                                                       .panelColour = Role::warning,
                                                       .action = Action::stamp,
                                                       .headerVerdict = RDS::warning,
                                                       .headerColour = Role::warning,
                                                       .title = Title::notValid,
                                                       .detail = Detail::noValidRules,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "allPassedWithoutAnyEntryReadsNoRules",
                                                       .status = 5,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::noRules,
                                                       .detail = Detail::lastEntry,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "priceExcluded",
                                                       .status = 6,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::notValid,
                                                       .detail = Detail::priceExcluded,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "neverProducedSeven",
                                                       .status = 7,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::unknown,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "refused",
                                                       .status = 8,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::notValid,
                                                       .detail = Detail::noValidRules,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "markedDownIsValid",
                                                       .status = 9,
                                                       .panelVerdict = RDS::valid,
                                                       .panelColour = Role::valid,
                                                       .action = Action::stamp,
                                                       .headerVerdict = RDS::valid,
                                                       .headerColour = Role::valid,
                                                       .title = Title::markedDown,
                                                       .icon = I::restore},
                                           DisplayCase{.name = "refunded",
                                                       .status = 10,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::canceled,
                                                       .detail = Detail::ticketRefunded,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "gateExcluded",
                                                       .status = 11,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::notValid,
                                                       .detail = Detail::gateExcluded,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "incorrectValidityPeriod",
                                                       .status = 12,
                                                       .panelVerdict = RDS::notValid,
                                                       .panelColour = Role::notValid,
                                                       .headerVerdict = RDS::notValid,
                                                       .headerColour = Role::notValid,
                                                       .title = Title::notValid,
                                                       .detail = Detail::incorrectValidityPeriod,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "minInterval",
                                                       .status = 13,
                                                       .panelVerdict = RDS::warning,
                                                       .panelColour = Role::warning,
                                                       .action = Action::stamp,
                                                       .headerVerdict = RDS::warning,
                                                       .headerColour = Role::warning,
                                                       .title = Title::allPassed,
                                                       .detail = Detail::minInterval,
                                                       .icon = I::crossedCircle},
                                           DisplayCase{.name = "warningPassages",
                                                       .status = 14,
                                                       .panelVerdict = RDS::warning,
                                                       .panelColour = Role::warning,
                                                       .action = Action::stamp,
                                                       .headerVerdict = RDS::warning,
                                                       .headerColour = Role::warning,
                                                       .title = Title::allPassed,
                                                       .detail = Detail::warningPassagesNb,
                                                       .icon = I::crossedCircle}),
                         [](const auto& info) { return std::string(info.param.name); });

// The survey states, the stamp outcomes, the external check, the offline validation and the proof.
INSTANTIATE_TEST_SUITE_P(
    States, ScanDisplayTableTest,
    ::testing::Values(DisplayCase{.name = "nothingDecidedYet",
                                  .status = std::nullopt,
                                  .panelVerdict = RDS::warning,
                                  .panelColour = Role::warning,
                                  .headerVerdict = std::nullopt,
                                  .headerColour = Role::notValid,
                                  .title = Title::none,
                                  .icon = I::none},
                      DisplayCase{.name = "answerAlone",
                                  .status = std::nullopt,
                                  .answer = true,
                                  .panelVerdict = RDS::valid,
                                  .panelColour = Role::valid,
                                  .headerVerdict = RDS::valid,
                                  .headerColour = Role::valid,
                                  .title = Title::survey,
                                  .icon = I::checkCircle,
                                  .top = {K::zoneSurveyAnswer}},
                      DisplayCase{.name = "validTicketWithAnAnswer",
                                  .answer = true,
                                  .panelVerdict = RDS::valid,
                                  .panelColour = Role::valid,
                                  .action = Action::stamp,
                                  .headerVerdict = RDS::valid,
                                  .headerColour = Role::valid,
                                  .title = Title::survey,
                                  .icon = I::checkCircle},
                      // The panel and the header judge an answer by different rules: both are given.
                      DisplayCase{.name = "markedDownWithAnAnswerAndARuleToChoose",
                                  .status = 9,
                                  .answer = true,
                                  .ruleToChoose = true,
                                  .panelVerdict = RDS::warning,
                                  .panelColour = Role::warning,
                                  .action = Action::stamp,
                                  .headerVerdict = RDS::valid,
                                  .headerColour = Role::valid,
                                  .title = Title::survey,
                                  .icon = I::restore,
                                  .surveyTitle = SurveyStatusText::markedDown},
                      DisplayCase{.name = "refusedWithAnAnswer",
                                  .status = 8,
                                  .answer = true,
                                  .panelVerdict = RDS::notValid,
                                  .panelColour = Role::notValid,
                                  .headerVerdict = RDS::notValid,
                                  .headerColour = Role::notValid,
                                  .title = Title::survey,
                                  .detail = Detail::noValidRules,
                                  .icon = I::crossedCircle,
                                  .surveyTitle = SurveyStatusText::notValid},
                      DisplayCase{.name = "blockingSurveyHoldsTheStamp",
                                  .blocking = true,
                                  .panelVerdict = RDS::valid,
                                  .panelColour = Role::warning,
                                  .headerVerdict = RDS::valid,
                                  .headerColour = Role::warning,
                                  .title = Title::survey,
                                  .icon = I::questionMark,
                                  .surveyTitle = SurveyStatusText::surveyPending},
                      DisplayCase{.name = "validAutomaticallyStamped",
                                  .automatic = true,
                                  .panelVerdict = RDS::valid,
                                  .panelColour = Role::valid,
                                  .headerVerdict = RDS::valid,
                                  .headerColour = Role::valid,
                                  .title = Title::valid,
                                  .icon = I::checkCircle},
                      DisplayCase{.name = "minIntervalStamped",
                                  .status = 13,
                                  .stamp = Stamp::valid,
                                  .panelVerdict = RDS::warning,
                                  .panelColour = Role::valid,
                                  .headerVerdict = RDS::warning,
                                  .headerColour = Role::valid,
                                  .title = Title::valid,
                                  .icon = I::checkCircle},
                      DisplayCase{.name = "warningWhoseStampFailed",
                                  .status = 4,
                                  .stamp = Stamp::notValid,
                                  .panelVerdict = RDS::warning,
                                  .panelColour = Role::notValid,
                                  .headerVerdict = RDS::warning,
                                  .headerColour = Role::notValid,
                                  .title = Title::notValid,
                                  .detail = Detail::noValidRules,
                                  .icon = I::crossedCircle},
                      DisplayCase{.name = "externalStampedByTheServer",
                                  .external = true,
                                  .automatic = true,
                                  .panelVerdict = RDS::valid,
                                  .panelColour = Role::valid,
                                  .headerVerdict = RDS::valid,
                                  .headerColour = Role::valid,
                                  .title = Title::valid,
                                  .detail = Detail::externalInfo,
                                  .icon = I::checkCircle},
                      DisplayCase{.name = "externalWarningPassagesWithoutPassagesLeft",
                                  .status = 14,
                                  .external = true,
                                  .passRemaining = 0,
                                  .panelVerdict = RDS::warning,
                                  .panelColour = Role::warning,
                                  .action = Action::stamp,
                                  .headerVerdict = RDS::warning,
                                  .headerColour = Role::warning,
                                  .title = Title::warningPassagesNb,
                                  .icon = I::crossedCircle},
                      DisplayCase{.name = "unknownOfflineOffersValidation",
                                  .status = 2,
                                  .offlineEnable = true,
                                  .panelVerdict = RDS::notValid,
                                  .panelColour = Role::notValid,
                                  .action = Action::validateOfflineEntry,
                                  .headerVerdict = RDS::notValid,
                                  .headerColour = Role::notValid,
                                  .title = Title::unknown,
                                  .icon = I::crossedCircle},
                      DisplayCase{.name = "unknownOfflineValidated",
                                  .status = 2,
                                  .offlineEnable = true,
                                  .offlineValidated = true,
                                  .panelVerdict = RDS::notValid,
                                  .panelColour = Role::valid,
                                  .headerVerdict = RDS::notValid,
                                  .headerColour = Role::valid,
                                  .title = Title::entryValidated,
                                  .icon = I::crossedCircle},
                      DisplayCase{.name = "proofToCheck",
                                  .proof = true,
                                  .panelVerdict = RDS::warning,
                                  .panelColour = Role::warning,
                                  .action = Action::stamp,
                                  .headerVerdict = RDS::warning,
                                  .headerColour = Role::warning,
                                  .title = Title::proof,
                                  .icon = I::questionMark,
                                  .top = {K::proof, K::divider}},
                      DisplayCase{.name = "proofStamped",
                                  .stamp = Stamp::valid,
                                  .proof = true,
                                  .panelVerdict = RDS::warning,
                                  .panelColour = Role::valid,
                                  .headerVerdict = RDS::warning,
                                  .headerColour = Role::valid,
                                  .title = Title::valid,
                                  .icon = I::checkCircle}),
    [](const auto& info) { return std::string(info.param.name); });

// The top details' lines as the scan's state leaves them: the proof line only until the stamp, a survey
// answer under each seat (or alone without ticket), the previous answer only without one now, the dates card
// first near the end of validity, and nothing decided while no panel is shown.
struct TopDetailsCase {
    const char* name;
    // When false, the seat, proof and dates fields below have no effect, since they are all put on
    // the ticket.
    bool ticket = true;
    bool proof = false;
    // Either result, valid or not, takes the proof line and its divider away; what counts is that
    // a stamp was tried.
    Stamp stamp = Stamp::unknown;
    bool answer = false;
    // The seat carries the price, and the price carries the survey, so turning it off also removes
    // the ticket's own survey title.
    bool seat = true;
    // An answer recorded on the ticket earlier, kept as an audit record, as opposed to one chosen
    // in the current scan.
    bool previousAnswer = false;
    // Puts the end of validity one day ahead instead of ten, on either side of the two alert days
    // set in the context.
    bool nearEnd = false;
    bool lookupRunning = false;

    // The full list in display order. An empty one means that the panel must show no line.
    std::vector<K> top;
    // The default equals the title passed in through the context, so a case that doesn't name it
    // expects that title to come out unchanged.
    std::string lastSurveyTitle = "Left before";
};

// Uses the test settings as they come, without turning the rule choice on, because no ticket in
// this table offers a rule.
class ScanDisplayTopDetailsTest : public ::testing::TestWithParam<TopDetailsCase> {
protected:
    std::shared_ptr<ScanTestSettings> settings = std::make_shared<ScanTestSettings>();
    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    ScanTicketManager manager{{}, settings, time};
};

TEST_P(ScanDisplayTopDetailsTest, TheLinesFollowTheStampTheSurveyAndTheProof) {
    const auto& c = GetParam();
    // Read once and used for both the validity dates and the context, so the days left are exactly
    // 1 or 10.
    const DateTime now = DateTime::now(*time);
    ScanState state;
    state.ready = true;
    // Both branches are wrapped in ScanPhase because the conditional operator needs a common type
    // and the two phases are unrelated types.
    state.scan.phase =
        c.lookupRunning ? ScanPhase{scan_phase::LookingUp{}} : ScanPhase{scan_phase::Decided{}};
    // Set whether or not there is a ticket. The phase stays Decided even for a stamped scan, so
    // the stamp is told by this value alone.
    state.scan.resultDisplayStampStatusResult = c.stamp;
    if (c.ticket) {
        Ticket ticket;
        ticket.id = "/api/tickets/1";
        ticket.status = TicketStatus::valid;
        // With a valid status and a pass left, the ticket gives no reason for a warning besides
        // the proof.
        ticket.passRemaining = 1;
        ticket.isPriceProofRequired = c.proof;
        if (c.seat) {
            auto price = std::make_shared<Price>();
            price->name = "Adult";
            price->survey = std::make_shared<Survey>();
            // Becomes the display's lastSurveyTitle once the scan is decided. While the lookup
            // runs the ticket already has this survey, yet the title from the context stays.
            price->survey->title = "Origin survey";
            auto seat = std::make_shared<Seat>();
            seat->price = price;
            ticket.seats = SeatList{seat};
        }
        if (c.previousAnswer) {
            auto answered = std::make_shared<BarcodeAudit>();
            // This type marks the record as a survey answer; the option attached to it supplies
            // the value Lyon.
            answered->type = BarcodeAuditType::surveyAnswer;
            // The option is given no survey name, so the title shown beside the answer has to come
            // from somewhere else: it is the one in the context.
            answered->surveyOption = std::make_shared<SurveyOption>();
            answered->surveyOption->value = "Lyon";
            ticket.barcodeAudits = BarcodeAuditList{answered};
        }
        // The start lies well in the past, so the ticket is already in force and only the end date
        // decides how the card is shown.
        ticket.validityStartAt = now.subtract(std::chrono::days(30));
        ticket.validityEndAt = now.add(std::chrono::days(c.nearEnd ? 1 : 10));
        state.scan.currentTicket = ticket;
    }
    // An answer given now takes the place of the earlier one: with both present and no seat,
    // neither gets a line and only the dates remain.
    if (c.answer) {
        state.scan.surveyOptionChosen = std::make_shared<SurveyOption>();
        state.scan.surveyOptionChosen->surveyName = "Origin";
        state.scan.surveyOptionChosen->value = "Paris";
    }
    ScanDisplayContext context;
    context.now = now;
    // An end one day ahead falls within these two days, so the dates are bold and move up above
    // the seat. Ten days ahead they are plain and come last.
    context.expiryAlertDays = 2;
    // The title handed down from the ticket before. It is both an input here and, for tickets
    // without a survey of their own, the expected output.
    context.lastSurveyTitle = "Left before";

    const ScanDisplay display = makeScanDisplay(state, context, manager);

    // Compared before the loop below, which checks the texts of lines that are present but would
    // say nothing about a missing one.
    EXPECT_EQ(kindsOf(display.panel.topDetails), c.top);
    EXPECT_EQ(display.panel.lastSurveyTitle, c.lastSurveyTitle);
    for (const auto& detail : display.panel.topDetails) {
        if (detail.kind == K::previousSurveyAnswer) {
            // The previous answer takes its title from the context and its value from the ticket's
            // audit record.
            EXPECT_EQ(detail.title, "Left before") << "named by the survey of the ticket before";
            EXPECT_EQ(detail.value, "Lyon");
        }
        if (detail.kind == K::validityDates) {
            // Checked in both directions: bold near the end and plain otherwise.
            EXPECT_EQ(detail.isBold, c.nearEnd);
        }
    }
}

// When several rules meet, the proof and its divider stay on top: with the end near, the order is
// proof, divider, dates, seat. The last row asks for a proof during a lookup and still expects
// nothing, so the phase outranks the ticket's content.
INSTANTIATE_TEST_SUITE_P(
    States, ScanDisplayTopDetailsTest,
    ::testing::Values(
        TopDetailsCase{.name = "proofUntilTheStamp",
                       .proof = true,
                       .top = {K::proof, K::divider, K::seat, K::validityDates},
                       .lastSurveyTitle = "Origin survey"},
        TopDetailsCase{.name = "noProofOnceStamped",
                       .proof = true,
                       .stamp = Stamp::valid,
                       .top = {K::seat, K::validityDates},
                       .lastSurveyTitle = "Origin survey"},
        TopDetailsCase{.name = "noProofOnceTheStampFailed",
                       .proof = true,
                       .stamp = Stamp::notValid,
                       .top = {K::seat, K::validityDates},
                       .lastSurveyTitle = "Origin survey"},
        TopDetailsCase{.name = "answerUnderTheSeat",
                       .answer = true,
                       .top = {K::seat, K::seatSurveyAnswer, K::validityDates},
                       .lastSurveyTitle = "Origin survey"},
        TopDetailsCase{
            .name = "answerWithoutTicket", .ticket = false, .answer = true, .top = {K::zoneSurveyAnswer}},
        TopDetailsCase{.name = "previousAnswerWithoutSeat",
                       .seat = false,
                       .previousAnswer = true,
                       .top = {K::previousSurveyAnswer, K::validityDates}},
        TopDetailsCase{.name = "noPreviousAnswerUnderAnAnswerNow",
                       .answer = true,
                       .seat = false,
                       .previousAnswer = true,
                       .top = {K::validityDates}},
        TopDetailsCase{.name = "datesFirstNearTheEndAfterTheProof",
                       .proof = true,
                       .nearEnd = true,
                       .top = {K::proof, K::divider, K::validityDates, K::seat},
                       .lastSurveyTitle = "Origin survey"},
        TopDetailsCase{
            .name = "nothingDecidedWhileALookupRuns", .proof = true, .lookupRunning = true, .top = {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What is heard at each step of a scan, beside what its panel paints: the panel's verdict, but for an answer
// chosen with a ticket, heard by the ticket's own; a question, a broken lookup and a refused scan are a
// warning whatever is on display, and an offline entry the agent validated is valid.
TEST(ScanHeardVerdictTest, EachStepSoundsAsThePanelButAnAnswerWithATicketAsTheTicket) {
    struct Case {
        const char* name;
        // The step that caused the sound. It is passed beside the scan, because the same state can
        // be heard differently at different steps.
        ScanCue cue;
        std::optional<std::int64_t> status; // none: no ticket
        bool answer;
        bool ruleToChoose;
        // Listed apart from the painted verdict, because the two are worked out by different
        // functions and disagree in several rows.
        RDS heard;
        // The panel's verdict for the same state. It takes no account of the cue, since
        // makeScanDisplay isn't given one.
        RDS painted;
    };
    // The rows with an answer show the split both ways. A valid ticket with a rule left is heard
    // as valid but painted as a warning; a ticket with minInterval is heard as a warning but
    // painted valid. A refused scan over a valid ticket sounds a warning while the panel still
    // shows the earlier valid result.
    const std::vector<Case> cases{
        {"a valid ticket", ScanCue::decided, TicketStatus::valid, false, false, RDS::valid, RDS::valid},
        {"a valid ticket stamped", ScanCue::stamped, TicketStatus::valid, false, false, RDS::valid,
         RDS::valid},
        {"a warned ticket", ScanCue::decided, TicketStatus::minInterval, false, false, RDS::warning,
         RDS::warning},
        {"a rule to choose", ScanCue::decided, TicketStatus::noValidRules, false, true, RDS::warning,
         RDS::warning},
        {"a refused ticket stamped", ScanCue::stamped, TicketStatus::canceled, false, false, RDS::notValid,
         RDS::notValid},
        {"an unknown barcode stamped", ScanCue::stamped, TicketStatus::unknown, false, false, RDS::notValid,
         RDS::notValid},
        {"an answer alone stamped", ScanCue::stamped, std::nullopt, true, false, RDS::valid, RDS::valid},
        {"an answer with a valid ticket and a rule left to choose", ScanCue::stamped, TicketStatus::valid,
         true, true, RDS::valid, RDS::warning},
        {"an answer with a warned ticket", ScanCue::stamped, TicketStatus::minInterval, true, false,
         RDS::warning, RDS::valid},
        {"an answer with a refused ticket", ScanCue::stamped, TicketStatus::canceled, true, false,
         RDS::notValid, RDS::notValid},
        {"several tickets of the barcode", ScanCue::choiceAsked, std::nullopt, false, false, RDS::warning,
         RDS::warning},
        {"the lookup broke", ScanCue::lookupFailed, std::nullopt, false, false, RDS::warning, RDS::warning},
        {"a scan refused over a valid ticket", ScanCue::refused, TicketStatus::valid, false, false,
         RDS::warning, RDS::valid},
        {"a scan refused over an answer alone", ScanCue::refused, std::nullopt, true, false, RDS::warning,
         RDS::valid},
        {"an offline entry validated", ScanCue::offlineValidated, TicketStatus::unknown, false, false,
         RDS::valid, RDS::notValid},
    };
    auto settings = std::make_shared<ScanTestSettings>();
    // Needed for the rows with a rule to choose, where the painted warning depends on the rule
    // choice being on.
    settings->accessRightChoice = true;
    auto time = std::make_shared<VirtualTime>();
    // One manager serves all the rows. It is const, so judging a scan can't change it through this
    // object and the order of the rows doesn't matter.
    const ScanTicketManager manager({}, settings, time);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The phase is Decided in each row, even those for a failed lookup or a choice between
        // tickets. The cue alone tells these steps apart.
        const ScanState state = decidedScan(c.status, c.answer, c.ruleToChoose);
        ScanDisplayContext context;
        // The same virtual time as the manager's, and nothing else: these rows need neither alert
        // days nor a role.
        context.now = DateTime::now(*time);

        // Works from the scan alone, without the context. In the offline row the scan isn't marked
        // as validated, so the valid sound comes from the cue.
        EXPECT_EQ(heardVerdict(c.cue, state.scan, manager), c.heard);
        // Run on the very same state, so a difference between the two verdicts comes from the
        // rules and not from the input.
        EXPECT_EQ(makeScanDisplay(state, context, manager).panel.verdict, c.painted);
    }
}

// The details offer the mark-down only to an agent allowed to, for a ticket with an entry to give back,
// and never while a survey holds the ticket.
TEST(ScanDisplayTest, TheMarkDownIsOfferedOnlyWhereTheRoleTheTicketAndTheSurveyAllowIt) {
    auto settings = std::make_shared<ScanTestSettings>();
    ScanTicketManager manager({}, settings, std::make_shared<VirtualTime>());
    // One object is shared by the ticket's list and the entry below, so the entry refers to a rule
    // that the ticket really has.
    auto rule = std::make_shared<ZoneRule>();
    rule->id = "/api/zone_rules/1";
    auto entry = std::make_shared<BarcodeAudit>();
    entry->id = "/api/barcode_audits/1";
    // A marked entry is the one that can be given back; without it the last check expects the
    // offer to disappear.
    entry->type = BarcodeAuditType::marked;
    entry->zoneRule = rule;
    Ticket ticket;
    // With all passes used there is nothing left to stamp, yet the mark-down must be offered,
    // because it depends on past entries.
    ticket.status = TicketStatus::allPassed;
    ticket.zoneRules = ZoneRuleList{rule};
    ticket.barcodeAudits = BarcodeAuditList{entry};
    // Neither ready nor the phase is set: the mark-down is decided from the ticket, the survey and
    // the role, without waiting for a decided scan.
    ScanState state;
    state.scan.currentTicket = ticket;
    ScanDisplayContext context;
    context.markDownRoleAllowed = true;
    // The starting point where all three conditions hold. From here each step breaks one condition
    // and restores it before the next, so each refusal has a single cause.
    EXPECT_TRUE(makeScanDisplay(state, context, manager).markDownAllowed);
    state.blockingSurvey = SurveyAnalysisResult::blocking(nullptr, "");
    EXPECT_FALSE(makeScanDisplay(state, context, manager).markDownAllowed);
    // Cleared before the role is changed, or the next refusal could still be due to the survey.
    state.blockingSurvey.reset();
    context.markDownRoleAllowed = false;
    EXPECT_FALSE(makeScanDisplay(state, context, manager).markDownAllowed);
    // Given back so that the last refusal is due to the missing entry and not to the role.
    context.markDownRoleAllowed = true;
    // Changed inside the state, since the scan holds its own copy of the ticket. An empty list of
    // records means there is no entry to give back.
    state.scan.currentTicket->barcodeAudits = BarcodeAuditList{};
    EXPECT_FALSE(makeScanDisplay(state, context, manager).markDownAllowed);
}

} // namespace
} // namespace quorvel::test
