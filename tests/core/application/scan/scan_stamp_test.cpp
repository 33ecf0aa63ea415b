/*
 * Checks how a scan result becomes stamps and how those stamps then change the ticket in memory.
 * In the mark-down and display tests a context is filled first, ScanStamp::batch turns it and an
 * audit type into stamps, and ScanStamp::applyToTicket replays that batch on the ticket, its rules
 * and the cancelled entry. Batch must run before apply, and the cancelled entry gets its link in
 * apply. The other tests cover single stamps, the placeholder for an unknown barcode, the bounded
 * manual counter and the check for offline validation.
 */
#include "core/application/scan/scan_stamp.h"
#include "core/domain/enum/ticket_status.h"
#include "core/domain/model/zone_rule.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Fixed so that stamp ids can be predicted: build is expected to use the milliseconds of
// context.now as the id.
const DateTime stampNow = DateTime::fromMillis(1'767'225'600'123);

// Takes both counts separately, so a case can start from a partly used rule, such as 0 left of 2,
// without counting stamps first.
ZoneRulePtr stampRule(const std::string& id, std::int64_t allowed, std::int64_t remaining) {
    auto rule = std::make_shared<ZoneRule>();
    rule->id = id;
    rule->allowedPassages = allowed;
    rule->passRemaining = remaining;
    return rule;
}

// The context keeps a raw pointer, so the ticket must outlive it, and later changes to the ticket
// are visible through it. An index of -1 means that no rule was chosen.
ScanStampContext contextFor(const Ticket* ticket, std::int64_t idx = -1) {
    ScanStampContext context;
    context.ticket = ticket;
    context.idxZoneRuleChosen = idx;
    context.device = std::make_shared<Device>(Device{"/api/devices/3", "GATE-PC", "windows-10"});
    context.barcode = "QV-1";
    context.gate = std::make_shared<Gate>();
    context.gate->id = "/api/gates/2";
    context.zone = std::make_shared<Zone>();
    context.zone->id = "/api/zones/5";
    context.now = stampNow;
    return context;
}

TEST(ScanStampBuild, ThePlaceholderStampHasNoTicketNoRuleAndTheDeviceSource) {
    const Ticket placeholder = ScanStamp::placeholderTicket("UNKNOWN-9");
    EXPECT_EQ(placeholder.status, TicketStatus::unknown);
    EXPECT_EQ(placeholder.barcodeRead->value, "UNKNOWN-9");
    EXPECT_EQ(placeholder.passRemaining, 0);
    for (const auto type : {BarcodeAuditType::unknownOffline, BarcodeAuditType::offlineAccepted}) {
        // The ticket pointer is set and the index is 0, yet the stamp must carry neither ticket
        // nor rule, for both types.
        auto context = contextFor(&placeholder, 0);
        context.agent = "";
        const BarcodeAudit stamp = ScanStamp::build(context, type);
        EXPECT_EQ(stamp.id, "1767225600123");
        EXPECT_FALSE(stamp.ticket);
        EXPECT_FALSE(stamp.zoneRule);
        EXPECT_FALSE(stamp.agent);
        EXPECT_EQ(stamp.source, ScanStamp::deviceSource);
        EXPECT_EQ(stamp.status, 0);
        EXPECT_EQ(stamp.type, type);
        // Comes from context.barcode, not from the placeholder, whose own barcode is UNKNOWN-9.
        EXPECT_EQ(stamp.barcode, "QV-1");
        EXPECT_EQ(stamp.gate->id, "/api/gates/2");
        EXPECT_EQ(stamp.device->id, "/api/devices/3");
        EXPECT_EQ(stamp.zone->id, "/api/zones/5");
        EXPECT_EQ(stamp.nbPostHttp, 0);
    }
}

