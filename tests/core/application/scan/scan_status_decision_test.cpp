/*
 * Checks how a ticket's rules, stamps and flags lead to a status, a rule index, an audit type and
 * a display verdict. Helpers build tickets whose times are offsets from the start of the virtual
 * clock, and a table of cases feeds them through one parameterised test. That test keeps a fixed
 * order: calculatePassCount derives the remaining passages from the stamps, statusChecker writes
 * the status to the ticket, and getResultDisplay reads that status. Two further tests examine the
 * display verdict and the passage count alone.
 */
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "tests/core/application/scan/scan_test_settings.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::test {
namespace {

// Microseconds in one second, the factor between the offsets in the cases and the clock's unit.
constexpr std::int64_t decisionSecond = 1'000'000;

// Instants around the virtual clock's start, in seconds (fractions allowed through micros).
DateTime decisionAt(double seconds) {
    // Reads a newly made clock, so it matches the manager's clock as long as both start at the
    // same instant and the latter is not moved. The cast cuts off anything finer than a
    // microsecond: -0.000001 becomes -1 microsecond, the smallest step the boundary cases use.
    return DateTime::fromMicros(VirtualTime().nowMicros() + std::int64_t(seconds * decisionSecond), true);
}

// Both ends are offsets in seconds from now, and the cases expect a window to be open at its exact
// start and its exact end. An allowance of 0 means unlimited passages, not none.
ZoneRulePtr windowRule(const std::string& id, double from, double to, std::int64_t allowed = 0) {
    auto rule = std::make_shared<ZoneRule>();
    rule->id = id;
    rule->type = "WINDOW";
    rule->startDate = decisionAt(from);
    rule->endDate = decisionAt(to);
    rule->allowedPassages = allowed;
    return rule;
}

// The stamp gets a rule object of its own with nothing but an id, so stamps have to be matched to
// the ticket's rules by id, not by pointer. The id includes the offset, which keeps stamps of one
// rule apart when their times differ.
BarcodeAuditPtr decisionStamp(const std::string& ruleId, double at,
                              std::int64_t type = BarcodeAuditType::marked) {
    auto stamp = std::make_shared<BarcodeAudit>();
    stamp->id = "/api/barcode_audits/" + ruleId + std::to_string(at);
    stamp->zoneRule = std::make_shared<ZoneRule>();
    stamp->zoneRule->id = ruleId;
    stamp->type = type;
    stamp->status = 1;
    stamp->compostedAt = decisionAt(at);
    return stamp;
}

// The rule list is set even when it is empty. That differs from a list that was not loaded: empty
// gives allPassed, while a reset one gives noRules.
Ticket ticketWith(ZoneRuleList rules, BarcodeAuditList stamps = {}) {
    Ticket ticket;
    ticket.id = "/api/tickets/1";
    ticket.status = TicketStatus::valid;
    ticket.zoneRules = std::move(rules);
    ticket.barcodeAudits = std::move(stamps);
    return ticket;
}

// A ticket admitted by one open rule, changed by the case.
Ticket openTicket(const std::function<void(Ticket&)>& change = {}) {
    // The window reaches an hour to either side of now and has 3 passages with no stamps, so the
    // ticket is valid unless the change spoils it.
    Ticket ticket = ticketWith({windowRule("R1", -3600, 3600, 3)});
    // The default is an empty function, and calling one would throw std::bad_function_call.
    if (change) {
        change(ticket);
    }
    return ticket;
}

// A DELTA rule has no dates of its own; its window is worked out from the show. With the start an
// hour away, PT1H opens it exactly now, while PT59M59S opens it one second from now and so is
// refused. The closed rule has no counted passages to offer, which is why that refusal is
// allPassed and not noValidRules.
Ticket showTicket(const std::string& deltaStart, const std::string& deltaEnd) {
    auto rule = std::make_shared<ZoneRule>();
    rule->id = "D1";
    rule->type = "DELTA";
    rule->deltaStartAt = deltaStart;
    rule->deltaEndAt = deltaEnd;
    Ticket ticket = ticketWith({rule});
    ticket.show = std::make_shared<Show>();
    ticket.show->startAt = decisionAt(3600); // starts in an hour
    ticket.show->endAt = decisionAt(7200);
    return ticket;
}

// The cases pass 1 for a cancelled barcode.
BarcodePtr barcodeOfStatus(std::int64_t status) {
    auto barcode = std::make_shared<Barcode>();
    barcode->value = "QV-1";
    barcode->status = status;
    return barcode;
}

// The cases fill this by position, so fields must keep their order and new ones belong at the end
// with a default. The ticket is a factory because its rules and stamps are shared, mutable
// objects: each run has to build its own.
struct DecisionCase {
    std::string name;
    std::function<Ticket()> ticket;
    std::int64_t status;
    std::optional<std::int64_t> idx;
    // Expected true for refusals and for a rule chosen beforehand. It is false when an open rule
    // admits the ticket, even with a warning, and when the choice is handed to the operator.
    bool needToStamp;
    std::optional<std::int64_t> type;
    ResultDisplayStatus display;
    bool choiceOn = false;
    // Input to statusChecker, unlike the expected values around it. With -1 the rules are walked
    // in order; with 0 the first rule is taken as it is, even if its window is closed.
    std::optional<std::int64_t> idxChosen = -1;
    // Indexes of active rules that are closed now but still have passages left. An open rule that
    // decides is not listed.
    std::vector<std::int64_t> offered = {};
    // The number of recent entries reported on the ticket, not the rule's threshold of the same
    // name. It stays 0 when the threshold is not reached.
    std::int64_t warningPassages = 0;
};

class ScanStatusDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ScanStatusDecisionTest, DecidesStatusRuleStampAndVerdict) {
    const auto& c = GetParam();
    auto time = std::make_shared<VirtualTime>();
    auto settings = std::make_shared<ScanTestSettings>();
    settings->accessRightChoice = c.choiceOn;
    ScanTicketManager manager({}, settings, time);
    Gate gate;
    gate.id = "/api/gates/2";

