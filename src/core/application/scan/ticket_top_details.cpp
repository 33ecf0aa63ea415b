/*
 * Decides which lines appear above a scanned ticket and in what order, as plain data with no
 * wording or icons. decideTopDetails builds the list from top to bottom: proof, survey answer,
 * show, seats, previous answer, validity dates, subscription. Each step appends its line only when
 * its data is there, and the dates card alone may move up. seatLine settles whether a seat is
 * shown, both for that list and for seatLinesSurveyTitle, so the two agree on the survey title
 * left behind. That title is the one state carried from ticket to ticket, held by the caller and
 * passed in by reference.
 */
#include "core/application/scan/ticket_top_details.h"

#include "core/domain/model/barcode_audit.h"

#include <chrono>
#include <cstddef>
#include <utility>

namespace quorvel {

namespace {

bool topDetailHasText(const std::optional<std::string>& value) {
    return value && !value->empty();
}

TopDetail topDetailSurveyAnswer(TopDetail::Kind kind, const SurveyOption& option) {
    TopDetail line;
    line.kind = kind;
    line.title = option.surveyName.value_or("");
    line.value = option.value.value_or("");
    return line;
}

// A price gives a text only by its name; an empty name still gives its amount.
bool priceHasText(const Price* price) {
    return price && price->name && (!price->name->empty() || (price->valueCents && price->currencyCode));
}

// Missing, empty and "None" parts are dropped, so a seat with row "B", number "12" and block
// "None" gives two parts. The order of the calls below is the order shown.
std::vector<SeatPlacePart> seatPlace(const Seat& seat) {
    std::vector<SeatPlacePart> place;
    const auto part = [&place](SeatPlacePart::Label label, const std::optional<std::string>& value) {
        // "None" is how a missing part comes from the server.
        if (topDetailHasText(value) && *value != "None") {
            place.push_back({label, *value});
        }
    };
    part(SeatPlacePart::Label::door, seat.door);
    part(SeatPlacePart::Label::block, seat.block);
    part(SeatPlacePart::Label::row, seat.row);
    part(SeatPlacePart::Label::number, seat.number);
    return place;
}

// Three cases: a known start shows the start and whatever end there is; an end already reached
// without a start shows the end alone; an end still ahead without a start shows today as the
// activation.
std::optional<TopDetail> validityDatesCard(const Ticket& ticket, const DateTime& now) {
    if (!ticket.validityStartAt && !ticket.validityEndAt) {
        return std::nullopt;
    }
    TopDetail line;
    line.kind = TopDetail::Kind::validityDates;
    if (ticket.validityStartAt) {
        line.date = ticket.validityStartAt;
        // May be none: a ticket with a start and no end gets a card without an expiry.
        line.endDate = ticket.validityEndAt;
    } else if (!ticket.validityEndAt->isAfter(now)) {
        // The end is set here, since a ticket with neither date has already returned. An end equal
        // to `now` counts as reached.
        line.endDate = ticket.validityEndAt;
    } else {
        // Not activated yet: the first entry starts it today.
        line.date = now;
        // The show's period wins over the ticket's own end: with a period of 30 days the card ends
        // 30 days from `now`.
        if (ticket.show && ticket.show->validityPeriodDay) {
            line.endDate = now.add(std::chrono::days(*ticket.show->validityPeriodDay));
        } else {
            line.endDate = ticket.validityEndAt;
        }
    }
    return line;
}

} // namespace

std::optional<TopDetailsPerson> topDetailsPerson(const Ticket& ticket) {
    const auto& holder = ticket.holder;
    // One name is enough to pick the holder; the other is passed on as it is, even when missing.
    if (holder && (topDetailHasText(holder->firstname) || topDetailHasText(holder->lastname))) {
        return TopDetailsPerson{TopDetailsPerson::Role::holder, holder->firstname, holder->lastname};
    }
    // Unlike the holder, an owner is returned even without a name.
    if (const auto& owner = ticket.owner) {
        return TopDetailsPerson{TopDetailsPerson::Role::owner, owner->firstname, owner->lastname};
    }
    return std::nullopt;
}

// The comparison is strict: with `alertDays` 7 and an end on the 20th at noon, it turns true just
// after noon on the 13th. It stays true once the end has passed, and is false for a ticket without
// an end.
bool isNearValidityEnd(const Ticket& ticket, std::int64_t alertDays, const DateTime& now) {
    return ticket.validityEndAt && ticket.validityEndAt->subtract(std::chrono::days(alertDays)).isBefore(now);
}

namespace {

// The line of one seat: none when it shows neither a price nor a place.
std::optional<TopDetail> seatLine(const SeatPtr& seat, const TopDetailsSettings& settings) {
    if (!seat) {
        return std::nullopt;
    }
    TopDetail line;
    line.kind = TopDetail::Kind::seat;
    if (settings.priceDetails && priceHasText(seat->price.get())) {
        line.price = seat->price;
    }
    // With the setting off the place stays empty, so the seat is shown only if it has a price
    // text.
    if (settings.seatDetails) {
        line.place = seatPlace(*seat);
    }
    if (!line.price && line.place.empty()) {
        return std::nullopt;
    }
    return line;
}

// Empty when the seat has no price, the price no survey or the survey no title, so a shown seat
// can also blank the title kept so far.
std::string seatSurveyTitle(const Seat& seat) {
    const auto& survey = seat.price ? seat.price->survey : nullptr;
    return survey ? survey->title.value_or("") : std::string();
}

} // namespace

// Gives the title decideTopDetails would leave in `lastSurveyTitle` for the same ticket and
// settings, without building the lines. Both must keep using seatLine and seatSurveyTitle, or the
// titles would drift apart.
std::string seatLinesSurveyTitle(const Ticket& ticket, const TopDetailsSettings& settings,
                                 std::string lastSurveyTitle) {
    for (const auto& seat : ticket.seats.value_or(SeatList{})) {
        if (seatLine(seat, settings)) {
            lastSurveyTitle = seatSurveyTitle(*seat);
        }
    }
    return lastSurveyTitle;
}

std::vector<TopDetail> decideTopDetails(const Ticket* ticket, const SurveyOption* surveyOption,
                                        bool proofNeeded, const TopDetailsSettings& settings,
                                        const DateTime& now, std::string& lastSurveyTitle) {
    std::vector<TopDetail> lines;
    // Where an urgent dates card goes: 0 without a proof line, 2 below the proof and its divider.
    std::size_t topIndex = 0;
    if (proofNeeded) {
        TopDetail proof;
        proof.kind = TopDetail::Kind::proof;
        proof.proofRequired = ticket && ticket->isPriceProofRequired.value_or(false);
        // `proofRequired` is true only with a ticket, so the pointer needs no second null test
        // here.
        if (proof.proofRequired && topDetailHasText(ticket->priceProofDescriptions)) {
            proof.title = *ticket->priceProofDescriptions;
        }
        lines.push_back(std::move(proof));
        // A default TopDetail is the divider.
        lines.push_back(TopDetail{});
        topIndex = lines.size();
    }
    if (surveyOption && !ticket) {
        lines.push_back(topDetailSurveyAnswer(TopDetail::Kind::zoneSurveyAnswer, *surveyOption));
    }
    if (!ticket) {
        return lines;
    }
    if (settings.showDetails && ticket->show) {
        TopDetail show;
        show.kind = TopDetail::Kind::show;
        show.title = ticket->show->name.value_or("");
        show.date = ticket->show->startAt;
        lines.push_back(std::move(show));
    }
    for (const auto& seat : ticket->seats.value_or(SeatList{})) {
        auto line = seatLine(seat, settings);
        if (!line) {
            continue;
        }
        lines.push_back(std::move(*line));
        // The one answer is repeated under each seat line; a skipped seat brings neither an answer
        // nor a title.
        if (surveyOption) {
            lines.push_back(topDetailSurveyAnswer(TopDetail::Kind::seatSurveyAnswer, *surveyOption));
        }
        // Has to be set before the previous answer below, which takes its title from here.
        lastSurveyTitle = seatSurveyTitle(*seat);
    }
    // Only without a fresh answer. The first audit in list order that holds a value is shown and
    // the rest are ignored.
    if (!surveyOption && ticket->barcodeAudits) {
        for (const auto& audit : *ticket->barcodeAudits) {
            if (audit && audit->surveyOption && audit->surveyOption->value) {
                TopDetail previous;
                previous.kind = TopDetail::Kind::previousSurveyAnswer;
                previous.title = lastSurveyTitle;
                previous.value = *audit->surveyOption->value;
                lines.push_back(std::move(previous));
                break;
            }
        }
    }
    if (auto dates = validityDatesCard(*ticket, now)) {
        const bool near = isNearValidityEnd(*ticket, settings.expiryAlertDays, now);
        dates->isBold = near;
        if (near) {
            // Lands above the show and the seats. Lines are only added before this point, so
            // `topIndex` is still within the list.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(topIndex), std::move(*dates));
        } else {
            lines.push_back(std::move(*dates));
        }
    }
    if (ticket->subNumber) {
        TopDetail subscription;
        subscription.kind = TopDetail::Kind::subscription;
        subscription.person = topDetailsPerson(*ticket);
        subscription.value = *ticket->subNumber;
        subscription.imageUrl = ticket->subImage.value_or("");
        lines.push_back(std::move(subscription));
    }
    return lines;
}

} // namespace quorvel
