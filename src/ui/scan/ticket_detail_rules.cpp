/*
 * Builds the texts, colours and yes-or-no answers behind a ticket's detail sheet, its stamp
 * history and the choices of zone rule and stamp. The functions hold no state: data goes in as a
 * ticket, stamp, rule or price and comes out as finished text in the default messages and local
 * time. Small helpers write the shared pieces, such as a time window, a pass count or the line
 * saying when and by whom, so the history and the choice lists word them alike. Missing data
 * mostly shortens a text rather than stopping it.
 */
#include "ui/scan/ticket_detail_rules.h"

#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/s.h"
#include "ui/scan/scan_status_header_rules.h"

namespace quorvel {

namespace {

QString detailRulesText(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString{};
}

bool detailRulesHasText(const std::optional<std::string>& value) {
    return value && !value->empty();
}

// "From start\nto end" in the pattern of `datetime`, in local time.
QString detailRulesWindow(const DateTime& start, const DateTime& end) {
    const S s;
    const DateFormat format(s.datetime());
    return s.dateFrom() + QLatin1Char(' ') + format.format(toLocalQDateTime(start)) + QLatin1Char('\n') +
           s.dateTo() + QLatin1Char(' ') + format.format(toLocalQDateTime(end));
}

// "2 remaining passes / 5".
QString detailRulesPasses(const ZoneRule& rule) {
    // The figure is printed from the full value; the cast to int just serves the message that
    // words the count.
    return QString::number(rule.passRemaining) + QLatin1Char(' ') +
           S{}.remainingStampsCount(static_cast<int>(rule.passRemaining)) + QStringLiteral(" / ") +
           QString::number(rule.allowedPassages);
}

// The kinds of entry a mark-down cancels; any other is shown as unknown.
QString stampChoiceLabel(const std::optional<std::int64_t>& type) {
    using T = BarcodeAuditType;
    const S s;
    // Without a type the title is left with the time and the author.
    if (!type) {
        return {};
    }
    switch (*type) {
    case T::marked:
        return s.scanDetailsMarked();
    case T::markedWithForce:
        return s.scanDetailsMarkedWithForce();
    case T::markedWithCheck:
        return s.scanDetailsMarkedWithCheck();
    case T::markedManual:
        return s.scanDetailsMarkedManual();
    default:
        return QStringLiteral("??? ");
    }
}

} // namespace

// Names the source of a stamp by the first rule that fits: this very device, then the agent, then
// the other device's type and serial number. An empty result means nobody can be named, and the
// callers' shared helper then drops the "by" line.
QString stampAuthorText(const BarcodeAudit& audit, const Device* currentDevice) {
    const auto& device = audit.device;
    // Devices are compared by id, but the match counts just when the stamp's device also has a
    // serial number. Without a current device nothing is recognised as this one.
    const bool thisDevice =
        device && device->serialNumber && currentDevice && device->id == currentDevice->id;
    if (thisDevice) {
        return S{}.myDevice();
    }
    if (audit.agent) {
        return QString::fromStdString(*audit.agent);
    }
    // A serial number alone is not shown. Type "PDA" with serial "123" gives "PDA - 123"; an empty
    // type gives "123" without the dash.
    if (!device || !device->type) {
        return {};
    }
    QString who = QString::fromStdString(*device->type);
    if (device->serialNumber) {
        if (!who.isEmpty()) {
            who += QStringLiteral(" - ");
        }
        who += QString::fromStdString(*device->serialNumber);
    }
    return who;
}

std::optional<StampLabel> stampLabel(std::int64_t type) {
    using T = BarcodeAuditType;
    namespace c = result_colors;
    const S s;
    switch (type) {
    case T::unknown:
        return StampLabel{s.scanTicketStatusUnknown(), ResultIcon::crossedCircle, c::kRed, c::kRed};
    case T::marked:
        return StampLabel{s.scanDetailsMarked(), ResultIcon::checkCircle, c::kGreen, c::kGreen};
    // Marks made with force or after a check pair orange with green; the other labels use one
    // colour twice.
    case T::markedWithForce:
        return StampLabel{s.scanDetailsMarkedWithForce(), ResultIcon::warningTriangle, c::kOrange, c::kGreen};
    case T::markedWithCheck:
        return StampLabel{s.scanDetailsMarkedWithCheck(), ResultIcon::warningTriangle, c::kOrange, c::kGreen};
    case T::markedDown:
        return StampLabel{s.scanDetailsMarkedDown(), ResultIcon::restore, c::kOrange, c::kOrange};
    case T::markedManual:
        return StampLabel{s.scanDetailsMarkedManual(), ResultIcon::checkCircle, c::kGreen, c::kGreen};
    case T::noRules:
        return StampLabel{s.scanDetailsNotValidNoRules(), ResultIcon::crossedCircle, c::kRed, c::kRed};
    case T::noValidRules:
        return StampLabel{s.scanDetailsNotValidNoValidRules(), ResultIcon::crossedCircle, c::kRed, c::kRed};
    case T::allPassed:
        return StampLabel{s.scanDetailsNotValidAllPassed(), ResultIcon::crossedCircle, c::kRed, c::kRed};
    case T::priceExcluded:
        return StampLabel{s.scanDetailsNotValidPriceExcluded(), ResultIcon::crossedCircle, c::kRed, c::kRed};
    case T::ticketCanceled:
        return StampLabel{s.scanDetailsNotValidTicketCanceled(), ResultIcon::crossedCircle, c::kRed, c::kRed};
    case T::barcodeCanceled:
        return StampLabel{s.scanDetailsNotValidBarcodeCanceled(), ResultIcon::crossedCircle, c::kRed,
                          c::kRed};
    case T::minInterval:
        return StampLabel{s.scanDetailsNotValidMinInterval(), ResultIcon::crossedCircle, c::kRed, c::kRed};
    case T::expired:
        return StampLabel{s.scanDetailsNotValidExpired(), ResultIcon::crossedCircle, c::kRed, c::kRed};
    case T::unknownOffline:
        return StampLabel{s.scanDetailsUnknownOffline(), ResultIcon::wifiOff, c::kOrange, c::kOrange};
    case T::offlineAccepted:
        return StampLabel{s.scanDetailsOfflineAccepted(), ResultIcon::checkCircle, c::kGreen, c::kGreen};
    case T::checkExternal:
        return StampLabel{s.scanDetailsCheck(), ResultIcon::questionMark, c::kOrange, c::kOrange};
    // A survey answer is not a stamp and has no label, so callers must test the result before
    // using it.
    case T::surveyAnswer:
        return std::nullopt;
    default:
        // Types without a message still show their number.
        return StampLabel{QStringLiteral("Type ") + QString::number(type), ResultIcon::questionMark, c::kGrey,
                          c::kGrey};
    }
}

std::vector<BarcodeAuditPtr> historyStamps(const Ticket& ticket) {
    std::vector<BarcodeAuditPtr> rows;
    if (!ticket.barcodeAudits) {
        return rows;
    }
    for (const auto& audit : *ticket.barcodeAudits) {
        // Entries that are null or have no type are dropped along with the survey answers, so a
        // position in the result need not match one in the ticket. The order is kept, and the rows
        // hold the ticket's pointers, not copies of the stamps.
        if (audit && audit->type && *audit->type != BarcodeAuditType::surveyAnswer) {
            rows.push_back(audit);
        }
    }
    return rows;
}

namespace {

// "on day at time" after `separator`, then "\nby author" when the stamp names one.
QString detailRulesWhenAndWho(const BarcodeAudit& audit, const Device* currentDevice, QChar separator,
                              QStringView clockPattern) {
    const S s;
    QString text;
    // The separator belongs to the time and goes with it: a stamp without a time adds nothing
    // here. The history passes a line break and a clock with seconds, the choice list a space and
    // a clock with minutes.
    if (audit.compostedAt) {
        const QDateTime local = toLocalQDateTime(*audit.compostedAt);
        text += separator + s.dateOn() + QLatin1Char(' ') + DateFormat(s.date()).format(local) +
                QLatin1Char(' ') + s.timeAt() + QLatin1Char(' ') + DateFormat(clockPattern).format(local);
    }
    const QString who = stampAuthorText(audit, currentDevice);
    if (!who.isEmpty()) {
        text += QLatin1Char('\n') + s.by() + QLatin1Char(' ') + who;
    }
    return text;
}

} // namespace

QString stampHistoryText(const BarcodeAudit& audit, const Device* sheetDevice) {
    const S s;
    // A stamp without a type and one whose type has no label are treated alike: both leave the
    // heading empty.
    const auto label = audit.type ? stampLabel(*audit.type) : std::nullopt;
    QString text = label ? label->text : QString{};
    text += detailRulesWhenAndWho(audit, sheetDevice, QLatin1Char('\n'), date_patterns::kClockSeconds);
    if (audit.additionalInfo) {
        text += QLatin1Char('\n') + QString::fromStdString(*audit.additionalInfo);
    }
    if (const auto& option = audit.surveyOption) {
        // The name stored with the answer comes first; the linked survey's title is used when that
        // name is missing or empty. With neither, the answer can still appear on its own.
        if (detailRulesHasText(option->surveyName)) {
            text += QLatin1Char('\n') + s.surveyName(QString::fromStdString(*option->surveyName));
        } else if (option->survey && detailRulesHasText(option->survey->title)) {
            text += QLatin1Char('\n') + s.surveyName(QString::fromStdString(*option->survey->title));
        }
        if (detailRulesHasText(option->value)) {
            text += QLatin1Char('\n') + s.surveyResponse(QString::fromStdString(*option->value));
        }
    }
    return text;
}

QString stampHistoryTitle(const Ticket& ticket) {
    // A ticket from the server may lack its counters: they read 0 rather than failing the sheet.
    const auto count = ticket.passCount.value_or(0);
    const auto remaining = ticket.passRemaining.value_or(0);
    // Shows passes used out of the total: a count of 5 with 2 remaining reads "(3/5)".
    return S{}.scanDetailsHistory() + QStringLiteral(" (") + QString::number(count - remaining) +
           QLatin1Char('/') + QString::number(count) + QLatin1Char(')');
}

QString zoneRuleChoiceTitle(const ZoneRule& rule, const Ticket& ticket, const Clock& clock) {
    // The rule works out its window for this ticket and this moment, so the dates can differ from
    // the rule's own start and end, which stampChoiceSubtitle shows.
    const auto interval = rule.getDateTimeInterval(ticket, clock);
    return detailRulesWindow(interval.startDate, interval.endDate);
}

QString zoneRuleChoiceSubtitle(const ZoneRule& rule) {
    return detailRulesPasses(rule);
}

QRgb zoneRuleChoiceBackground(const ZoneRule& rule) {
    // A rule with no pass left takes the spent colour; a negative count is treated like 0.
    return rule.passRemaining < 1 ? kChoiceCardSpent : kChoiceCardWhite;
}

QString stampChoiceTitle(const BarcodeAudit& audit, const Device* currentDevice) {
    return stampChoiceLabel(audit.type) +
           detailRulesWhenAndWho(audit, currentDevice, QLatin1Char(' '), date_patterns::kClockMinutes);
}

QString stampChoiceSubtitle(const BarcodeAudit& audit) {
    const auto& rule = audit.zoneRule;
    // Both dates are dereferenced below, so both must be there. If one is missing the subtitle is
    // empty, and the pass count is left out too.
    if (!rule || !rule->startDate || !rule->endDate) {
        return {};
    }
    return S{}.rule() + QLatin1Char('\n') + detailRulesWindow(*rule->startDate, *rule->endDate) +
           QLatin1Char('\n') + detailRulesPasses(*rule);
}

bool isMarkDownDisplayed(bool authorizeMarkDown, const Ticket& ticket) {
    // True once at least one pass has been used. Missing counters read as 0, and 0 < 0 hides the
    // action.
    return authorizeMarkDown && ticket.passRemaining.value_or(0) < ticket.passCount.value_or(0);
}

bool isPossibleToMarkDownTicket(const User* user, bool hasMarkableStamp, bool isBlockingSurveyActive) {
    // The null test has to come first, because the role is asked of the user. A blocking survey
    // rules the mark-down out even for an allowed user with a stamp to cancel.
    return user && user->isMarkDownRoleAllowed() && hasMarkableStamp && !isBlockingSurveyActive;
}

// Writes cents as a decimal amount with at least one digit after the point and no trailing second
// zero: 1200 gives "12.0", 1250 "12.5", 1205 "12.05" and -5 "-0.05". The point is fixed and does
// not follow the locale.
QString centsAmountText(std::int64_t valueCents) {
    const bool negative = valueCents < 0;
    // The sign is removed in unsigned arithmetic, because the lowest 64-bit value has no positive
    // counterpart and negating it as signed would overflow. Splitting off the sign also keeps the
    // minus for amounts under one unit, whose whole part is 0.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(valueCents) : valueCents;
    const auto whole = magnitude / 100;
    const auto cents = magnitude % 100;
    QString text = (negative ? QStringLiteral("-") : QString{}) + QString::number(whole) + QLatin1Char('.');
    if (cents % 10 == 0) {
        text += QString::number(cents / 10);
    } else {
        // Pads to two digits, so 5 cents become "05" and are not read as 50.
        text += QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
    }
    return text;
}

QString priceLineText(const Price* price) {
    if (!price || !price->name) {
        return {};
    }
    QString text = QString::fromStdString(*price->name);
    // An amount without a currency, or a currency without an amount, is left out, and the name
    // stands alone. With both, the line reads like "Adult - 12.5 EUR".
    if (price->valueCents && price->currencyCode) {
        text += QStringLiteral(" - ") + centsAmountText(*price->valueCents) + QLatin1Char(' ') +
                QString::fromStdString(*price->currencyCode);
    }
    return text;
}

QString detailEventText(const Ticket& ticket) {
    if (!ticket.show) {
        return {};
    }
    const Show& show = *ticket.show;
    QString text;
    if (show.name) {
        text = QString::fromStdString(*show.name);
    } else if (show.event && show.event->name) {
        text = QString::fromStdString(*show.event->name);
    }
    if (show.startAt) {
        // The line break joins name and start, so a show without a name begins directly with its
        // date.
        if (!text.isEmpty()) {
            text += QLatin1Char('\n');
        }
        text += DateFormat(S{}.datetime()).format(toLocalQDateTime(*show.startAt));
    }
    return text;
}

QString detailHolderText(const Ticket& ticket) {
    // A holder with neither name counts as no holder, the same test that ticketCardPerson makes
    // before it turns to the owner.
    if (!ticket.holder ||
        (!detailRulesHasText(ticket.holder->firstname) && !detailRulesHasText(ticket.holder->lastname))) {
        return {};
    }
    return detailRulesText(ticket.holder->firstname) + QLatin1Char(' ') +
           detailRulesText(ticket.holder->lastname);
}

QString detailOwnerText(const Ticket& ticket) {
    if (!ticket.owner) {
        return {};
    }
    return detailRulesText(ticket.owner->firstname) + QLatin1Char(' ') +
           detailRulesText(ticket.owner->lastname);
}

QString detailPriceText(const Ticket& ticket) {
    QString text;
    if (!ticket.seats) {
        return text;
    }
    for (const auto& seat : *ticket.seats) {
        // The break goes in front of a seat once there is text. Leading seats without a price
        // therefore leave no gap, while a later one leaves an empty line in its place.
        if (!text.isEmpty()) {
            text += QLatin1Char('\n');
        }
        if (seat) {
            text += priceLineText(seat->price.get());
        }
    }
    return text;
}

QString detailProofText(const Ticket& ticket) {
    // A missing flag means that no proof is asked for, and the description is then ignored even if
    // there is one. When proof is required without a description, the default message takes its
    // place.
    if (!ticket.isPriceProofRequired.value_or(false)) {
        return {};
    }
    if (detailRulesHasText(ticket.priceProofDescriptions)) {
        return QString::fromStdString(*ticket.priceProofDescriptions);
    }
    return S{}.scanTicketDefaultProof();
}

QString detailPlaceText(const Ticket& ticket) {
    if (!ticket.seats) {
        return {};
    }
    const S s;
    QStringList lines;
    for (const auto& seat : *ticket.seats) {
        if (!seat) {
            continue;
        }
        QString line;
        // The helper appends to the line of the current seat through the reference, so both are
        // made anew for each seat. An empty value drops its label too: a seat with just row "12"
        // shows the row label and "12", without door, block or number.
        const auto part = [&line](const QString& label, const std::optional<std::string>& value) {
            if (detailRulesHasText(value)) {
                line += label + QLatin1Char(' ') + QString::fromStdString(*value) + QLatin1Char(' ');
            }
        };
        part(s.scanDetailsDoor(), seat->door);
        part(s.scanDetailsBlock(), seat->block);
        part(s.scanDetailsRow(), seat->row);
        part(s.scanDetailsNumber(), seat->number);
        // A seat with none of the four values adds no line, so the text has no blank lines.
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString detailPublisherText(const Ticket& ticket) {
    return ticket.partner ? detailRulesText(ticket.partner->name) : QString{};
}

std::vector<BarcodeRowText> detailBarcodeRows(const Ticket& ticket) {
    std::vector<BarcodeRowText> rows;
    if (!ticket.barcodes) {
        return rows;
    }
    // The pattern is a fixed one here, not taken from the messages as in the other dates of the
    // sheet.
    const DateFormat format(date_patterns::kDayAndTime);
    for (const auto& barcode : *ticket.barcodes) {
        // Barcodes without a value are skipped, so the rows can be fewer than the ticket's
        // barcodes and must not be matched to them by index.
        if (!barcode || !barcode->value) {
            continue;
        }
        const bool canceled = barcode->status == 1;
        // A cancelled barcode shows when it was last updated, if that is known; otherwise the
        // creation time is used, as for one that is not cancelled. With neither date the brackets
        // stay empty, as in "123 ()".
        const auto& when = canceled && barcode->updatedAt ? barcode->updatedAt : barcode->createdAt;
        const QString date = when ? format.format(toLocalQDateTime(*when)) : QString{};
        rows.push_back(
            {QString::fromStdString(*barcode->value) + QStringLiteral(" (") + date + QLatin1Char(')'),
             canceled});
    }
    return rows;
}

} // namespace quorvel