    Ticket ticket = c.ticket();
    // Has to come before statusChecker: the cases set allowedPassages and stamps, and this call
    // turns them into passRemaining.
    ScanTicketManager::calculatePassCount(ticket);
    // The 0 after the gate is the caller's audit type. It comes back unchanged when the checker
    // settles on none, as for an external ticket without rules or a rule chosen beforehand.
    const auto result = manager.statusChecker(ticket, &gate, 0, c.idxChosen, false);

    EXPECT_EQ(ticket.status, c.status);
    EXPECT_EQ(result.idxZoneRule, c.idx);
    EXPECT_EQ(result.needToStamp, c.needToStamp);
    EXPECT_EQ(result.auditType, c.type);
    // Reads the status that statusChecker has just written, so it cannot be moved above that call.
    EXPECT_EQ(manager.getResultDisplay(ticket), c.display);
    EXPECT_EQ(ticket.idxZoneRulesWithRemainingPass, c.offered);
    EXPECT_EQ(ticket.warningPassages, c.warningPassages);
}

using RDS = ResultDisplayStatus;
using BAT = BarcodeAuditType;
using TS = TicketStatus;

INSTANTIATE_TEST_SUITE_P(
    EveryRule, ScanStatusDecisionTest,
    ::testing::Values(
        DecisionCase{"Valid", [] { return openTicket(); }, TS::valid, 0, false, BAT::marked, RDS::valid},
        DecisionCase{"CancelledAndRefundedKeepsCancellation",
                     [] { return openTicket([](Ticket& t) { t.status = TS::canceled, t.isInsuranceRefund = true; }); },
                     TS::canceled, -1, true, BAT::ticketCanceled, RDS::notValid},
        DecisionCase{"RefundedWithCancelledBarcode",
                     [] {
                         // The refund is decided before the barcode: the result is refunded with
                         // ticketCanceled, not barcodeCanceled. A cancelled ticket in turn comes
                         // before the refund.
                         return openTicket([](Ticket& t) { t.isInsuranceRefund = true, t.barcodeRead = barcodeOfStatus(1); });
                     },
                     TS::refunded, -1, true, BAT::ticketCanceled, RDS::notValid},
        // A cancelled barcode keeps status 0 and is refused; the proof its price asks for changes nothing.
        DecisionCase{"CancelledBarcodeWithProofIsNotValid",
                     [] {
                         // Here the refusal shows in the audit type and the verdict while the
                         // ticket status stays valid, so status alone does not tell whether a
                         // ticket is admitted.
                         return openTicket([](Ticket& t) { t.barcodeRead = barcodeOfStatus(1), t.isPriceProofRequired = true; });
                     },
                     TS::valid, -1, true, BAT::barcodeCanceled, RDS::notValid},
        DecisionCase{"ProofRequiredWarns", [] { return openTicket([](Ticket& t) { t.isPriceProofRequired = true; }); },
                     TS::valid, 0, false, BAT::marked, RDS::warning},
        DecisionCase{"PriceExcluded", [] { return openTicket([](Ticket& t) { t.isPriceExcluded = true; }); },
                     TS::priceExcluded, -1, true, BAT::priceExcluded, RDS::notValid},
        DecisionCase{"GateExcluded",
                     [] {
                         // The scan takes place at gate 2, the second id, so the whole list has to
                         // be searched. The status is gateExcluded, but the stamp type is the one
                         // used for an excluded price.
                         return openTicket([](Ticket& t) { t.gatesIdExcluded = {{"/api/gates/1", "/api/gates/2"}}; });
                     },
                     TS::gateExcluded, -1, true, BAT::priceExcluded, RDS::notValid},
        DecisionCase{"OtherGateExcludedOnly",
                     [] { return openTicket([](Ticket& t) { t.gatesIdExcluded = {{"/api/gates/3"}}; }); }, TS::valid, 0,
                     false, BAT::marked, RDS::valid},
        DecisionCase{"ValidUntilYesterdayEvenWithOpenRule",
                     [] { return openTicket([](Ticket& t) { t.validityEndAt = decisionAt(-86400); }); },
                     TS::incorrectValidityPeriod, -1, true, BAT::expired, RDS::notValid},
        DecisionCase{"NotYetValid", [] { return openTicket([](Ticket& t) { t.validityStartAt = decisionAt(1); }); },
                     TS::incorrectValidityPeriod, -1, true, BAT::expired, RDS::notValid},
        DecisionCase{"ValidityEndingNow", [] { return openTicket([](Ticket& t) { t.validityEndAt = decisionAt(0); }); },
                     TS::valid, 0, false, BAT::marked, RDS::valid},
        DecisionCase{"RulesNotLoaded", [] { return openTicket([](Ticket& t) { t.zoneRules.reset(); }); }, TS::noRules,
                     -1, true, BAT::noRules, RDS::notValid},
        DecisionCase{"ExternalWithoutRulesKeepsStatusAndCallerType",
                     [] { return openTicket([](Ticket& t) { t.zoneRules.reset(), t.isExternal = true; }); }, TS::valid,
                     -1, false, 0, RDS::valid},
        DecisionCase{"EmptyRuleListHasNoPassageLeft", [] { return ticketWith({}); }, TS::allPassed, -1, true,
                     BAT::allPassed, RDS::notValid},
        DecisionCase{"ChosenRuleSkipsTheWalk",
                     [] { return ticketWith({windowRule("R1", 100, 200, 1)}); }, TS::valid, 0, true, 0, RDS::valid,
                     false, 0},
        DecisionCase{"FirstOpenRuleDecides",
                     [] { return ticketWith({windowRule("R1", -10, 10), windowRule("R2", -10, 10)}); }, TS::valid, 0,
                     false, BAT::marked, RDS::valid},
        DecisionCase{"InactiveRuleNotOfferedClosedActiveRuleOffered",
                     [] {
                         // Three rules, three outcomes: index 0 is inactive and skipped despite
                         // its 2 passages, index 1 is closed with 2 left and is offered, and index
                         // 2 is open and decides. The walk therefore has to go on past closed
                         // rules.
                         auto inactive = windowRule("R1", 100, 200, 2);
                         inactive->active = false;
                         return ticketWith({inactive, windowRule("R2", 100, 200, 2), windowRule("R3", -1, 1)});
                     },
                     TS::valid, 2, false, BAT::marked, RDS::valid, false, -1, {1}},
        DecisionCase{"WindowStartsNow", [] { return ticketWith({windowRule("R1", 0, 10)}); }, TS::valid, 0, false,
                     BAT::marked, RDS::valid},
        DecisionCase{"WindowEndsNow", [] { return ticketWith({windowRule("R1", -10, 0)}); }, TS::valid, 0, false,
                     BAT::marked, RDS::valid},
        DecisionCase{"WindowEndedAMicrosecondAgoChoiceOff",
                     [] { return ticketWith({windowRule("R1", -10, -0.000001, 2)}); }, TS::noValidRules, -1, true,
                     BAT::noValidRules, RDS::notValid, false, -1, {0}},
        DecisionCase{"NoOpenRuleChoiceOnWarns", [] { return ticketWith({windowRule("R1", 10, 20, 2)}); },
                     TS::noValidRules, -1, false, 0, RDS::warning, true, -1, {0}},
        DecisionCase{"NoOpenRuleNoPassageLeft",
                     [] { return ticketWith({windowRule("R1", 10, 20, 1)}, {decisionStamp("R1", -50)}); },
                     TS::allPassed, -1, true, BAT::allPassed, RDS::notValid},
        DecisionCase{"DeltaOpensAtShowStartMinusOffset", [] { return showTicket("PT1H", "PT0S"); }, TS::valid, 0,
                     false, BAT::marked, RDS::valid},
        DecisionCase{"DeltaNotYetOpenASecondBefore", [] { return showTicket("PT59M59S", "PT0S"); }, TS::allPassed,
                     -1, true, BAT::allPassed, RDS::notValid},
        DecisionCase{"TwoAllowedTwoEntriesOneMarkDownAdmits",
                     [] {
                         // The mark-down gives one passage back: 2 allowed - 2 entries + 1
                         // mark-down = 1 left. The stamps carry no cancel link, so this count
                         // rests on their types.
                         return ticketWith({windowRule("R1", -3600, 3600, 2)},
                                           {decisionStamp("R1", -100, BAT::markedDown), decisionStamp("R1", -200),
                                            decisionStamp("R1", -300)});
                     },
                     TS::valid, 0, false, BAT::marked, RDS::valid},
        DecisionCase{"PassagesUsedUp",
                     [] { return ticketWith({windowRule("R1", -3600, 3600, 1)}, {decisionStamp("R1", -300)}); },
                     TS::allPassed, 0, true, BAT::allPassed, RDS::notValid},
        DecisionCase{"TwoRecentEntriesReachWarningPassages",
                     [] {
                         // Both entries, 60 and 120 seconds old, lie within the 10 minutes. That
                         // makes 2, which reaches the threshold of 2, so reaching it is enough and
                         // exceeding it is not needed.
                         auto rule = windowRule("R1", -3600, 3600);
                         rule->warningPassages = 2;
                         rule->warningDelayInterval = "PT10M";
                         return ticketWith({rule}, {decisionStamp("R1", -60), decisionStamp("R1", -120)});
                     },
                     TS::warningPassages, 0, false, BAT::marked, RDS::warning, false, -1, {}, 2},
        DecisionCase{"OneRecentEntryBelowWarningPassages",
                     [] {
                         // One entry in 10 minutes is below the threshold of 2, so the check falls
                         // through to minInterval. The entry is exactly 60 seconds old, which
                         // still counts as too recent.
                         auto rule = windowRule("R1", -3600, 3600);
                         rule->warningPassages = 2;
                         rule->warningDelayInterval = "PT10M";
                         rule->minInterval = "PT1M";
                         return ticketWith({rule}, {decisionStamp("R1", -60)});
                     },
                     TS::minInterval, 0, false, BAT::marked, RDS::warning},
        DecisionCase{"ZeroWarningPassagesWithDelayWarnsEveryRecentEntry",
                     [] {
                         // A threshold of 0 does not switch the warning off when a delay is set: a
                         // single entry from the last 10 minutes is enough, and the ticket reports
                         // 1.
                         auto rule = windowRule("R1", -3600, 3600);
                         rule->warningPassages = 0;
                         rule->warningDelayInterval = "PT10M";
                         return ticketWith({rule}, {decisionStamp("R1", -60)});
                     },
                     TS::warningPassages, 0, false, BAT::marked, RDS::warning, false, -1, {}, 1},
        DecisionCase{"NewestEntryExactlyMinIntervalAgo",
                     [] {
                         // The limit is inclusive: 300 seconds equals PT5M and still warns. Stamps
                         // are listed newest first, and the newest one counts here; the one from
                         // 900 seconds ago would pass.
                         auto rule = windowRule("R1", -3600, 3600);
                         rule->minInterval = "PT5M";
                         return ticketWith({rule}, {decisionStamp("R1", -300), decisionStamp("R1", -900)});
                     },
                     TS::minInterval, 0, false, BAT::marked, RDS::warning},
        DecisionCase{"NewestEntryJustPastMinInterval",
                     [] {
                         // One microsecond beyond PT5M is already enough, so the comparison must
                         // not round to whole seconds.
                         auto rule = windowRule("R1", -3600, 3600);
                         rule->minInterval = "PT5M";
                         return ticketWith({rule}, {decisionStamp("R1", -300.000001)});
                     },
                     TS::valid, 0, false, BAT::marked, RDS::valid},
        DecisionCase{"MarkedDownShowsValid", [] { return openTicket([](Ticket& t) { t.status = TS::markedDown; }); },
                     TS::markedDown, 0, false, BAT::marked, RDS::valid}),
    [](const auto& info) { return info.param.name; });

