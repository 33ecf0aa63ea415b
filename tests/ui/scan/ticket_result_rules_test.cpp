/*
 * Pins down the rules that turn one scan outcome into the result panel's colour, its button, its
 * price proof line and the height left for the details. The table-driven part fills a Ticket and a
 * TicketResultState from one row and checks colour and button on that same state. The plain tests
 * after it cover what the table leaves out: a state with no ticket, an empty verdict, the proof
 * flag and the pixel arithmetic. The state points at the ticket, so the ticket is declared first
 * and outlives it.
 */
#include "core/domain/enum/ticket_status.h"
#include "ui/scan/ticket_result_rules.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using RDS = ResultDisplayStatus;
using Stamp = ResultDisplayStampStatus;

// The inputs come first and the expected colour and button last. Rows are filled by position, and
// several neighbouring fields are bools, so a swapped pair still compiles and quietly tests
// another case.
struct ResultPanelCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::int64_t status;
    // Empty means the ticket has no pass counter. For a non-external ticket that withholds the
    // stamp button just as a count of 0 does.
    std::optional<std::int64_t> passRemaining;
    bool external;
    std::optional<RDS> verdict;
    Stamp stamp;
    bool automaticStamp;
    bool blocking;
    bool offlineEnable;
    bool offlineValidated;
    QRgb colour;
    ResultPanelButton button;
};

class TicketResultPanelRulesTest : public ::testing::TestWithParam<ResultPanelCase> {};

TEST_P(TicketResultPanelRulesTest, ColourAndButton) {
    const auto& c = GetParam();
    Ticket ticket;
    ticket.status = c.status;
    ticket.passRemaining = c.passRemaining;
    ticket.isScanExternal = c.external;
    // Filled by position as well: the order here has to follow the members of TicketResultState.
    TicketResultState state{&ticket,    c.verdict,       c.stamp,           c.automaticStamp,
                            c.blocking, c.offlineEnable, c.offlineValidated};
    EXPECT_EQ(resultStatusColor(state), c.colour);
    EXPECT_EQ(resultPanelButton(state), c.button);
}

using B = ResultPanelButton;
namespace rc = result_colors;
constexpr auto kU = TicketStatus::unknown;

