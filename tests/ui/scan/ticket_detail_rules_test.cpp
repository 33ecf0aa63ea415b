/*
 * Checks the rules behind the ticket detail screen: stamp labels and history, the cards for
 * choosing a rule or a stamp, when a mark-down is offered, and the price, place, person and
 * barcode texts. Tests build tickets, stamps and rules in memory, partly through fixture helpers,
 * and compare exact strings, icons and colours. Stamp texts depend on the stamp's type, time,
 * author and the device passed in as one's own, so the tables vary these one by one. Tests with
 * UTC times set a time zone first, because the expected texts are in local time.
 */
#include "core/domain/enum/barcode_audit_type.h"
#include "ui/scan/ticket_detail_rules.h"

#include "tests/support/virtual_time.h"
#include "ticket_rules_fixture.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using T = BarcodeAuditType;
namespace rc = result_colors;

class TicketDetailRulesTest : public TicketRulesTest {};

TEST_F(TicketDetailRulesTest, StampLabelTable) {
    // Icon and text colours are separate because a forced or checked mark has an orange icon
    // beside green text. Numbers without a label of their own, such as 5, 41 and -1, fall back to
    // "Type N" with a grey question mark, so an unexpected type still gets a row.
    const struct {
        std::int64_t type;
        const char* text;
        ResultIcon icon;
        QRgb iconColor;
        QRgb textColor;
    } cases[] = {
        {T::unknown, "Unknown", ResultIcon::crossedCircle, rc::kRed, rc::kRed},
        {T::marked, "Marked", ResultIcon::checkCircle, rc::kGreen, rc::kGreen},
        {T::markedWithForce, "Marked with force", ResultIcon::warningTriangle, rc::kOrange, rc::kGreen},
        {T::markedWithCheck, "Marked with check", ResultIcon::warningTriangle, rc::kOrange, rc::kGreen},
        {T::markedDown, "Marked down", ResultIcon::restore, rc::kOrange, rc::kOrange},
        {T::markedManual, "Marked manually", ResultIcon::checkCircle, rc::kGreen, rc::kGreen},
        {T::noRules, "Not accepted (No rules)", ResultIcon::crossedCircle, rc::kRed, rc::kRed},
        {T::minInterval, "Not accepted (Min interval not respected)", ResultIcon::crossedCircle, rc::kRed,
         rc::kRed},
        {T::expired, "Not accepted (Expired)", ResultIcon::crossedCircle, rc::kRed, rc::kRed},
        {T::unknownOffline, "Unknown (offline)", ResultIcon::wifiOff, rc::kOrange, rc::kOrange},
        {T::offlineAccepted, "Entry validated (offline)", ResultIcon::checkCircle, rc::kGreen, rc::kGreen},
        {T::checkExternal, "Check external", ResultIcon::questionMark, rc::kOrange, rc::kOrange},
        {5, "Type 5", ResultIcon::questionMark, rc::kGrey, rc::kGrey},
        {41, "Type 41", ResultIcon::questionMark, rc::kGrey, rc::kGrey},
        {-1, "Type -1", ResultIcon::questionMark, rc::kGrey, rc::kGrey},
    };
    for (const auto& c : cases) {
        const auto label = stampLabel(c.type);
        // The label is optional, so the test must stop here before the lines below dereference it.
        ASSERT_TRUE(label) << c.type;
        EXPECT_EQ(label->text, QString::fromUtf8(c.text));
        EXPECT_EQ(label->icon, c.icon) << c.type;
        EXPECT_EQ(label->iconColor, c.iconColor) << c.type;
        EXPECT_EQ(label->textColor, c.textColor) << c.type;
    }
    // A survey answer yields no label at all, unlike an unlisted number, which still gets the grey
    // fallback.
    EXPECT_FALSE(stampLabel(T::surveyAnswer));
}

