/*
 * Turns a ticket into the short texts, colours and sizes that the compact ticket views show. The
 * functions keep no state and read the ticket without changing it; messages come from a default S
 * made on the spot. Parts of a ticket may be missing, so pointers and optionals are tested before
 * use, and a gap ends as an empty text, a placeholder or no value, depending on the view. Event
 * and publisher texts are taken from the detail rules, so cards and detail sheet agree.
 */
#include "ui/scan/ticket_card_rules.h"

#include "core/domain/enum/ticket_status.h"
#include "core/domain/model/catalogue.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_status_header_rules.h"
#include "ui/scan/ticket_detail_rules.h"

#include <algorithm>

namespace quorvel {

namespace {

// A missing value becomes the "no data" message with the role in brackets, while a value that is
// present but empty stays empty.
QString ticketCardValue(const std::optional<std::string>& value, const QString& role) {
    return value ? QString::fromStdString(*value) : S{}.noData() + QLatin1Char('(') + role + QLatin1Char(')');
}

bool ticketCardHasText(const std::optional<std::string>& value) {
    return value && !value->empty();
}

QString ticketCardDate(const DateTime& date) {
    return DateFormat(S{}.date()).format(toLocalQDateTime(date));
}

} // namespace

TicketCardPerson ticketCardPerson(const Ticket& ticket, TicketCardView view) {
    const S s;
    const PersonFields* person = nullptr;
    QString role;
    // A holder counts once it has a first or last name; one with just an email gives way to the
    // owner. The owner is taken even without names, which then show as placeholders.
    if (ticket.holder &&
        (ticketCardHasText(ticket.holder->firstname) || ticketCardHasText(ticket.holder->lastname))) {
        person = ticket.holder.get();
        role = s.scanDetailsHolder();
    } else if (ticket.owner) {
        person = ticket.owner.get();
        role = s.scanDetailsOwner();
    }
    if (!person) {
        // With nobody to show, the summary stays empty, the search card gets three placeholders
        // and the choice card two, without the mail.
        if (view == TicketCardView::summary) {
            return {};
        }
        const QString noData = s.noData();
        return {noData + QStringLiteral("(Firstname)"), noData + QStringLiteral("(Lastname)"),
                view == TicketCardView::search ? noData + QStringLiteral("(Mail)") : QString{}};
    }
    TicketCardPerson texts{
        ticketCardValue(person->firstname, role), ticketCardValue(person->lastname, role), {}};
    if (view != TicketCardView::summary) {
        texts.mail = ticketCardValue(person->email, role);
    }
    return texts;
}

QString ticketCardBarcodes(const Ticket& ticket) {
    if (!ticket.barcodes || ticket.barcodes->empty()) {
        return {};
    }
    const auto valueOf = [](const BarcodePtr& barcode) {
        return barcode && barcode->value ? QString::fromStdString(*barcode->value) : QString{};
    };
    // A single barcode is shown bare, even when cancelled. With several, the second of two being
    // cancelled, the text is "A / B (…)" with the cancelled message in the brackets.
    if (ticket.barcodes->size() == 1) {
        return valueOf(ticket.barcodes->front());
    }
    QStringList parts;
    for (const auto& barcode : *ticket.barcodes) {
        QString part = valueOf(barcode);
        if (barcode && barcode->status == 1) {
            part += QStringLiteral(" (") + S{}.scanTicketStatusCanceled() + QLatin1Char(')');
        }
        // An entry without a value still adds its empty part, so the separators keep the number of
        // barcodes visible.
        parts.append(part);
    }
    return parts.join(QStringLiteral(" / "));
}

QString ticketResumeBarcodeText(const Ticket& ticket) {
    if (ticket.barcodeRead && ticket.barcodeRead->value) {
        return QString::fromStdString(*ticket.barcodeRead->value);
    }
    if (ticket.barcodes && !ticket.barcodes->empty() && ticket.barcodes->front() &&
        ticket.barcodes->front()->value) {
        return QString::fromStdString(*ticket.barcodes->front()->value);
    }
    return S{}.noData();
}

QString ticketCardEventText(const Ticket& ticket) {
    return detailEventText(ticket);
}

QString searchCardValidityText(const Ticket& ticket) {
    return ticket.validityEndAt ? QStringLiteral("Exp. : ") + ticketCardDate(*ticket.validityEndAt)
                                : QString{};
}

QString choiceCardValidityChip(const Ticket& ticket) {
    return ticket.validityEndAt ? S{}.scanDetailsValidityEndChip(ticketCardDate(*ticket.validityEndAt))
                                : QString{};
}

QString choiceCardPublisherText(const Ticket& ticket) {
    return S{}.scanDetailsPublisher() + QStringLiteral(" : ") + detailPublisherText(ticket);
}

std::optional<QString> searchCardSelectionBarcode(const Ticket& ticket) {
    if (!ticket.barcodes || ticket.barcodes->empty()) {
        return std::nullopt;
    }
    // Status 0 is the active one here. For A with status 1 and B with status 0 the result is B;
    // for A alone it is A, since the fallback below ignores the status.
    for (const auto& barcode : *ticket.barcodes) {
        if (barcode && ticketCardHasText(barcode->value) && barcode->status == 0) {
            return QString::fromStdString(*barcode->value);
        }
    }
    const auto& first = ticket.barcodes->front();
    if (!first || !first->value) {
        return std::nullopt;
    }
    return QString::fromStdString(*first->value);
}

QString searchCardNoBarcodeText() {
    const S s;
    return s.scanDetailsBarcode(0) + QLatin1Char(' ') + s.scanTicketStatusUnknown();
}

QRgb verdictColor(ResultDisplayStatus verdict) {
    switch (verdict) {
    case ResultDisplayStatus::valid:
        return result_colors::kGreen;
    case ResultDisplayStatus::warning:
        return result_colors::kOrange;
    // Leaves the switch for the red below, which also covers a value outside the enumeration.
    case ResultDisplayStatus::notValid:
        break;
    }
    return result_colors::kRed;
}

std::int64_t choiceCardStatus(std::optional<std::int64_t> decided, const Ticket& ticket) {
    return decided.value_or(ticket.status.value_or(TicketStatus::unknown));
}

QRgb choiceCardColor(std::int64_t status, bool accessRightChoiceEnable) {
    switch (status) {
    case TicketStatus::valid:
        return result_colors::kGreen;
    // Orange when a choice of access right is enabled, as the ticket is then not finally refused;
    // red otherwise.
    case TicketStatus::noValidRules:
        return accessRightChoiceEnable ? result_colors::kOrange : result_colors::kRed;
    case TicketStatus::unknown:
        return result_colors::kGrey;
    default:
        return result_colors::kRed;
    }
}

int ticketAreaAvailableHeight(int windowHeight, bool isMobile) {
    // The subtracted height depends on the layout: a window 800 high leaves 670 on a phone and 470
    // elsewhere. At 300 the wide layout would give -30, which becomes 0.
    return std::max(0, windowHeight - (isMobile ? 130 : 330));
}

} // namespace quorvel