TEST(ScanStatusDisplay, ChoiceOnIsOnlyAWarningForAnUnrefundedTicketWithAnActiveBarcode) {
    auto settings = std::make_shared<ScanTestSettings>();
    // The manager shares this object and is expected to read the setting at call time, as the
    // switch further down must change the verdict without a new manager.
    settings->accessRightChoice = true;
    ScanTicketManager manager({}, settings, std::make_shared<VirtualTime>());
    Ticket ticket;
    ticket.status = TicketStatus::noValidRules;
    EXPECT_EQ(manager.getResultDisplay(ticket), ResultDisplayStatus::warning);
    // From here one condition is spoiled at a time: first the refund, then the barcode, then the
    // setting. Each is put right before the next, so a single cause explains each refusal.
    ticket.isInsuranceRefund = true;
    EXPECT_EQ(manager.getResultDisplay(ticket), ResultDisplayStatus::notValid);
    ticket.isInsuranceRefund = false;
    ticket.barcodeRead = barcodeOfStatus(1);
    EXPECT_EQ(manager.getResultDisplay(ticket), ResultDisplayStatus::notValid);
    settings->accessRightChoice = false;
    // Removes the cancelled barcode, so the setting is the sole reason left. A ticket without a
    // barcode does not count as cancelled, as the first check showed.
    ticket.barcodeRead = nullptr;
    EXPECT_EQ(manager.getResultDisplay(ticket), ResultDisplayStatus::notValid);
}

