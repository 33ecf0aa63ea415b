/*
 * Words the details decided by the application layer as lines ready to draw. topDetailLines maps
 * each detail to one line in the same order, and topDetailLine chooses texts and icon by the
 * detail's kind. Persons' names and dates go through shared helpers, so a missing name reads the
 * same in a line and in topDetailsNames. The formatters cached for the dates are the only state
 * kept between calls.
 */
#include "ui/scan/ticket_top_details_rules.h"

#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_status_header_rules.h"
#include "ui/scan/ticket_detail_rules.h"

#include <map>
#include <utility>

namespace quorvel {

namespace {

QString topDetailsText(const std::string& value) {
    return QString::fromStdString(value);
}

// Only a missing name gets the "no data" text with the role in brackets; a name that is present
// but empty stays empty.
QString topDetailsName(const std::optional<std::string>& value, const QString& role) {
    return value ? QString::fromStdString(*value) : S{}.noData() + QLatin1Char('(') + role + QLatin1Char(')');
}

TopDetailsNames topDetailsPersonNames(const TopDetailsPerson& person) {
    const S s;
    const QString role =
        person.role == TopDetailsPerson::Role::holder ? s.scanDetailsHolder() : s.scanDetailsOwner();
    return {topDetailsName(person.firstName, role), topDetailsName(person.lastName, role)};
}

// Formatters are dear to build (ICU) and the lines are built at every scan: one per pattern and language.
QString topDetailsFormatted(const QString& pattern, const DateTime& date) {
    static std::map<std::pair<QString, QString>, DateFormat> formats;
    // The locale is part of the key, so after a change of language the same pattern gets its own
    // formatter instead of the one built for the former language.
    const auto key = std::make_pair(pattern, messages::currentLocale());
    auto found = formats.find(key);
    if (found == formats.end()) {
        found = formats.emplace(key, DateFormat(pattern, key.second)).first;
    }
    // The date is converted to local time first, so the day shown can differ from the UTC day
    // around midnight.
    return found->second.format(toLocalQDateTime(date));
}

QString topDetailsDate(const DateTime& date) {
    return topDetailsFormatted(S{}.date(), date);
}

QString seatPlaceLabel(const S& s, SeatPlacePart::Label label) {
    switch (label) {
    case SeatPlacePart::Label::door:
        return s.scanDetailsDoor();
    case SeatPlacePart::Label::block:
        return s.scanDetailsBlock();
    case SeatPlacePart::Label::row:
        return s.scanDetailsRow();
    case SeatPlacePart::Label::number:
        return s.scanDetailsNumber();
    }
    return {};
}

// Fields a kind does not set keep their defaults, that is empty texts, no icon and false flags.
// The switch has no default branch: a kind without a case would give a blank line.
TopDetailLine topDetailLine(const S& s, const TopDetail& detail) {
    TopDetailLine line;
    switch (detail.kind) {
    case TopDetail::Kind::proof:
        // A proof that is not required keeps its icon but has no title; a required one without a
        // title of its own gets the default wording.
        if (detail.proofRequired) {
            line.title = detail.title.empty() ? s.scanTicketDefaultProof() : topDetailsText(detail.title);
        }
        line.iconAsset = QStringLiteral("assets/icones/proof_scan_01.ico");
        line.allowsMarkup = true;
        break;
    case TopDetail::Kind::divider:
        line.isDivider = true;
        break;
    case TopDetail::Kind::zoneSurveyAnswer:
    case TopDetail::Kind::seatSurveyAnswer:
        line.title = topDetailsText(detail.title);
        line.subtitle = s.surveyResponse(topDetailsText(detail.value));
        // Both kinds of answer share their wording and differ only by the icon.
        line.iconAsset = detail.kind == TopDetail::Kind::zoneSurveyAnswer
                             ? QStringLiteral("assets/icones/show.ico")
                             : QStringLiteral("assets/icones/proof_scan_01.ico");
        break;
    case TopDetail::Kind::show:
        line.title = topDetailsText(detail.title);
        if (detail.date) {
            line.subtitle = topDetailsFormatted(s.datetime(), *detail.date);
        }
        line.iconAsset = QStringLiteral("assets/icones/show.ico");
        break;
    case TopDetail::Kind::seat:
        line.title = priceLineText(detail.price.get());
        // Each part adds its label, a space, its value and a space, in the order of the list: a
        // row C and a number 12 give the row label, "C", the number label, "12".
        for (const auto& part : detail.place) {
            line.subtitle += seatPlaceLabel(s, part.label) + QLatin1Char(' ') + topDetailsText(part.value) +
                             QLatin1Char(' ');
        }
        line.iconAsset = QStringLiteral("assets/icones/ticket_scan.ico");
        break;
    case TopDetail::Kind::previousSurveyAnswer:
        line.title = s.surveyName(topDetailsText(detail.title));
        line.subtitle = s.surveyPreviousResponse(topDetailsText(detail.value));
        line.icon = ResultIcon::questionMark;
        break;
    case TopDetail::Kind::validityDates:
        // The two dates are independent: with only an end date the title stays empty and the
        // subtitle is still filled.
        if (detail.date) {
            line.title = s.scanDetailsActivationDate() + QStringLiteral(" : ") + topDetailsDate(*detail.date);
        }
        if (detail.endDate) {
            line.subtitle =
                s.scanDetailsExpiryDate() + QStringLiteral(" : ") + topDetailsDate(*detail.endDate);
        }
        line.iconAsset = QStringLiteral("assets/icones/agenda.svg");
        line.isBold = detail.isBold;
        break;
    case TopDetail::Kind::subscription:
        if (detail.person) {
            const auto names = topDetailsPersonNames(*detail.person);
            // As missing names are replaced by a text, both are empty only when the person holds
            // two empty strings; the title then stays empty rather than a lone space.
            if (!names.firstName.isEmpty() || !names.lastName.isEmpty()) {
                line.title = names.firstName + QLatin1Char(' ') + names.lastName;
            }
        }
        line.subtitle = s.scanDetailsSubnum() + QStringLiteral(" : ") + topDetailsText(detail.value);
        line.iconAsset = QStringLiteral("assets/icones/profil.ico");
        // An empty address means no photo to enlarge: the list widget tests this field before it
        // sets up the tap.
        line.imageUrl = topDetailsText(detail.imageUrl);
        break;
    }
    return line;
}

} // namespace

// Gives two empty names when there is no ticket or the ticket names nobody, which differs from a
// person whose names are missing.
TopDetailsNames topDetailsNames(const Ticket* ticket) {
    if (!ticket) {
        return {};
    }
    const auto person = topDetailsPerson(*ticket);
    return person ? topDetailsPersonNames(*person) : TopDetailsNames{};
}

std::vector<TopDetailLine> topDetailLines(const std::vector<TopDetail>& details) {
    const S s;
    std::vector<TopDetailLine> lines;
    lines.reserve(details.size());
    for (const auto& detail : details) {
        lines.push_back(topDetailLine(s, detail));
    }
    return lines;
}

// Counts 68 for each line plus 10, against the height less 10. With 3 lines the limit is 214: a
// maxHeight of 224 overflows, as equality counts, and 225 does not.
bool topDetailsOverflow(double maxHeight, std::size_t lineCount) {
    return maxHeight - 10 <= 68.0 * static_cast<double>(lineCount) + 10;
}

} // namespace quorvel
