#pragma once

#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/ticket.h"
#include "ui/scan/ticket_result_rules.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorvel {

// The views that show a ticket in a few lines.
enum class TicketCardView { search, choice, summary };

struct TicketCardPerson {
    QString firstName;
    QString lastName;
    QString mail; // empty on the summary, and on a choice card without holder or owner
};

TicketCardPerson ticketCardPerson(const Ticket& ticket, TicketCardView view);
// The barcodes of a search or choice card: values joined by " / ", cancelled ones marked when several.
QString ticketCardBarcodes(const Ticket& ticket);
// The barcode line of the summary: the read barcode, else the first, else "No Data".
QString ticketResumeBarcodeText(const Ticket& ticket);
// The show's name, else its event's, then its start on a second line.
QString ticketCardEventText(const Ticket& ticket);
// "Exp. : date" of the search card, empty without end of validity.
QString searchCardValidityText(const Ticket& ticket);
// "Exp. date" chip of the choice card, empty without end of validity.
QString choiceCardValidityChip(const Ticket& ticket);
// "Publisher : name" of the choice card.
QString choiceCardPublisherText(const Ticket& ticket);

// The barcode a search card hands on: the first active one with a value, else the first; none without any.
std::optional<QString> searchCardSelectionBarcode(const Ticket& ticket);
// The text of the warning shown when a card has no barcode to hand on.
QString searchCardNoBarcodeText();

QRgb verdictColor(ResultDisplayStatus verdict);
// The choice card's status: the decided one, else the stored one, else unknown.
std::int64_t choiceCardStatus(std::optional<std::int64_t> decided, const Ticket& ticket);
QRgb choiceCardColor(std::int64_t status, bool accessRightChoiceEnable);

// The ticket area's height for a window height; never negative.
int ticketAreaAvailableHeight(int windowHeight, bool isMobile);

} // namespace quorvel