TEST(ScanStampBuild, AnEntryCarriesTheChosenRuleTheTicketSourceAndTheSurveyAnswerButARefusalNoAnswer) {
    Ticket ticket;
    ticket.id = "/api/tickets/1";
    ticket.scanBarcodeAuditSource = 3;
    // The rules differ in id alone, so the id proves which one was taken: index 1 must give R1.
    ticket.zoneRules = ZoneRuleList{stampRule("R0", 2, 2), stampRule("R1", 2, 2)};
    auto context = contextFor(&ticket, 1);
    context.agent = "Gate_A";
    context.surveyOption = std::make_shared<SurveyOption>();
    context.surveyOption->id = "/api/survey_options/4";

    const BarcodeAudit entry = ScanStamp::build(context, BarcodeAuditType::markedManual);
    EXPECT_EQ(entry.ticket->id, "/api/tickets/1");
    EXPECT_EQ(entry.zoneRule->id, "R1");
    EXPECT_EQ(entry.source, 3);
    EXPECT_EQ(entry.agent, "Gate_A");
    // Compares shared pointers, so the stamp must hold the same option object, not an equal copy.
    EXPECT_EQ(entry.surveyOption, context.surveyOption);

    // The context still holds the survey option and just the type differs, so build itself has to
    // drop the answer.
    const BarcodeAudit refusal = ScanStamp::build(context, BarcodeAuditType::noValidRules);
    EXPECT_FALSE(refusal.surveyOption);
}

TEST(ScanStampMarkDown, TheBatchLinksBothStampsAndTheTicketGetsThePassageBackWithinBounds) {
    Ticket ticket;
    ticket.id = "/api/tickets/1";
    ticket.status = TicketStatus::markedDown;
    ticket.scanBarcodeAuditSource = 3;
    // The ticket totals below agree with these rules: 1 + 2 allowed gives passCount 3, and 1 + 0
    // left gives passRemaining 1.
    ticket.zoneRules = ZoneRuleList{stampRule("R0", 1, 1), stampRule("R1", 2, 0)};
    ticket.passCount = 3;
    ticket.passRemaining = 1;
    auto entry = std::make_shared<BarcodeAudit>();
    entry->id = "/api/barcode_audits/8";
    entry->type = BarcodeAuditType::marked;
    // Shares the rule object with the ticket. As the context index is -1, the mark-down has to
    // find R1 through this entry.
    entry->zoneRule = (*ticket.zoneRules)[1];
    ticket.barcodeAudits = BarcodeAuditList{entry};

    const auto context = contextFor(&ticket, -1);
    // The first stamp is the new mark-down, the second a copy of the entry with its ticket filled
    // in. Each carries the other's id in cancelBarcodeAudit.
    const auto batch = ScanStamp::batch(context, BarcodeAuditType::markedDown, entry);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].type, BarcodeAuditType::markedDown);
    EXPECT_EQ(batch[0].zoneRule->id, "R1");
    EXPECT_EQ(batch[0].cancelBarcodeAudit, "/api/barcode_audits/8");
    // A mark-down takes the device source even though the ticket's own source is 3.
    EXPECT_EQ(batch[0].source, ScanStamp::deviceSource);
    EXPECT_EQ(batch[1].id, "/api/barcode_audits/8");
    EXPECT_EQ(batch[1].cancelBarcodeAudit, batch[0].id);
    EXPECT_EQ(batch[1].ticket->id, "/api/tickets/1");
    EXPECT_FALSE(entry->cancelBarcodeAudit); // nothing changes on display before the write

    // Passed by reference: it goes in as -1 and must come back as 1, the position of the cancelled
    // entry's rule.
    std::int64_t idx = -1;
    EXPECT_EQ(ScanStamp::applyToTicket(ticket, batch, idx, entry), ResultDisplayStampStatus::valid);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ((*ticket.zoneRules)[1]->passRemaining, 1);
    EXPECT_EQ(ticket.passRemaining, 2);
    // Apply writes the link to the caller's own entry and puts the new stamp at the front, ahead
    // of the entry it cancels.
    EXPECT_EQ(entry->cancelBarcodeAudit, batch[0].id);
    EXPECT_EQ(ticket.barcodeAudits->front()->id, batch[0].id);

    // Given back up to the bounds, never beyond.
    (*ticket.zoneRules)[1]->passRemaining = 2;
    // Both counts now sit at their maximum, 2 of 2 for the rule and 3 of 3 for the ticket, so a
    // further mark-down has nothing to give back.
    ticket.passRemaining = 3;
    ScanStamp::applyToTicket(ticket, ScanStamp::batch(context, BarcodeAuditType::markedDown, entry), idx,
                             entry);
    EXPECT_EQ((*ticket.zoneRules)[1]->passRemaining, 2);
    EXPECT_EQ(ticket.passRemaining, 3);
}