// A warning with status 13 is orange with a stamp button. A stamp outcome removes the button and
// decides the colour: valid gives green, notValid gives red. An external ticket goes by other
// rules: it keeps the button without a pass counter and even after a valid stamp, but loses it to
// an automatic stamp or a refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, TicketResultPanelRulesTest,
    ::testing::Values(
        // name, status, passRemaining, external, verdict, stamp, auto, blocking, offlineEnable,
        // offlineValidated
        ResultPanelCase{"unknownOfflineOffersValidation", kU, 1, false, RDS::notValid, Stamp::unknown, false,
                        false, true, false, rc::kRed, B::validateOfflineEntry},
        ResultPanelCase{"validatedOfflineIsGreenWithoutButton", kU, 1, false, RDS::notValid, Stamp::unknown,
                        false, false, true, true, rc::kGreen, B::none},
        ResultPanelCase{"unknownWithoutOfflineSettingIsRedBare", kU, 1, false, RDS::notValid, Stamp::unknown,
                        false, false, false, false, rc::kRed, B::none},
        ResultPanelCase{"validStampedAutomatically", 0, 1, false, RDS::valid, Stamp::unknown, true, false,
                        false, false, rc::kGreen, B::none},
        ResultPanelCase{"validWithoutAutomaticStamp", 0, 1, false, RDS::valid, Stamp::unknown, false, false,
                        false, false, rc::kGreen, B::stamp},
        ResultPanelCase{"validAfterManualStamp", 0, 1, false, RDS::valid, Stamp::valid, false, false, false,
                        false, rc::kGreen, B::none},
        ResultPanelCase{"warningOffersStampEvenAfterAutomatic", 13, 1, false, RDS::warning, Stamp::unknown,
                        true, false, false, false, rc::kOrange, B::stamp},
        ResultPanelCase{"warningStampedIsGreen", 13, 1, false, RDS::warning, Stamp::valid, false, false,
                        false, false, rc::kGreen, B::none},
        ResultPanelCase{"warningStampFailedIsRed", 14, 1, false, RDS::warning, Stamp::notValid, false, false,
                        false, false, rc::kRed, B::none},
        ResultPanelCase{"noPassLeft", 0, 0, false, RDS::valid, Stamp::unknown, false, false, false, false,
                        rc::kGreen, B::none},
        ResultPanelCase{"passCounterAbsent", 0, std::nullopt, false, RDS::warning, Stamp::unknown, false,
                        false, false, false, rc::kOrange, B::none},
        ResultPanelCase{"externalWithoutPassesStillStamps", 0, std::nullopt, true, RDS::valid, Stamp::valid,
                        false, false, false, false, rc::kGreen, B::stamp},
        ResultPanelCase{"externalStampedAutomatically", 0, 3, true, RDS::warning, Stamp::unknown, true, false,
                        false, false, rc::kOrange, B::none},
        ResultPanelCase{"externalRefused", 4, 3, true, RDS::notValid, Stamp::unknown, false, false, false,
                        false, rc::kRed, B::none},
        ResultPanelCase{"blockingSurveyOrangeWithoutStamp", 0, 1, false, RDS::valid, Stamp::unknown, false,
                        true, false, false, rc::kOrange, B::none},
        ResultPanelCase{"refusedTicket", 4, 1, false, RDS::notValid, Stamp::unknown, false, false, false,
                        false, rc::kRed, B::none}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a ticket there is nothing to stamp, so a valid verdict still gives no button, yet the
// colour is green. An empty verdict is coloured like a refusal.
TEST(TicketResultRulesTest, NoTicketHasNoButtonNoProofAndFollowsTheVerdict) {
    TicketResultState state;
    state.verdict = RDS::valid;
    EXPECT_EQ(resultPanelButton(state), B::none);
    EXPECT_FALSE(ticketDisplayingProofNeeded(state));
    EXPECT_EQ(resultStatusColor(state), rc::kGreen);
    state.verdict.reset();
    EXPECT_EQ(resultStatusColor(state), rc::kRed);
}

// The proof line needs three things at once: the ticket's flag set, no stamp outcome yet, and a
// verdict other than notValid. Each step below changes one of them.
TEST(TicketResultRulesTest, ProofLineOnlyBeforeAnyStampOutcomeAndNeverOnARefusal) {
    Ticket ticket;
    ticket.status = 0;
    TicketResultState state{&ticket, RDS::warning};
    EXPECT_FALSE(ticketDisplayingProofNeeded(state)) << "absent proof flag counts as false";
    ticket.isPriceProofRequired = true;
    EXPECT_TRUE(ticketDisplayingProofNeeded(state));
    state.stampStatus = Stamp::valid;
    EXPECT_FALSE(ticketDisplayingProofNeeded(state));
    // Put back to unknown so that the refusal alone explains the next false.
    state.stampStatus = Stamp::unknown;
    state.verdict = RDS::notValid;
    EXPECT_FALSE(ticketDisplayingProofNeeded(state));
}

// With a button, 400 - 75 = 325. A height of 50 would give -25 and is held at 0, and without a
// button nothing is taken.
TEST(TicketResultRulesTest, ButtonZoneTakesSeventyFivePixelsFromTheDetails) {
    EXPECT_EQ(resultTopDetailsHeight(400, B::none), 400);
    EXPECT_EQ(resultTopDetailsHeight(400, B::stamp), 325);
    EXPECT_EQ(resultTopDetailsHeight(50, B::validateOfflineEntry), 0);
}

} // namespace
} // namespace quorvel::test
