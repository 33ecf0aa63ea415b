/*
 * Checks the texts, statuses, colours and heights that free functions compute for ticket cards in
 * the search, choice and summary views. Most tests build a Ticket in memory, set a few optional
 * fields and compare what the functions return, so what a missing field turns into is covered as
 * well as the filled case. Several tests keep changing one ticket from step to step, and their
 * later expectations depend on the fields set earlier. Exact strings are compared, so a changed
 * space, dash or placeholder fails here.
 */
#include "core/domain/enum/ticket_status.h"
#include "ui/scan/ticket_card_rules.h"

#include "ticket_rules_fixture.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

class TicketCardRulesTest : public TicketRulesTest {};

// The cases below use status 0 for an active barcode and 1 for a canceled one. A barcode without a
// value stays distinct from one whose value is empty.
BarcodePtr ticketCardBarcode(std::optional<std::string> value, std::int64_t status) {
    auto barcode = std::make_shared<Barcode>();
    barcode->value = std::move(value);
    barcode->status = status;
    return barcode;
}

// With neither holder nor owner, the placeholder depends on the view: search names the missing
// field, choice leaves the mail out, and summary gives an empty first name.
TEST_F(TicketCardRulesTest, PersonTextsByView) {
    Ticket nobody;
    const auto search = ticketCardPerson(nobody, TicketCardView::search);
    EXPECT_EQ(search.firstName, QStringLiteral("No Data(Firstname)"));
    EXPECT_EQ(search.lastName, QStringLiteral("No Data(Lastname)"));
    EXPECT_EQ(search.mail, QStringLiteral("No Data(Mail)"));
    EXPECT_EQ(ticketCardPerson(nobody, TicketCardView::choice).mail, QString()) << "no mail line";
    EXPECT_EQ(ticketCardPerson(nobody, TicketCardView::summary).firstName, QString());

    // Both holder names are empty, so the person is taken from the owner, and the owner's missing
    // last name then reads "No Data(Owner)".
    Ticket owned;
    owned.holder = std::make_shared<Holder>();
    owned.holder->firstname = "";
    owned.holder->lastname = "";
    owned.owner = std::make_shared<Owner>();
    owned.owner->firstname = "Olga";
    owned.owner->email = "olga@example.org";
    const auto owner = ticketCardPerson(owned, TicketCardView::search);
    EXPECT_EQ(owner.firstName, QStringLiteral("Olga"));
    EXPECT_EQ(owner.lastName, QStringLiteral("No Data(Owner)"));
    EXPECT_EQ(owner.mail, QStringLiteral("olga@example.org"));
    EXPECT_EQ(ticketCardPerson(owned, TicketCardView::summary).mail, QString());

    // One filled holder name is enough to switch the whole person to the holder. The mail becomes
    // "No Data(Holder)" although the owner has one, so fields of the two are not mixed.
    owned.holder->lastname = "Hill";
    const auto holder = ticketCardPerson(owned, TicketCardView::choice);
    EXPECT_EQ(holder.lastName, QStringLiteral("Hill"));
    EXPECT_EQ(holder.mail, QStringLiteral("No Data(Holder)"));
}