TEST_F(TicketDetailRulesTest, HistoryListsMarkDownThenEntryAndSkipsSurveyAnswers) {
    Ticket ticket;
    // The helper needs a type, so it is removed afterwards to get a stamp that has none.
    auto untyped = ticketRulesStamp(T::marked, now);
    untyped->type.reset();
    ticket.barcodeAudits =
        BarcodeAuditList{ticketRulesStamp(T::markedDown, now), ticketRulesStamp(T::surveyAnswer, now),
                         untyped, ticketRulesStamp(T::marked, now)};
    // Of the four stamps, the survey answer and the untyped one drop out. The other two keep their
    // order in the list, the mark-down before the entry.
    const auto rows = historyStamps(ticket);
    // The size is asserted first because the next lines index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(stampHistoryText(*rows[0], nullptr).startsWith("Marked down\n"));
    EXPECT_TRUE(stampHistoryText(*rows[1], nullptr).startsWith("Marked\n"));
}

TEST_F(TicketDetailRulesTest, HistoryRowText) {
    // Rows passed this device as the last argument compare their own device with it, so it is
    // built once and shared with the "thisDevice" stamp.
    const auto mine = ticketRulesDevice("dev-1", "desktop", "SN1");
    const auto at = DateTime::parse("2026-03-10T00:05:09");
    // The author line takes the first match: this device, then the agent, then the stamp's device.
    // Hence "thisDevice" reads "by my device" although Ann is set. An empty device type also drops
    // the " - " before the serial. Hours run from 1 to 24, so 00:05:09 is written 24:05:09 with
    // the date unchanged. A missing author or time removes its whole line rather than leaving a
    // blank one.
    const struct {
        const char* name;
        BarcodeAuditPtr audit;
        const char* text;
    } cases[] = {
        {"thisDevice", ticketRulesStamp(T::marked, at, "Ann", mine),
         "Marked\non 03/10/26 at 24:05:09\nby my device"},
        {"otherDeviceAgent", ticketRulesStamp(T::marked, at, "Ann", ticketRulesDevice("x", "T", "S")),
         "Marked\non 03/10/26 at 24:05:09\nby Ann"},
        {"typeAndSerial", ticketRulesStamp(T::marked, at, std::nullopt, ticketRulesDevice("x", "T", "S")),
         "Marked\non 03/10/26 at 24:05:09\nby T - S"},
        {"emptyTypeAndSerial", ticketRulesStamp(T::marked, at, std::nullopt, ticketRulesDevice("x", "", "S")),
         "Marked\non 03/10/26 at 24:05:09\nby S"},
        {"noAuthor", ticketRulesStamp(5, at), "Type 5\non 03/10/26 at 24:05:09"},
        {"noTimeFromServer", ticketRulesStamp(T::checkExternal), "Check external"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stampHistoryText(*c.audit, mine.get()), QString::fromUtf8(c.text)) << c.name;
    }
}

// The extra lines follow the author in a fixed order: additional info, survey, response. The
// option's survey name is empty here, so the title "Origin" of the linked survey is used instead.
TEST_F(TicketDetailRulesTest, HistoryRowAddsExternalTextAndSurveyAnswer) {
    auto audit = ticketRulesStamp(T::marked, DateTime::parse("2026-03-10T10:00:00"), "Ann");
    audit->additionalInfo = "VIP";
    audit->surveyOption = std::make_shared<SurveyOption>();
    audit->surveyOption->surveyName = "";
    audit->surveyOption->survey = std::make_shared<Survey>();
    audit->surveyOption->survey->title = "Origin";
    audit->surveyOption->value = "Paris";
    EXPECT_EQ(
        stampHistoryText(*audit, nullptr),
        QStringLiteral("Marked\non 03/10/26 at 10:00:00\nby Ann\nVIP\nSondage: Origin\nResponse: Paris"));
}