TEST(ScanPassCount, CountsUncancelledEntriesPerRuleNeverBelowZero) {
    // The first rule is named both by its full id and by the short form "1". The two entries with
    // the full id already use up its 2 passages, so one more would give -1 without the floor at 0.
    Ticket ticket = ticketWith({windowRule("/api/zone_rules/1", 0, 1, 2), windowRule("R2", 0, 1, 0)},
                               {decisionStamp("1", -1), decisionStamp("/api/zone_rules/1", -2),
                                decisionStamp("/api/zone_rules/1", -3), decisionStamp("R2", -4),
                                decisionStamp("/api/zone_rules/1", -5, BarcodeAuditType::surveyAnswer)});
    auto cancelled = decisionStamp("/api/zone_rules/1", -6);
    // A link to another stamp marks this entry as cancelled, although its type is still that of an
    // entry.
    cancelled->cancelBarcodeAudit = "/api/barcode_audits/9";
    ticket.barcodeAudits->push_back(cancelled);
    auto withoutRule = decisionStamp("R2", -7);
    // A stamp may come without a rule, so the pointer has to be checked before its id is compared.
    withoutRule->zoneRule = nullptr;
    ticket.barcodeAudits->push_back(withoutRule);

    ScanTicketManager::calculatePassCount(ticket);
    EXPECT_EQ((*ticket.zoneRules)[0]->passRemaining, 0); // three entries on two passages: stops at 0
    EXPECT_EQ((*ticket.zoneRules)[1]->passRemaining, 0); // unlimited adds nothing
    // Sums the passages allowed by the rules, 2 + 0, and does not count the stamps, of which there
    // are seven.
    EXPECT_EQ(ticket.passCount, 2);
    EXPECT_EQ(ticket.passRemaining, 0);
}

} // namespace
} // namespace quorvel::test