TEST(ScanStampDisplay, AnEntryTakesOnePassageAndAcceptsTheWarningARefusalChangesNothing) {
    struct Case {
        std::int64_t type;
        std::int64_t statusBefore;
        std::int64_t statusAfter;
        std::int64_t remainingAfter;
        ResultDisplayStampStatus outcome;
    };
    // An entry clears the warning and takes a passage, 2 - 1 = 1. A survey answer clears the
    // warning too but leaves 2, while the refusal keeps both status and count.
    for (const Case c : {Case{BarcodeAuditType::marked, TicketStatus::minInterval, TicketStatus::valid, 1,
                              ResultDisplayStampStatus::valid},
                         Case{BarcodeAuditType::markedWithForce, TicketStatus::warningPassages,
                              TicketStatus::valid, 1, ResultDisplayStampStatus::valid},
                         Case{BarcodeAuditType::allPassed, TicketStatus::allPassed, TicketStatus::allPassed,
                              2, ResultDisplayStampStatus::notValid},
                         Case{BarcodeAuditType::surveyAnswer, TicketStatus::minInterval, TicketStatus::valid,
                              2, ResultDisplayStampStatus::valid}}) {
        Ticket ticket;
        ticket.id = "/api/tickets/1";
        ticket.status = c.statusBefore;
        ticket.zoneRules = ZoneRuleList{stampRule("R0", 2, 2)};
        ticket.passRemaining = 2;
        std::int64_t idx = 0;
        const auto batch = ScanStamp::batch(contextFor(&ticket, idx), c.type);
        EXPECT_EQ(ScanStamp::applyToTicket(ticket, batch, idx), c.outcome) << c.type;
        EXPECT_EQ(ticket.status, c.statusAfter) << c.type;
        // Only an entry takes a passage, as a reload from the database would count it.
        EXPECT_EQ(ticket.passRemaining, c.remainingAfter) << c.type;
        // A refusal is recorded as well. The ticket started without stamps, so apply has to cope
        // with a list that was not filled.
        EXPECT_EQ(ticket.barcodeAudits->size(), 1u);
    }
}

TEST(ScanStampCounter, EntriesCountUpMarkDownsDownWithinBoundsOthersLeaveIt) {
    using BAT = BarcodeAuditType;
    struct Case {
        std::int64_t before;
        std::int64_t type;
        std::int64_t after;
    };
    // The counter stops at both ends instead of going negative or growing further: 0 stays 0 on a
    // mark-down and 9'999'999 stays put on an entry. An accepted offline scan is not counted as an
    // entry, so 5 stays 5.
    for (const Case c :
         {Case{0, BAT::marked, 1}, Case{41, BAT::markedManual, 42}, Case{9'999'999, BAT::marked, 9'999'999},
          Case{5, BAT::markedDown, 4}, Case{0, BAT::markedDown, 0}, Case{5, BAT::offlineAccepted, 5},
          Case{5, BAT::surveyAnswer, 5}, Case{5, BAT::unknownOffline, 5}, Case{5, BAT::ticketCanceled, 5},
          Case{5, BAT::noValidRules, 5}}) {
        EXPECT_EQ(ScanStamp::countedManualCounter(c.before, c.type), c.after)
            << c.before << " type " << c.type;
    }
}

TEST(ScanStampOffline, OnlyThePlaceholderOfAnUnknownBarcodeIsValidatedAndOnlyOnce) {
    const Ticket placeholder = ScanStamp::placeholderTicket("X");
    Ticket known;
    known.status = TicketStatus::valid;
    // The flag makes validation a one-time step: the same placeholder passes with false and is
    // refused with true. Null must give false, so the pointer has to be checked before the status
    // is read.
    EXPECT_TRUE(ScanStamp::canValidateOfflineEntry(&placeholder, false));
    EXPECT_FALSE(ScanStamp::canValidateOfflineEntry(&placeholder, true));
    EXPECT_FALSE(ScanStamp::canValidateOfflineEntry(&known, false));
    EXPECT_FALSE(ScanStamp::canValidateOfflineEntry(nullptr, false));
}

} // namespace
} // namespace quorvel::test
