#include "ui/scan/scan_status_header_rules.h"

#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/s.h"

#include <QDateTime>

#include <chrono>

namespace quorvel {

namespace {

bool statusHeaderStampValid(const ScanStatusHeaderState& state) {
    return state.stampStatus == ResultDisplayStampStatus::valid;
}

bool statusHeaderBarcodeReadCanceled(const Ticket& ticket) {
    return ticket.barcodeRead && ticket.barcodeRead->status == 1;
}

// The stamp's author: this device, else its agent, else the stamping device's type.
QString statusHeaderWho(const BarcodeAudit& audit, const Device* currentDevice) {
    const auto& device = audit.device;
    const bool otherDevice =
        !device || !device->serialNumber || !currentDevice || device->id != currentDevice->id;
    if (!otherDevice) {
        return S{}.myDevice();
    }
    if (audit.agent) {
        return QString::fromStdString(*audit.agent);
    }
    if (device && device->type) {
        return QString::fromStdString(*device->type);
    }
    return {};
}

} // namespace

QDateTime toLocalQDateTime(const DateTime& dateTime) {
    return QDateTime::fromMSecsSinceEpoch(dateTime.millisecondsSinceEpoch()).toLocalTime();
}

QRgb scanStatusColor(const ScanStatusHeaderState& state) {
    TicketResultState result;
    result.ticket = state.ticket;
    result.verdict = state.verdict;
    result.stampStatus = state.stampStatus;
    result.isBlockingSurveyActive = state.isBlockingSurveyActive;
    result.offlineEntryValidated = state.offlineEntryValidated;
    return resultStatusColor(result);
}

QString scanStatusTitle(const ScanStatusHeaderState& state) {
    const S s;
    if (state.isBlockingSurveyActive || state.surveyOption) {
        return state.surveyStatusText;
    }
    if (state.offlineEntryValidated) {
        return s.scanOfflineEntryValidated();
    }
    if (!state.ticket) {
        return {};
    }
    const Ticket& ticket = *state.ticket;
    const auto status = ticket.status.value_or(TicketStatus::unknown);
    const bool stampValid = statusHeaderStampValid(state);
    const bool external = ticket.isScanExternal.value_or(false);
    switch (status) {
    case TicketStatus::valid:
        if (state.verdict == ResultDisplayStatus::warning &&
            state.stampStatus == ResultDisplayStampStatus::unknown) {
            return s.scanTicketStatusProof();
        }
        return state.verdict == ResultDisplayStatus::notValid ? s.scanTicketStatusNotValid()
                                                              : s.scanTicketStatusValid();
    case TicketStatus::warningPassages:
        if (stampValid) {
            return s.scanTicketStatusValid();
        }
        return external
                   ? s.scanTicketStatusDetailWarningPassagesNb(warningPassageDisplayCount(ticket, state.now))
                   : s.scanTicketStatusAllPassed();
    case TicketStatus::minInterval: {
        if (stampValid) {
            return s.scanTicketStatusValid();
        }
        const int count = warningPassageDisplayCount(ticket, state.now);
        return external && count > 1 ? s.scanTicketStatusDetailWarningPassagesNb(count)
                                     : s.scanTicketStatusAllPassed();
    }
    case TicketStatus::markedDown:
        return s.scanTicketStatusMarkedDown();
    default:
        break;
    }
    if (TicketStatus::isWithdrawn(status) || statusHeaderBarcodeReadCanceled(ticket)) {
        return s.scanTicketStatusCanceled();
    }
    // The header also counts a validity period the ticket does not fit as a refusal.
    if (TicketStatus::isRefusedByRules(status) || status == TicketStatus::incorrectValidityPeriod) {
        return s.scanTicketStatusNotValid();
    }
    if (status == TicketStatus::allPassed) {
        return ticket.passCount.value_or(0) > 0 || !lastMarkedText(ticket, state.device, state.now).isEmpty()
                   ? s.scanTicketStatusAllPassed()
                   : s.scanTicketStatusDetailNoRules();
    }
    return s.scanTicketStatusUnknown();
}

ScanStatusDetail scanStatusDetail(const ScanStatusHeaderState& state) {
    const S s;
    if (!state.ticket) {
        return {};
    }
    const Ticket& ticket = *state.ticket;
    const auto status = ticket.status.value_or(TicketStatus::unknown);
    const bool stampValid = statusHeaderStampValid(state);
    const bool external = ticket.isScanExternal.value_or(false);
    switch (status) {
    case TicketStatus::canceled:
        return {s.scanTicketStatusDetailTicketCanceled()};
    case TicketStatus::refunded:
        return {s.scanTicketStatusDetailTicketRefunded()};
    default:
        break;
    }
    if (statusHeaderBarcodeReadCanceled(ticket)) {
        return {s.scanTicketStatusDetailBarcodeCanceled()};
    }
    switch (status) {
    case TicketStatus::priceExcluded:
        return {s.scanTicketStatusDetailPriceExcluded()};
    case TicketStatus::gateExcluded:
        return {s.scanTicketStatusDetailGateExcluded()};
    case TicketStatus::allPassed:
        return {lastMarkedText(ticket, state.device, state.now)};
    case TicketStatus::noValidRules:
    case TicketStatus::refused:
        return {s.scanTicketStatusDetailNoValidRules()};
    case TicketStatus::noRules:
        return {s.scanTicketStatusDetailNoRules()};
    case TicketStatus::minInterval:
        return stampValid ? ScanStatusDetail{} : ScanStatusDetail{s.scanTicketStatusDetailMinInterval()};
    case TicketStatus::warningPassages:
        if (stampValid || external) {
            return {};
        }
        return {
            s.scanTicketStatusDetailWarningPassagesNb(static_cast<int>(ticket.warningPassages.value_or(1)))};
    default:
        break;
    }
    if (external) {
        const auto& audits = ticket.barcodeAudits;
        if (audits && !audits->empty() && audits->front() && audits->front()->additionalInfo) {
            return {QString::fromStdString(*audits->front()->additionalInfo)};
        }
        return {};
    }
    if (status == TicketStatus::incorrectValidityPeriod) {
        return {s.scanTicketStatusDetailIncorrectValidityPeriod()};
    }
    if (status == TicketStatus::valid && ticket.validityEndAt) {
        const auto alertFrom = ticket.validityEndAt->subtract(std::chrono::days(state.expiryAlertDays));
        if (alertFrom.isBefore(state.now)) {
            return {s.scanDetailsExpiryDate() + QLatin1Char('\n') +
                        DateFormat(s.date()).format(toLocalQDateTime(*ticket.validityEndAt)),
                    true};
        }
    }
    return {};
}

ScanStatusDetailStyle scanStatusDetailStyle(const ScanStatusHeaderState& state,
                                            const ScanStatusDetail& detail) {
    const QRgb color = detail.orange ? result_colors::kOrange : scanStatusColor(state);
    return {color, color == result_colors::kOrange};
}

ResultIcon scanStatusIcon(const ScanStatusHeaderState& state) {
    if (state.isBlockingSurveyActive) {
        return ResultIcon::questionMark;
    }
    const Ticket* ticket = state.ticket;
    const bool stampUnknown = state.stampStatus == ResultDisplayStampStatus::unknown;
    const bool proofPending = ticket && ticket->status == TicketStatus::valid &&
                              state.verdict == ResultDisplayStatus::warning && stampUnknown;
    const auto refusalIcon = [ticket] {
        return ticket->status == TicketStatus::markedDown ? ResultIcon::restore : ResultIcon::crossedCircle;
    };
    if (!state.surveyOption) {
        if (!ticket) {
            return ResultIcon::none;
        }
        if (proofPending) {
            return ResultIcon::questionMark;
        }
        const bool refused =
            ticket->status != TicketStatus::valid || state.verdict == ResultDisplayStatus::notValid;
        if (refused && state.stampStatus != ResultDisplayStampStatus::valid) {
            return refusalIcon();
        }
        return ResultIcon::checkCircle;
    }
    if (proofPending) {
        return ResultIcon::questionMark;
    }
    if (ticket && ticket->status != TicketStatus::valid) {
        return refusalIcon();
    }
    return ResultIcon::checkCircle;
}

QString lastMarkedText(const Ticket& ticket, const Device* currentDevice, const DateTime& now) {
    if (!ticket.barcodeAudits) {
        return {};
    }
    const S s;
    QString result;
    DateTime reference = DateTime::fromMicros(0, true);
    for (const auto& audit : *ticket.barcodeAudits) {
        if (!audit || !audit->type || !BarcodeAuditType::isEntry(*audit->type) || !audit->compostedAt) {
            continue;
        }
        const auto& at = *audit->compostedAt;
        const auto age = now.difference(at);
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(age).count();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(age).count();
        QString text;
        if (minutes <= 60 && seconds <= 60) {
            text = s.since() + QLatin1Char(' ') + QString::number(seconds) + QLatin1Char(' ') +
                   s.seconds(static_cast<int>(seconds));
        } else if (minutes <= 60) {
            text = s.since() + QLatin1Char(' ') + QString::number(minutes) + QLatin1Char(' ') +
                   s.minutes(static_cast<int>(minutes));
        } else {
            const QDateTime local = toLocalQDateTime(at);
            text = s.dateOn() + QLatin1Char(' ') + DateFormat(s.date()).format(local) + QLatin1Char(' ') +
                   s.timeAt() + QLatin1Char(' ') + DateFormat(date_patterns::kClockMinutes).format(local);
        }
        const QString who = statusHeaderWho(*audit, currentDevice);
        if (!who.isEmpty()) {
            text += QLatin1Char('\n') + s.by() + QLatin1Char(' ') + who;
        }
        if (at.isAfter(reference)) {
            result = text;
            reference = at;
        }
    }
    return result;
}

int countMarkedAuditsToday(const Ticket& ticket, const DateTime& now) {
    if (!ticket.barcodeAudits) {
        return 0;
    }
    const auto midnight = toLocalQDateTime(now).date().startOfDay().toMSecsSinceEpoch();
    int count = 0;
    for (const auto& audit : *ticket.barcodeAudits) {
        if (audit && audit->type && BarcodeAuditType::isEntry(*audit->type) && audit->compostedAt &&
            audit->compostedAt->millisecondsSinceEpoch() >= midnight) {
            ++count;
        }
    }
    return count;
}

int warningPassageDisplayCount(const Ticket& ticket, const DateTime& now) {
    if (ticket.warningPassages.value_or(0) > 0) {
        return static_cast<int>(*ticket.warningPassages);
    }
    const int today = countMarkedAuditsToday(ticket, now);
    return today > 0 ? today : 1;
}

} // namespace quorvel
