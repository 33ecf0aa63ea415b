/*
 * Checks which lines stand at the top of the result panel, in what order and with what texts. Each
 * test sets up a ticket and the settings, then runs the decision and the line building in one go
 * through `build`, at the fixture's fixed time. Most comparisons flatten the lines into short
 * strings. The last survey title is the one piece of state carried from one build to the next, and
 * one test depends on that.
 */
#include "core/domain/enum/barcode_audit_type.h"
#include "ui/scan/ticket_top_details_rules.h"

#include "ticket_rules_fixture.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

class TicketTopDetailsRulesTest : public TicketRulesTest {
protected:
    // Decides first, then turns the decision into lines. `lastSurveyTitle` is handed over and
    // written to, so the order of builds within a test matters.
    std::vector<TopDetailLine> build(const Ticket* ticket, bool proofNeeded = false,
                                     const SurveyOption* option = nullptr) {
        return topDetailLines(decideTopDetails(ticket, option, proofNeeded, settings, now, lastSurveyTitle));
    }

    // A divider becomes "--" and any other line "title|subtitle". An absent subtitle therefore
    // leaves a trailing bar, and an absent title a leading one.
    static QStringList topDetailsTitles(const std::vector<TopDetailLine>& lines) {
        QStringList titles;
        for (const auto& line : lines) {
            titles.append(line.isDivider ? QStringLiteral("--")
                                         : line.title + QLatin1Char('|') + line.subtitle);
        }
        return titles;
    }

    // Starts with its default values, and a test changes just the settings it is about.
    TopDetailsSettings settings;
    std::string lastSurveyTitle;
};

// The show and the fully filled seat are there to prove that the switches suppress them, not a
// lack of data.
TEST_F(TicketTopDetailsRulesTest, EverythingSwitchedOffLeavesNoLine) {
    Ticket ticket;
    ticket.show = std::make_shared<Show>();
    ticket.seats = SeatList{ticketRulesSeat("1", "B", "R", "9", ticketRulesPrice("Adult", 2500, "EUR"))};
    settings = {false, false, false, 0};
    EXPECT_TRUE(build(&ticket).empty());
}

// The first seat gives just "Block B ", because a door of "None" is skipped like an absent one.
// The second has nothing to show and adds no line. The third has an empty row, which is skipped
// too, so its price stands alone: 2500 cents become 25.0.
TEST_F(TicketTopDetailsRulesTest, ProofShowSeatsAndSkippedNone) {
    Ticket ticket;
    ticket.isPriceProofRequired = true;
    ticket.show = std::make_shared<Show>();
    ticket.show->name = "Night";
    ticket.show->startAt = DateTime::parse("2026-03-10T20:30:00");
    ticket.seats = SeatList{ticketRulesSeat("None", "B", std::nullopt, std::nullopt),
                            ticketRulesSeat(std::nullopt, std::nullopt, std::nullopt, std::nullopt),
                            ticketRulesSeat(std::nullopt, std::nullopt, "", std::nullopt,
                                            ticketRulesPrice("Adult", 2500, "EUR"))};
    const auto lines = build(&ticket, true);
    EXPECT_EQ(topDetailsTitles(lines), (QStringList{"Check price proof|", "--", "Night|03/10/2026 – 20:30",
                                                    "|Block B ", "Adult - 25.0 EUR|"}));
    // The proof line may carry markup because the ticket's own description, tags included,
    // replaces the default text.
    EXPECT_TRUE(lines[0].allowsMarkup);
    ticket.priceProofDescriptions = "<b>Student</b>";
    EXPECT_EQ(build(&ticket, true)[0].title, QStringLiteral("<b>Student</b>"));
    settings.seatDetails = false;
    settings.priceDetails = false;
    // The proof line is gone although the ticket still requires a proof: the caller's
    // `proofNeeded` decides, and it defaults to false here.
    EXPECT_EQ(build(&ticket).size(), 1u) << "only the show line is left";
}

// The ticket ends one day from now. With an alert of 2 days the dates card is bold and stands at
// index 2, right after the proof line and its divider and ahead of the show. With an alert of 0
// days it goes back to the end in normal weight.
TEST_F(TicketTopDetailsRulesTest, DatesCardMovesFirstAndBoldNearTheEnd) {
    Ticket ticket;
    ticket.isPriceProofRequired = true;
    ticket.show = std::make_shared<Show>();
    ticket.show->name = "Season";
    ticket.validityStartAt = DateTime::parse("2026-01-01T00:00:00");
    ticket.validityEndAt = now.add(std::chrono::days(1));
    settings.expiryAlertDays = 2;
    auto lines = build(&ticket, true);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].title, QStringLiteral("Validation date : 01/01/26"));
    EXPECT_EQ(lines[2].subtitle, QStringLiteral("Expiration date : 03/11/26"));
    EXPECT_TRUE(lines[2].isBold);
    EXPECT_EQ(lines[2].iconAsset, QStringLiteral("assets/icones/agenda.svg"));
    settings.expiryAlertDays = 0;
    lines = build(&ticket, true);
    EXPECT_EQ(lines.back().title, QStringLiteral("Validation date : 01/01/26"));
    EXPECT_FALSE(lines.back().isBold);
}

