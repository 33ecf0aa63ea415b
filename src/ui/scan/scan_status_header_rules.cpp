/*
 * Turns the state of a scan's header into what is drawn: title, detail text and colours. The
 * overloads that take a header state first get a title, detail or colour role from headerTitle,
 * headerDetail or headerColourRole, then pass it to the functions that choose the words or the
 * colour. The text functions take the strings to use as an argument, while the state overloads
 * supply a default S. Nothing is stored between calls, so the title, detail and colour match only
 * if they are asked for with the same state.
 */
#include "ui/scan/scan_status_header_rules.h"

#include "ui/l10n/date_format.h"
#include "ui/scan/survey_status_text.h"

namespace quorvel {

// The stored value counts milliseconds since 1970 in UTC; the result is the same instant on the
// device's clock, so 12:00 UTC reads 13:00 at UTC+1.
QDateTime toLocalQDateTime(const DateTime& dateTime) {
    return QDateTime::fromMSecsSinceEpoch(dateTime.millisecondsSinceEpoch()).toLocalTime();
}

// A title of kind none is empty, whereas unknown leaves the switch and gets the "unknown" wording,
// as would a value outside the enum. The count is read for warningPassagesNb alone, and the survey
// for the survey kind alone.
QString scanStatusTitleText(const S& s, const ScanStatusTitle& title) {
    using Kind = ScanStatusTitle::Kind;
    switch (title.kind) {
    case Kind::none:
        return {};
    case Kind::survey:
        return surveyStatusText(s, title.survey);
    case Kind::entryValidated:
        return s.scanOfflineEntryValidated();
    case Kind::proof:
        return s.scanTicketStatusProof();
    case Kind::valid:
        return s.scanTicketStatusValid();
    case Kind::notValid:
        return s.scanTicketStatusNotValid();
    case Kind::allPassed:
        return s.scanTicketStatusAllPassed();
    case Kind::warningPassagesNb:
        return s.scanTicketStatusDetailWarningPassagesNb(title.count);
    case Kind::markedDown:
        return s.scanTicketStatusMarkedDown();
    case Kind::canceled:
        return s.scanTicketStatusCanceled();
    case Kind::noRules:
        return s.scanTicketStatusDetailNoRules();
    case Kind::unknown:
        break;
    }
    return s.scanTicketStatusUnknown();
}

// The amount is already in the unit that the age names. For minutes and 5, the first line is
// s.since(), "5" and s.minutes(5) joined by spaces; an entry of age onDate gives the local date
// and time instead. A second line says who made the entry, when that is known.
QString lastEntryText(const S& s, const LastEntry& entry) {
    QString text;
    switch (entry.age) {
    case LastEntry::Age::seconds:
        text = s.since() + QLatin1Char(' ') + QString::number(entry.amount) + QLatin1Char(' ') +
               s.seconds(static_cast<int>(entry.amount));
        break;
    case LastEntry::Age::minutes:
        text = s.since() + QLatin1Char(' ') + QString::number(entry.amount) + QLatin1Char(' ') +
               s.minutes(static_cast<int>(entry.amount));
        break;
    case LastEntry::Age::onDate: {
        const QDateTime local = toLocalQDateTime(entry.at);
        text = s.dateOn() + QLatin1Char(' ') + DateFormat(s.date()).format(local) + QLatin1Char(' ') +
               s.timeAt() + QLatin1Char(' ') + DateFormat(date_patterns::kClockMinutes).format(local);
        break;
    }
    }
    // The current device is shown by a translated label rather than its name. An empty name drops
    // the whole second line, so no "by" is left dangling.
    const QString who =
        entry.by == LastEntry::By::myDevice ? s.myDevice() : QString::fromStdString(entry.who);
    if (!who.isEmpty()) {
        text += QLatin1Char('\n') + s.by() + QLatin1Char(' ') + who;
    }
    return text;
}

// A last entry or expiry date that is missing gives an empty string, the same as kind none, so
// callers need not check the optional fields first. The external information is shown as received,
// without translation.
QString scanStatusDetailText(const S& s, const ScanStatusDetail& detail) {
    using Kind = ScanStatusDetail::Kind;
    switch (detail.kind) {
    case Kind::none:
        return {};
    case Kind::ticketCanceled:
        return s.scanTicketStatusDetailTicketCanceled();
    case Kind::ticketRefunded:
        return s.scanTicketStatusDetailTicketRefunded();
    case Kind::barcodeCanceled:
        return s.scanTicketStatusDetailBarcodeCanceled();
    case Kind::priceExcluded:
        return s.scanTicketStatusDetailPriceExcluded();
    case Kind::gateExcluded:
        return s.scanTicketStatusDetailGateExcluded();
    case Kind::lastEntry:
        return detail.lastEntry ? lastEntryText(s, *detail.lastEntry) : QString();
    case Kind::noValidRules:
        return s.scanTicketStatusDetailNoValidRules();
    case Kind::noRules:
        return s.scanTicketStatusDetailNoRules();
    case Kind::minInterval:
        return s.scanTicketStatusDetailMinInterval();
    case Kind::warningPassagesNb:
        return s.scanTicketStatusDetailWarningPassagesNb(detail.count);
    case Kind::externalInfo:
        return QString::fromStdString(detail.text);
    case Kind::incorrectValidityPeriod:
        return s.scanTicketStatusDetailIncorrectValidityPeriod();
    case Kind::expiryDate:
        return detail.date ? s.scanDetailsExpiryDate() + QLatin1Char('\n') +
                                 DateFormat(s.date()).format(toLocalQDateTime(*detail.date))
                           : QString();
    }
    return {};
}

// The flag beside the colour is true for the warning role and false for the others.
ScanStatusDetailStyle scanStatusDetailStyle(ResultColourRole detailColour) {
    return {resultColour(detailColour), detailColour == ResultColourRole::warning};
}

QString scanStatusTitle(const ScanStatusHeaderState& state) {
    return scanStatusTitleText(S{}, headerTitle(state));
}

// The orange mark travels with the text, so that the style can be chosen later without working out
// the detail again.
ScanStatusDetailLine scanStatusDetail(const ScanStatusHeaderState& state) {
    const ScanStatusDetail detail = headerDetail(state);
    return {scanStatusDetailText(S{}, detail), detail.orange};
}

QRgb scanStatusColor(const ScanStatusHeaderState& state) {
    return resultColour(headerColourRole(state));
}

// An orange detail takes the warning colour whatever the header's own role; any other detail
// follows the header. The line passed in should come from scanStatusDetail for the same state, or
// text and colour may disagree.
ScanStatusDetailStyle scanStatusDetailStyle(const ScanStatusHeaderState& state,
                                            const ScanStatusDetailLine& detail) {
    return scanStatusDetailStyle(detail.orange ? ResultColourRole::warning : headerColourRole(state));
}

// The current time is an argument, so the caller decides the moment the age is measured from. A
// ticket without a last entry gives an empty string.
QString lastMarkedText(const Ticket& ticket, const Device* currentDevice, const DateTime& now) {
    const auto entry = lastEntry(ticket, currentDevice, now);
    return entry ? lastEntryText(S{}, *entry) : QString();
}

} // namespace quorvel
