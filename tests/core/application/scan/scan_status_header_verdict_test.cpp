/*
 * Runs one table of cases through headerVerdict, which takes a ticket, a survey answer and the
 * scan manager. Each row builds a ticket holding little more than a status, and an absent ticket
 * or answer is passed as a null pointer. The manager gets an empty set of repositories, so the
 * verdicts rest on these in-memory values and the settings.
 */
#include "core/application/scan/scan_status_header_decision.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "tests/core/application/scan/scan_test_settings.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using RDS = ResultDisplayStatus;

// The verdict the status header reads: a survey answer brings its own, except while a rule is still to be
// chosen, and a refused ticket is judged by the survey rules.
TEST(ScanStatusHeaderVerdictTest, TheHeadersVerdictFollowsTheSurveyAnswerUnlessARuleIsToBeChosen) {
    auto settings = std::make_shared<ScanTestSettings>();
    // Off by default in ScanTestSettings; set here so that the rows are judged with the choice
    // among zone rules enabled.
    settings->accessRightChoice = true;
    ScanTicketManager manager({}, settings, std::make_shared<VirtualTime>());
    SurveyOption answer;
    answer.value = "Yes";
    struct Case {
        std::string name;
        std::optional<std::int64_t> status; // none: no ticket
        bool withAnswer;
        bool ruleToChoose;
        std::optional<RDS> verdict;
    };
    const std::vector<Case> cases{
        {"nothing", std::nullopt, false, false, std::nullopt},
        {"answer alone", std::nullopt, true, false, RDS::valid},
        {"valid ticket", TicketStatus::valid, false, false, RDS::valid},
        {"refused ticket", TicketStatus::refused, false, false, RDS::notValid},
        {"refused ticket with an answer", TicketStatus::refused, true, false, RDS::notValid},
        {"rule to choose with an answer", TicketStatus::noValidRules, true, true, RDS::warning},
        {"valid ticket with an answer and rules on offer", TicketStatus::valid, true, true, RDS::warning},
        {"cancelled ticket with an answer", TicketStatus::canceled, true, false, RDS::notValid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ticket ticket;
        ticket.status = c.status;
        // Without a rule to choose the optional stays unset, which is not the same as an empty
        // list. One index is enough to turn a valid ticket with an answer into a warning.
        if (c.ruleToChoose)
            ticket.idxZoneRulesWithRemainingPass = std::vector<std::int64_t>{0};
        // A row without a status passes no ticket at all: "nothing" then hands over two null
        // pointers and expects no verdict, while "answer alone" expects valid.
        const Ticket* shown = c.status ? &ticket : nullptr;
        EXPECT_EQ(headerVerdict(shown, c.withAnswer ? &answer : nullptr, manager), c.verdict);
    }
}

} // namespace
} // namespace quorvel::test
