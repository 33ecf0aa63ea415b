#include "ui/scan/ticket_top_details_rules.h"

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_status_header_rules.h"
#include "ui/scan/ticket_detail_rules.h"

#include <chrono>
#include <map>
#include <utility>

namespace quorvel {

namespace {

bool topDetailsHasText(const std::optional<std::string>& value) {
    return value && !value->empty();
}

QString topDetailsText(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString{};
}

QString topDetailsName(const std::optional<std::string>& value, const QString& role) {
    return value ? QString::fromStdString(*value) : S{}.noData() + QLatin1Char('(') + role + QLatin1Char(')');
}

// Formatters are dear to build (ICU) and the lines are built at every scan: one per pattern and language.
QString topDetailsFormatted(const QString& pattern, const DateTime& date) {
    static std::map<std::pair<QString, QString>, DateFormat> formats;
    const auto key = std::make_pair(pattern, messages::currentLocale());
    auto found = formats.find(key);
    if (found == formats.end()) {
        found = formats.emplace(key, DateFormat(pattern, key.second)).first;
    }
    return found->second.format(toLocalQDateTime(date));
}

QString topDetailsDate(const DateTime& date) {
    return topDetailsFormatted(S{}.date(), date);
}

TopDetailLine topDetailsSurveyLine(const SurveyOption& option, const QString& iconAsset) {
    TopDetailLine line;
    line.title = topDetailsText(option.surveyName);
    line.subtitle = S{}.surveyResponse(topDetailsText(option.value));
    line.iconAsset = iconAsset;
    return line;
}

std::optional<TopDetailLine> topDetailsDatesCard(const Ticket& ticket, const DateTime& now) {
    if (!ticket.validityStartAt && !ticket.validityEndAt) {
        return std::nullopt;
    }
    const S s;
    const QString activation = s.scanDetailsActivationDate() + QStringLiteral(" : ");
    const QString expiry = s.scanDetailsExpiryDate() + QStringLiteral(" : ");
    TopDetailLine line;
    line.iconAsset = QStringLiteral("assets/icones/agenda.svg");
    if (ticket.validityStartAt) {
        line.title = activation + topDetailsDate(*ticket.validityStartAt);
        if (ticket.validityEndAt) {
            line.subtitle = expiry + topDetailsDate(*ticket.validityEndAt);
        }
    } else if (!ticket.validityEndAt->isAfter(now)) {
        line.subtitle = expiry + topDetailsDate(*ticket.validityEndAt);
    } else {
        // Not activated yet: the first entry starts it today.
        line.title = activation + topDetailsDate(now);
        if (ticket.show && ticket.show->validityPeriodDay) {
            line.subtitle =
                expiry + topDetailsDate(now.add(std::chrono::days(*ticket.show->validityPeriodDay)));
        } else {
            line.subtitle = expiry + topDetailsDate(*ticket.validityEndAt);
        }
    }
    return line;
}

} // namespace

TopDetailsNames topDetailsNames(const Ticket* ticket) {
    if (!ticket) {
        return {};
    }
    const S s;
    const auto& holder = ticket->holder;
    if (holder && (topDetailsHasText(holder->firstname) || topDetailsHasText(holder->lastname))) {
        return {topDetailsName(holder->firstname, s.scanDetailsHolder()),
                topDetailsName(holder->lastname, s.scanDetailsHolder())};
    }
    if (const auto& owner = ticket->owner) {
        return {topDetailsName(owner->firstname, s.scanDetailsOwner()),
                topDetailsName(owner->lastname, s.scanDetailsOwner())};
    }
    return {};
}

bool isNearValidityEnd(const Ticket& ticket, std::int64_t alertDays, const DateTime& now) {
    return ticket.validityEndAt && ticket.validityEndAt->subtract(std::chrono::days(alertDays)).isBefore(now);
}

std::vector<TopDetailLine> topDetailLines(const Ticket* ticket, const SurveyOption* surveyOption,
                                          bool proofNeeded, const TopDetailsSettings& settings,
                                          const DateTime& now, QString& lastSurveyTitle) {
    const S s;
    std::vector<TopDetailLine> lines;
    std::size_t topIndex = 0;
    if (proofNeeded) {
        TopDetailLine proof;
        if (ticket && ticket->isPriceProofRequired.value_or(false)) {
            proof.title = topDetailsHasText(ticket->priceProofDescriptions)
                              ? QString::fromStdString(*ticket->priceProofDescriptions)
                              : s.scanTicketDefaultProof();
        }
        proof.iconAsset = QStringLiteral("assets/icones/proof_scan_01.ico");
        proof.allowsMarkup = true;
        lines.push_back(proof);
        TopDetailLine divider;
        divider.isDivider = true;
        lines.push_back(divider);
        topIndex = lines.size();
    }
    if (surveyOption && !ticket) {
        lines.push_back(topDetailsSurveyLine(*surveyOption, QStringLiteral("assets/icones/show.ico")));
    }
    if (!ticket) {
        return lines;
    }
    if (settings.showDetails && ticket->show) {
        TopDetailLine show;
        show.title = topDetailsText(ticket->show->name);
        if (ticket->show->startAt) {
            show.subtitle = topDetailsFormatted(s.datetime(), *ticket->show->startAt);
        }
        show.iconAsset = QStringLiteral("assets/icones/show.ico");
        lines.push_back(show);
    }
    for (const auto& seat : ticket->seats.value_or(SeatList{})) {
        if (!seat) {
            continue;
        }
        const QString price = settings.priceDetails ? priceLineText(seat->price.get()) : QString{};
        QString place;
        if (settings.seatDetails) {
            const auto part = [&place](const QString& label, const std::optional<std::string>& value) {
                if (topDetailsHasText(value) && *value != "None") {
                    place += label + QLatin1Char(' ') + QString::fromStdString(*value) + QLatin1Char(' ');
                }
            };
            part(s.scanDetailsDoor(), seat->door);
            part(s.scanDetailsBlock(), seat->block);
            part(s.scanDetailsRow(), seat->row);
            part(s.scanDetailsNumber(), seat->number);
        }
        if (price.isEmpty() && place.isEmpty()) {
            continue;
        }
        TopDetailLine line;
        line.title = price;
        line.subtitle = place;
        line.iconAsset = QStringLiteral("assets/icones/ticket_scan.ico");
        lines.push_back(line);
        if (surveyOption) {
            lines.push_back(
                topDetailsSurveyLine(*surveyOption, QStringLiteral("assets/icones/proof_scan_01.ico")));
        }
        const auto& survey = seat->price ? seat->price->survey : nullptr;
        lastSurveyTitle = survey ? topDetailsText(survey->title) : QString{};
    }
    if (!surveyOption && ticket->barcodeAudits) {
        for (const auto& audit : *ticket->barcodeAudits) {
            if (audit && audit->surveyOption && audit->surveyOption->value) {
                TopDetailLine previous;
                previous.title = s.surveyName(lastSurveyTitle);
                previous.subtitle =
                    s.surveyPreviousResponse(QString::fromStdString(*audit->surveyOption->value));
                previous.icon = ResultIcon::questionMark;
                lines.push_back(previous);
                break;
            }
        }
    }
    if (auto dates = topDetailsDatesCard(*ticket, now)) {
        const bool near = isNearValidityEnd(*ticket, settings.expiryAlertDays, now);
        dates->isBold = near;
        if (near) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(topIndex), *dates);
        } else {
            lines.push_back(*dates);
        }
    }
    if (ticket->subNumber) {
        const auto names = topDetailsNames(ticket);
        TopDetailLine subscription;
        if (!names.firstName.isEmpty() || !names.lastName.isEmpty()) {
            subscription.title = names.firstName + QLatin1Char(' ') + names.lastName;
        }
        subscription.subtitle =
            s.scanDetailsSubnum() + QStringLiteral(" : ") + QString::fromStdString(*ticket->subNumber);
        subscription.iconAsset = QStringLiteral("assets/icones/profil.ico");
        subscription.imageUrl = topDetailsText(ticket->subImage);
        lines.push_back(subscription);
    }
    return lines;
}

bool topDetailsOverflow(double maxHeight, std::size_t lineCount) {
    return maxHeight - 10 <= 68.0 * static_cast<double>(lineCount) + 10;
}

} // namespace quorvel