// A bound left out keeps its date unset, which lets the tests build rules with no dates or with a
// single end.
ZoneRulePtr ticketRulesZoneRule(std::string type, std::int64_t remaining, std::int64_t allowed,
                                std::optional<std::string> from = std::nullopt,
                                std::optional<std::string> to = std::nullopt) {
    auto rule = std::make_shared<ZoneRule>();
    rule->type = std::move(type);
    rule->passRemaining = remaining;
    rule->allowedPassages = allowed;
    if (from) {
        rule->startDate = DateTime::parse(*from);
    }
    if (to) {
        rule->endDate = DateTime::parse(*to);
    }
    return rule;
}

// The cards a forced entry is chosen from: the window in local time, what is left, grey once nothing is.
TEST_F(TicketDetailRulesTest, RuleChoiceCardTexts) {
    // Must come before any text is made, as the expected times are Paris times. In January Paris
    // is one hour ahead of UTC, so 09:00Z reads 10:00 and 23:15Z reads 00:15 on the next day.
    ScopedTimeZone paris("Europe/Paris");
    const VirtualTime clock;
    Ticket ticket;
    ticket.show = std::make_shared<Show>();
    ticket.show->startAt = DateTime::parse("2026-01-05T20:00:00Z");
    ticket.show->endAt = DateTime::parse("2026-01-05T22:00:00Z");
    auto delta = ticketRulesZoneRule("DELTA", 1, 3);
    // This rule has no dates of its own; its window stretches the show's. The start is 20:00Z
    // minus one hour, 19:00Z or 20:00 in Paris; the end is 22:00Z plus 30 minutes, 22:30Z or 23:30
    // in Paris.
    delta->deltaStartAt = "PT1H";
    delta->deltaEndAt = "PT30M";
    // The plural starts at 2, so 1, 0 and -1 all read "remaining pass". A negative count is shown
    // as it is, not raised to 0, and gets the same spent background as 0.
    const struct {
        const char* name;
        ZoneRulePtr rule;
        const char* title;
        const char* subtitle;
        QRgb background;
    } cases[] = {
        {"twoOfFiveLeft", ticketRulesZoneRule("WINDOW", 2, 5, "2026-01-07T09:00:00Z", "2026-01-07T23:15:00Z"),
         "From 01/07/2026 – 10:00\nto 01/08/2026 – 00:15", "2 remaining passes / 5", kChoiceCardWhite},
        {"aroundTheShow", delta, "From 01/05/2026 – 20:00\nto 01/05/2026 – 23:30", "1 remaining pass / 3",
         kChoiceCardWhite},
        {"noneLeft", ticketRulesZoneRule("WINDOW", 0, 2, "2026-01-07T09:00:00Z", "2026-01-07T10:00:00Z"),
         "From 01/07/2026 – 10:00\nto 01/07/2026 – 11:00", "0 remaining pass / 2", kChoiceCardSpent},
        {"overused", ticketRulesZoneRule("WINDOW", -1, 2, "2026-01-07T09:00:00Z", "2026-01-07T10:00:00Z"),
         "From 01/07/2026 – 10:00\nto 01/07/2026 – 11:00", "-1 remaining pass / 2", kChoiceCardSpent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zoneRuleChoiceTitle(*c.rule, ticket, clock), QString::fromUtf8(c.title));
        EXPECT_EQ(zoneRuleChoiceSubtitle(*c.rule), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(zoneRuleChoiceBackground(*c.rule), c.background);
    }
}

// The cards a mark-down is chosen from: kind, local day and time on a 1-24 clock, author; the window of the
// stamp's rule only when the rule has dates of its own.
TEST_F(TicketDetailRulesTest, StampChoiceCardTexts) {
    // Set before the expected texts are produced, since the UTC instant below falls on a different
    // day in Paris.
    ScopedTimeZone paris("Europe/Paris");
    const auto mine = ticketRulesDevice("dev-1", "desktop", "SN1");
    // 00:15 in Paris.
    const auto at = DateTime::parse("2026-01-06T23:15:00Z");
    // The helper takes a plain number as type, so 0 is passed as a filler and then overwritten.
    // This way a case can also have no type at all.
    const auto stamp = [&](std::optional<std::int64_t> type, std::optional<std::string> agent,
                           DevicePtr device) {
        auto audit = ticketRulesStamp(0, at, std::move(agent), std::move(device));
        audit->type = type;
        return audit;
    };
    const struct {
        const char* name;
        BarcodeAuditPtr audit;
        const char* title;
    } cases[] = {
        {"thisDevice", stamp(T::marked, "Ann", mine), "Marked on 01/07/26 at 24:15\nby my device"},
        {"sameIdWithoutSerial",
         stamp(T::marked, std::nullopt, ticketRulesDevice("dev-1", "desktop", std::nullopt)),
         "Marked on 01/07/26 at 24:15\nby desktop"},
        {"agent", stamp(T::markedWithForce, "Ann", ticketRulesDevice("x", "T", "S")),
         "Marked with force on 01/07/26 at 24:15\nby Ann"},
        {"typeAndSerial", stamp(T::markedWithCheck, std::nullopt, ticketRulesDevice("x", "T", "S")),
         "Marked with check on 01/07/26 at 24:15\nby T - S"},
        {"serialOnly", stamp(T::markedManual, std::nullopt, ticketRulesDevice("x", "", "S")),
         "Marked manually on 01/07/26 at 24:15\nby S"},
        {"deviceWithoutType", stamp(T::marked, std::nullopt, ticketRulesDevice("x", std::nullopt, "S")),
         "Marked on 01/07/26 at 24:15"},
        {"noDevice", stamp(T::marked, std::nullopt, nullptr), "Marked on 01/07/26 at 24:15"},
        {"otherType", stamp(T::markedDown, "Ann", nullptr), "???  on 01/07/26 at 24:15\nby Ann"},
        {"noType", stamp(std::nullopt, "Ann", nullptr), " on 01/07/26 at 24:15\nby Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stampChoiceTitle(*c.audit, mine.get()), QString::fromUtf8(c.title));
    }

    // A stamp without a rule gives an empty subtitle; the steps below attach different rules to
    // this same stamp.
    auto audit = stamp(T::marked, std::nullopt, nullptr);
    EXPECT_EQ(stampChoiceSubtitle(*audit), QString());
    // With both dates set, the subtitle stacks the heading, the local window and the remaining
    // passes. The end 23:15Z moves to 00:15 on 01/07.
    audit->zoneRule = ticketRulesZoneRule("WINDOW", 2, 5, "2026-01-06T09:00:00Z", "2026-01-06T23:15:00Z");
    EXPECT_EQ(stampChoiceSubtitle(*audit), QStringLiteral("Validity period\nFrom 01/06/2026 – 10:00\n"
                                                          "to 01/07/2026 – 00:15\n2 remaining passes / 5"));
    // A rule around the show has no dates of its own, nor one with a single end.
    audit->zoneRule = ticketRulesZoneRule("DELTA", 2, 5);
    EXPECT_EQ(stampChoiceSubtitle(*audit), QString());
    audit->zoneRule = ticketRulesZoneRule("WINDOW", 2, 5, "2026-01-06T09:00:00Z");
    EXPECT_EQ(stampChoiceSubtitle(*audit), QString());
}

TEST_F(TicketDetailRulesTest, HistoryTitleAndMarkDownButton) {
    Ticket ticket;
    // The title counts used passes, which is total minus remaining: 3 - 2 = 1, hence "1/3".
    ticket.passCount = 3;
    ticket.passRemaining = 2;
    EXPECT_EQ(stampHistoryTitle(ticket), QStringLiteral("Pass (1/3)"));
    ticket.passCount = 2;
    ticket.passRemaining = 1;
    // The button needs its flag and at least one used pass. With 2 in total and 1 remaining there
    // is one to take back; once remaining is 2 again, nothing has been used and it disappears.
    EXPECT_TRUE(isMarkDownDisplayed(true, ticket));
    EXPECT_FALSE(isMarkDownDisplayed(false, ticket));
    ticket.passRemaining = 2;
    EXPECT_FALSE(isMarkDownDisplayed(true, ticket));
    // A server ticket without counters reads 0 and offers nothing.
    Ticket bare;
    EXPECT_EQ(stampHistoryTitle(bare), QStringLiteral("Pass (0/0)"));
    EXPECT_FALSE(isMarkDownDisplayed(true, bare));
}

// Starting from the one allowed combination, the next calls each change a single input: the
// markable stamp, the waiting survey, the role, and finally the user itself, where a null pointer
// must be accepted and refused permission.
TEST_F(TicketDetailRulesTest, MarkDownNeedsARoleAMarkableStampAndNoWaitingSurvey) {
    User admin;
    admin.roles = std::vector<std::string>{"ROLE_ADMIN"};
    User basic;
    basic.roles = std::vector<std::string>{"ROLE_SCAN_BASIC"};
    EXPECT_TRUE(isPossibleToMarkDownTicket(&admin, true, false));
    EXPECT_FALSE(isPossibleToMarkDownTicket(&admin, false, false));
    EXPECT_FALSE(isPossibleToMarkDownTicket(&admin, true, true));
    EXPECT_FALSE(isPossibleToMarkDownTicket(&basic, true, false));
    EXPECT_FALSE(isPossibleToMarkDownTicket(nullptr, true, false));
}

TEST_F(TicketDetailRulesTest, AmountsInShortestExactForm) {
    // Cents are divided by 100 and trailing zeros dropped, but one decimal always stays: 2500
    // gives "25.0" and 1250 gives "12.5". The 5 case checks that the zero after the point survives
    // as "0.05", and -150 that the sign is kept.
    const struct {
        std::int64_t cents;
        const char* text;
    } cases[] = {{2500, "25.0"}, {1999, "19.99"}, {50, "0.5"},   {1250, "12.5"},
                 {5, "0.05"},    {0, "0.0"},      {-150, "-1.5"}};
    for (const auto& c : cases) {
        EXPECT_EQ(centsAmountText(c.cents), QString::fromUtf8(c.text)) << c.cents;
    }
}

TEST_F(TicketDetailRulesTest, PriceAndPlaceTexts) {
    Ticket ticket;
    // The second seat has no data at all, to show how a blank seat affects the two texts. The
    // empty last value of the first seat must not produce a "Place" part.
    ticket.seats = SeatList{ticketRulesSeat("None", "B", std::nullopt, "", ticketRulesPrice("P", 1250, "C")),
                            ticketRulesSeat(std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
    // Prices keep a line for a seat without one, so the text ends in a line break. The place text
    // below skips the blank seat and has none.
    EXPECT_EQ(detailPriceText(ticket), QStringLiteral("P - 12.5 C\n"));
    // "None" is shown unchanged here; an empty value is not.
    EXPECT_EQ(detailPlaceText(ticket), QStringLiteral("Door None Block B "));
    // This price has no amount, so its currency is left out too and the line is just "Q". The
    // blank seat between the two now shows up as an empty line in the prices but not in the
    // places.
    ticket.seats->push_back(
        ticketRulesSeat("3", std::nullopt, "R", "12", ticketRulesPrice("Q", std::nullopt, "C")));
    EXPECT_EQ(detailPriceText(ticket), QStringLiteral("P - 12.5 C\n\nQ"));
    EXPECT_EQ(detailPlaceText(ticket), QStringLiteral("Door None Block B \nDoor 3 Row R Place 12 "));
}

TEST_F(TicketDetailRulesTest, PersonProofEventAndPublisherTexts) {
    Ticket ticket;
    EXPECT_EQ(detailHolderText(ticket), QString());
    EXPECT_EQ(detailOwnerText(ticket), QString());
    ticket.holder = std::make_shared<Holder>();
    // An empty first name with no last name counts as no holder text. Once a last name is set, the
    // joining space stays in front of it, giving " Doe".
    ticket.holder->firstname = "";
    EXPECT_EQ(detailHolderText(ticket), QString());
    ticket.holder->lastname = "Doe";
    EXPECT_EQ(detailHolderText(ticket), QStringLiteral(" Doe"));
    ticket.owner = std::make_shared<Owner>();
    // An owner without names gives the bare joining space, whereas a holder with nothing to show
    // gives an empty string.
    EXPECT_EQ(detailOwnerText(ticket), QStringLiteral(" "));

    EXPECT_EQ(detailProofText(ticket), QString());
    // The flag alone gives the general reminder. A description then replaces it and keeps its
    // markup, which the text function does not strip.
    ticket.isPriceProofRequired = true;
    EXPECT_EQ(detailProofText(ticket), QStringLiteral("Check price proof"));
    ticket.priceProofDescriptions = "<b>Student card</b>";
    EXPECT_EQ(detailProofText(ticket), QStringLiteral("<b>Student card</b>"));

    // The show has no name yet, so the event's name stands in for it; the start date goes on a
    // second line.
    ticket.show = std::make_shared<Show>();
    ticket.show->event = std::make_shared<Event>();
    ticket.show->event->name = "Festival";
    ticket.show->startAt = DateTime::parse("2026-03-10T20:30:00");
    EXPECT_EQ(detailEventText(ticket), QStringLiteral("Festival\n03/10/2026 – 20:30"));
    // The show's own name wins over the event's, which is still set. Removing the start removes
    // the second line together with its line break.
    ticket.show->name = "Night";
    ticket.show->startAt.reset();
    EXPECT_EQ(detailEventText(ticket), QStringLiteral("Night"));

    EXPECT_EQ(detailPublisherText(ticket), QString());
    ticket.partner = std::make_shared<Partner>();
    ticket.partner->name = "Box office";
    EXPECT_EQ(detailPublisherText(ticket), QStringLiteral("Box office"));
}

// Dates in these rows put the day first, so 1 March reads 01/03/2026, unlike the month-first dates
// of the event and rule texts.
TEST_F(TicketDetailRulesTest, BarcodeRowsDateACanceledBarcodeByItsUpdate) {
    Ticket ticket;
    auto active = std::make_shared<Barcode>();
    active->value = "A1";
    active->status = 0;
    active->createdAt = DateTime::parse("2026-03-01T09:15:00");
    auto canceled = std::make_shared<Barcode>();
    canceled->value = "C2";
    canceled->status = 1;
    // The two dates differ so that the row reveals which one was used: the canceled barcode shows
    // its update of 2 March, not its creation.
    canceled->createdAt = DateTime::parse("2026-03-01T09:15:00");
    canceled->updatedAt = DateTime::parse("2026-03-02T18:40:00");
    // A barcode without a value gets no row, while one with a value but no date stays and shows
    // empty brackets.
    auto valueless = std::make_shared<Barcode>();
    auto undated = std::make_shared<Barcode>();
    undated->value = "U3";
    ticket.barcodes = BarcodeList{active, canceled, valueless, undated};
    const auto rows = detailBarcodeRows(ticket);
    // Four barcodes go in and three rows come out, so the undated one is at index 2. The size is
    // asserted before indexing.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, QStringLiteral("A1 (01/03/2026 09:15)"));
    EXPECT_FALSE(rows[0].canceled);
    EXPECT_EQ(rows[1].text, QStringLiteral("C2 (02/03/2026 18:40)"));
    EXPECT_TRUE(rows[1].canceled);
    EXPECT_EQ(rows[2].text, QStringLiteral("U3 ()"));
}

} // namespace
} // namespace quorvel::test