// No start date is set, so the subscription counts as starting now, 10 March. A period of 30 days
// then gives 9 April, ahead of the ticket's own end on 10 April, which is used once the period is
// removed. An end already past shows the expiration alone.
TEST_F(TicketTopDetailsRulesTest, DatesCardOfEndedAndNeverActivatedSubscriptions) {
    Ticket ticket;
    ticket.show = std::make_shared<Show>();
    ticket.show->validityPeriodDay = 30;
    // Hides the show line but not the dates card, which still reads the period from the show.
    settings.showDetails = false;
    ticket.validityEndAt = now.add(std::chrono::days(31));
    EXPECT_EQ(topDetailsTitles(build(&ticket)),
              QStringList{"Validation date : 03/10/26|Expiration date : 04/09/26"});
    ticket.show->validityPeriodDay.reset();
    EXPECT_EQ(topDetailsTitles(build(&ticket)),
              QStringList{"Validation date : 03/10/26|Expiration date : 04/10/26"});
    ticket.validityEndAt = now.subtract(std::chrono::days(1));
    EXPECT_EQ(topDetailsTitles(build(&ticket)), QStringList{"|Expiration date : 03/09/26"});
}

TEST_F(TicketTopDetailsRulesTest, NamesComeFromTheHolderThenTheOwner) {
    Ticket ticket;
    EXPECT_EQ(topDetailsNames(&ticket).firstName, QString());
    ticket.owner = std::make_shared<Owner>();
    ticket.owner->firstname = "Olga";
    ticket.holder = std::make_shared<Holder>();
    // Both names empty make the holder count as absent, so the owner is used. One filled name is
    // enough to keep the holder, as the next part shows, and the other name then becomes a "No
    // Data" text.
    ticket.holder->firstname = "";
    ticket.holder->lastname = "";
    EXPECT_EQ(topDetailsNames(&ticket).firstName, QStringLiteral("Olga"));
    EXPECT_EQ(topDetailsNames(&ticket).lastName, QStringLiteral("No Data(Owner)"));
    ticket.holder->firstname = "Hana";
    ticket.holder->lastname.reset();
    ticket.subNumber = "S-42";
    ticket.subImage = "https://photos.example/42.jpg";
    // The line with name, subscription number and photo does not depend on this switch.
    settings.showDetails = false;
    const auto lines = build(&ticket);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].title, QStringLiteral("Hana No Data(Holder)"));
    EXPECT_EQ(lines[0].subtitle, QStringLiteral("Subscription number : S-42"));
    EXPECT_EQ(lines[0].imageUrl, QStringLiteral("https://photos.example/42.jpg"));
}

TEST_F(TicketTopDetailsRulesTest, SurveyLinesAndThePreviousAnswerKeepTheLastSurveyTitle) {
    SurveyOption option;
    option.surveyName = "Origin";
    option.value = "Paris";
    // The answer just given is shown even without a ticket.
    EXPECT_EQ(topDetailsTitles(build(nullptr, false, &option)), QStringList{"Origin|Response: Paris"});

    auto price = ticketRulesPrice("Adult", std::nullopt, std::nullopt);
    price->survey = std::make_shared<Survey>();
    // This title is not shown in the lines of this build. It is kept in `lastSurveyTitle`, while
    // the answer line uses the option's own `surveyName`.
    price->survey->title = "Origin survey";
    Ticket seated;
    seated.seats = SeatList{ticketRulesSeat(std::nullopt, std::nullopt, std::nullopt, std::nullopt, price)};
    EXPECT_EQ(topDetailsTitles(build(&seated, false, &option)),
              (QStringList{"Adult|", "Origin|Response: Paris"}));
    EXPECT_EQ(lastSurveyTitle, "Origin survey");

    // The next ticket has no seat line: its previous answer is named by the survey left before.
    Ticket answered;
    auto answer = ticketRulesStamp(BarcodeAuditType::surveyAnswer, now);
    answer->surveyOption = std::make_shared<SurveyOption>();
    answer->surveyOption->value = "Lyon";
    auto older = ticketRulesStamp(BarcodeAuditType::surveyAnswer, now);
    older->surveyOption = std::make_shared<SurveyOption>();
    older->surveyOption->value = "Nice";
    // The marked audit is passed over. The two answers carry the same time, so their place in the
    // list decides, and the first one, Lyon, is shown.
    answered.barcodeAudits = BarcodeAuditList{ticketRulesStamp(BarcodeAuditType::marked, now), answer, older};
    const auto lines = build(&answered);
    EXPECT_EQ(topDetailsTitles(lines), QStringList{"Sondage: Origin survey|Previous response: Lyon"});
    EXPECT_EQ(lines[0].icon, ResultIcon::questionMark);
}

// At a height of 300, four lines still fit and the fifth is one too many.
TEST_F(TicketTopDetailsRulesTest, BottomBorderOnlyWhenTheLinesDoNotFit) {
    EXPECT_FALSE(topDetailsOverflow(300, 4));
    EXPECT_TRUE(topDetailsOverflow(300, 5));
}

} // namespace
} // namespace quorvel::test