TEST_F(TicketCardRulesTest, BarcodeTextsAndTheBarcodeHandedOn) {
    // The "(Canceled)" mark needs at least two barcodes: C1 alone reads "C1", but next to C2 it
    // reads "C1 (Canceled)". The barcode handed on is the first active one with a non-empty value,
    // so "firstActiveWins" skips the empty one and gives A3. Failing that it is the first
    // barcode's value, which may be an empty string; no value there means nothing is handed on.
    const struct {
        const char* name;
        std::optional<BarcodeList> barcodes;
        const char* cardText;
        std::optional<const char*> handedOn;
    } cases[] = {
        {"noList", std::nullopt, "", std::nullopt},
        {"emptyList", BarcodeList{}, "", std::nullopt},
        {"onlyCanceled", BarcodeList{ticketCardBarcode("C1", 1)}, "C1", "C1"},
        {"activeThenCanceled", BarcodeList{ticketCardBarcode("A1", 0), ticketCardBarcode("C2", 1)},
         "A1 / C2 (Canceled)", "A1"},
        {"firstActiveWins",
         BarcodeList{ticketCardBarcode("C1", 1), ticketCardBarcode("", 0), ticketCardBarcode("A3", 0)},
         "C1 (Canceled) /  / A3", "A3"},
        {"allCanceled", BarcodeList{ticketCardBarcode("C1", 1), ticketCardBarcode("C2", 1)},
         "C1 (Canceled) / C2 (Canceled)", "C1"},
        {"emptyValues", BarcodeList{ticketCardBarcode("", 0), ticketCardBarcode("", 1)}, " /  (Canceled)",
         ""},
        {"firstWithoutValue", BarcodeList{ticketCardBarcode(std::nullopt, 1)}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        Ticket ticket;
        ticket.barcodes = c.barcodes;
        EXPECT_EQ(ticketCardBarcodes(ticket), QString::fromUtf8(c.cardText)) << c.name;
        const auto handed = searchCardSelectionBarcode(ticket);
        // A mismatch ends the test here, so c.handedOn holds a value whenever the branch below
        // dereferences it.
        ASSERT_EQ(handed.has_value(), c.handedOn.has_value()) << c.name;
        if (handed) {
            EXPECT_EQ(*handed, QString::fromUtf8(*c.handedOn)) << c.name;
        }
    }
    EXPECT_EQ(searchCardNoBarcodeText(), QStringLiteral("Barcode Unknown"));
}

// The ticket gains one source at a time, from weakest to strongest: the barcode that was read wins
// over the list even though B1 is still there.
TEST_F(TicketCardRulesTest, SummaryBarcodeFallsBackToTheFirstThenNoData) {
    Ticket ticket;
    EXPECT_EQ(ticketResumeBarcodeText(ticket), QStringLiteral("No Data"));
    ticket.barcodes = BarcodeList{ticketCardBarcode("B1", 0)};
    EXPECT_EQ(ticketResumeBarcodeText(ticket), QStringLiteral("B1"));
    ticket.barcodeRead = ticketCardBarcode("READ", 0);
    EXPECT_EQ(ticketResumeBarcodeText(ticket), QStringLiteral("READ"));
}

TEST_F(TicketCardRulesTest, ChoiceCardColourAndStatus) {
    Ticket ticket;
    // A status passed in wins over the ticket's own, and with neither the result is unknown.
    EXPECT_EQ(choiceCardStatus(std::nullopt, ticket), TicketStatus::unknown);
    ticket.status = TicketStatus::noValidRules;
    EXPECT_EQ(choiceCardStatus(std::nullopt, ticket), TicketStatus::noValidRules);
    EXPECT_EQ(choiceCardStatus(TicketStatus::valid, ticket), TicketStatus::valid);

    // The flag changes the outcome for 4, orange with it and red without, while 13 stays red even
    // with the flag set.
    EXPECT_EQ(choiceCardColor(0, false), result_colors::kGreen);
    EXPECT_EQ(choiceCardColor(4, true), result_colors::kOrange);
    EXPECT_EQ(choiceCardColor(4, false), result_colors::kRed);
    EXPECT_EQ(choiceCardColor(2, true), result_colors::kGrey);
    EXPECT_EQ(choiceCardColor(13, true), result_colors::kRed);
    EXPECT_EQ(verdictColor(ResultDisplayStatus::warning), result_colors::kOrange);
}

TEST_F(TicketCardRulesTest, EventValidityAndPublisherLines) {
    Ticket ticket;
    // Without an end date both validity texts vanish entirely, while the publisher line keeps its
    // label.
    EXPECT_EQ(searchCardValidityText(ticket), QString());
    EXPECT_EQ(choiceCardValidityChip(ticket), QString());
    EXPECT_EQ(choiceCardPublisherText(ticket), QStringLiteral("Publisher : "));
    ticket.validityEndAt = DateTime::parse("2026-12-31T10:00:00");
    EXPECT_EQ(searchCardValidityText(ticket), QStringLiteral("Exp. : 12/31/26"));
    EXPECT_EQ(choiceCardValidityChip(ticket), QStringLiteral("Exp. 12/31/26"));
    ticket.show = std::make_shared<Show>();
    ticket.show->startAt = DateTime::parse("2026-03-10T20:30:00");
    EXPECT_EQ(ticketCardEventText(ticket), QStringLiteral("03/10/2026 – 20:30"))
        << "no break before a start alone";
}

// The expected heights take 130 off the total with the flag and 330 without it. For 300 that would
// give -30, so the result stops at 0.
TEST_F(TicketCardRulesTest, TicketAreaHeight) {
    EXPECT_EQ(ticketAreaAvailableHeight(700, true), 570);
    EXPECT_EQ(ticketAreaAvailableHeight(700, false), 370);
    EXPECT_EQ(ticketAreaAvailableHeight(300, false), 0);
}

} // namespace
} // namespace quorvel::test
