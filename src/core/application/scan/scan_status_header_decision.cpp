/*
 * Decides what the status header of a scan result says: its verdict, title, detail line, colour
 * and icon. `headerVerdict` weighs the ticket against a chosen survey answer; the other decisions
 * read a `ScanStatusHeaderState` that carries a verdict, the stamp's outcome and the time. Title
 * and detail are chosen separately from the same ticket status, and both use `lastEntry` for a
 * ticket whose passages are used up. Order matters throughout, as the first case that matches
 * wins. Nothing here changes the ticket or the state.
 */
#include "core/application/scan/scan_status_header_decision.h"

#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/enum/ticket_status.h"

#include <QDateTime>

#include <chrono>
#include <tuple>
#include <utility>

namespace quorvel {

namespace {

using Title = ScanStatusTitle::Kind;
using Detail = ScanStatusDetail::Kind;

bool stampValid(const ScanStatusHeaderState& state) {
    return state.stampStatus == ResultDisplayStampStatus::valid;
}

bool barcodeReadCanceled(const Ticket& ticket) {
    return ticket.barcodeRead && ticket.barcodeRead->status == 1;
}

// The stamp's author: this device, else its agent, else the stamping device's type.
std::pair<LastEntry::By, std::string> stampAuthor(const BarcodeAudit& audit, const Device* currentDevice) {
    const auto& device = audit.device;
    // Devices are compared by id, but the stamp's device must also carry a serial number: without
    // one it counts as another device even when the ids match.
    const bool otherDevice =
        !device || !device->serialNumber || !currentDevice || device->id != currentDevice->id;
    if (!otherDevice) {
        return {LastEntry::By::myDevice, {}};
    }
    std::string who;
    if (audit.agent) {
        who = *audit.agent;
    } else if (device && device->type) {
        who = *device->type;
    }
    return {who.empty() ? LastEntry::By::nobody : LastEntry::By::named, who};
}

// For titles other than the survey's; the survey text given here is only a filler, and
// `headerTitle` builds the survey title itself.
ScanStatusTitle title(Title kind, int count = 0) {
    return {kind, count, SurveyStatusText::valid};
}

ScanStatusDetail detail(Detail kind) {
    ScanStatusDetail result;
    result.kind = kind;
    return result;
}

} // namespace

// A kind can be chosen before its content is known: a last entry that was not found, or external
// information without text, counts as empty.
bool ScanStatusDetail::isEmpty() const {
    switch (kind) {
    case Kind::none:
        return true;
    case Kind::lastEntry:
        return !lastEntry.has_value();
    case Kind::externalInfo:
        return text.empty();
    default:
        return false;
    }
}

// Without an answer the ticket decides, and with neither there is no verdict. With an answer the
// survey manager decides, except for a ticket that is not valid but still has rules to offer.
std::optional<ResultDisplayStatus> headerVerdict(const Ticket* ticket, const SurveyOption* option,
                                                 const ScanTicketManager& manager) {
    if (!option) {
        if (!ticket) {
            return std::nullopt;
        }
        // A refused ticket goes to the survey manager even when no answer was chosen.
        if (ticket->status == TicketStatus::refused) {
            return SurveyManager::getTicketDisplayStatus(ticket, nullptr, manager);
        }
        return manager.getResultDisplay(*ticket);
    }
    if (!ticket || ticket->status == TicketStatus::refused) {
        return SurveyManager::getTicketDisplayStatus(ticket, option, manager);
    }
    const auto& offered = ticket->idxZoneRulesWithRemainingPass;
    // The ticket can still be let in on one of these rules, so its own verdict stands over the
    // answer's. A refused ticket never gets here: it returned above.
    if (offered && !offered->empty() && ticket->status != TicketStatus::valid) {
        return manager.getResultDisplay(*ticket);
    }
    return SurveyManager::getTicketDisplayStatus(ticket, option, manager);
}

ResultColourRole headerColourRole(const ScanStatusHeaderState& state) {
    TicketResultState result;
    result.ticket = state.ticket;
    result.verdict = state.verdict;
    result.stampStatus = state.stampStatus;
    result.isBlockingSurveyActive = state.isBlockingSurveyActive;
    result.offlineEntryValidated = state.offlineEntryValidated;
    return resultStatusColourRole(result);
}

// The detail follows the header's colour unless marked orange, as `headerDetail` does for an
// expiry date.
ResultColourRole headerDetailColourRole(const ScanStatusHeaderState& state, const ScanStatusDetail& detail) {
    return detail.orange ? ResultColourRole::warning : headerColourRole(state);
}

ScanStatusTitle headerTitle(const ScanStatusHeaderState& state) {
    // A survey hides the ticket's own title, and an offline entry needs no known ticket, so both
    // come before the test for a missing one.
    if (state.isBlockingSurveyActive || state.surveyOption) {
        return {Title::survey, 0, state.surveyStatusText};
    }
    if (state.offlineEntryValidated) {
        return title(Title::entryValidated);
    }
    if (!state.ticket) {
        return title(Title::none);
    }
    const Ticket& ticket = *state.ticket;
    const auto status = ticket.status.value_or(TicketStatus::unknown);
    const bool external = ticket.isScanExternal.value_or(false);
    switch (status) {
    case TicketStatus::valid:
        // A valid ticket with a warning verdict asks for a proof only until a stamp has an
        // outcome; after that it reads as valid.
        if (state.verdict == ResultDisplayStatus::warning &&
            state.stampStatus == ResultDisplayStampStatus::unknown) {
            return title(Title::proof);
        }
        return title(state.verdict == ResultDisplayStatus::notValid ? Title::notValid : Title::valid);
    case TicketStatus::warningPassages:
        if (stampValid(state)) {
            return title(Title::valid);
        }
        return external ? title(Title::warningPassagesNb, warningPassageDisplayCount(ticket, state.now))
                        : title(Title::allPassed);
    case TicketStatus::minInterval: {
        if (stampValid(state)) {
            return title(Title::valid);
        }
        const int count = warningPassageDisplayCount(ticket, state.now);
        // The count is at least 1 by fallback, so only 2 or more is worth a number here: 3 shows
        // the count, 1 shows the plain title.
        return external && count > 1 ? title(Title::warningPassagesNb, count) : title(Title::allPassed);
    }
    case TicketStatus::markedDown:
        return title(Title::markedDown);
    default:
        break;
    }
    // Tested before the refusals, so a canceled barcode on a ticket that is also refused reads as
    // canceled.
    if (TicketStatus::isWithdrawn(status) || barcodeReadCanceled(ticket)) {
        return title(Title::canceled);
    }
    // The header also counts a validity period the ticket does not fit as a refusal.
    if (TicketStatus::isRefusedByRules(status) || status == TicketStatus::incorrectValidityPeriod) {
        return title(Title::notValid);
    }
    if (status == TicketStatus::allPassed) {
        // A ticket with no passages to its name and no entry on record has not been used up: it
        // had no rules to begin with.
        return ticket.passCount.value_or(0) > 0 || lastEntry(ticket, state.device, state.now)
                   ? title(Title::allPassed)
                   : title(Title::noRules);
    }
    return title(Title::unknown);
}

ScanStatusDetail headerDetail(const ScanStatusHeaderState& state) {
    if (!state.ticket) {
        return {};
    }
    const Ticket& ticket = *state.ticket;
    const auto status = ticket.status.value_or(TicketStatus::unknown);
    const bool external = ticket.isScanExternal.value_or(false);
    // The ticket's own withdrawal comes first, then the barcode's, then the other reasons: a
    // canceled ticket with a canceled barcode is told as a canceled ticket.
    switch (status) {
    case TicketStatus::canceled:
        return detail(Detail::ticketCanceled);
    case TicketStatus::refunded:
        return detail(Detail::ticketRefunded);
    default:
        break;
    }
    if (barcodeReadCanceled(ticket)) {
        return detail(Detail::barcodeCanceled);
    }
    switch (status) {
    case TicketStatus::priceExcluded:
        return detail(Detail::priceExcluded);
    case TicketStatus::gateExcluded:
        return detail(Detail::gateExcluded);
    case TicketStatus::allPassed: {
        auto result = detail(Detail::lastEntry);
        // May find nothing; the detail then counts as empty through `isEmpty`.
        result.lastEntry = lastEntry(ticket, state.device, state.now);
        return result;
    }
    case TicketStatus::noValidRules:
    case TicketStatus::refused:
        return detail(Detail::noValidRules);
    case TicketStatus::noRules:
        return detail(Detail::noRules);
    case TicketStatus::minInterval:
        return stampValid(state) ? ScanStatusDetail{} : detail(Detail::minInterval);
    case TicketStatus::warningPassages: {
        // For an external scan `headerTitle` already gives the number of passages, and once the
        // stamp is valid the warning is settled.
        if (stampValid(state) || external) {
            return {};
        }
        auto result = detail(Detail::warningPassagesNb);
        result.count = static_cast<int>(ticket.warningPassages.value_or(1));
        return result;
    }
    default:
        break;
    }
    // Reached only by statuses not answered above, so a known reason such as an excluded gate wins
    // over the external text. That text is taken from the first audit of the list.
    if (external) {
        auto result = detail(Detail::externalInfo);
        const auto& audits = ticket.barcodeAudits;
        if (audits && !audits->empty() && audits->front() && audits->front()->additionalInfo) {
            result.text = *audits->front()->additionalInfo;
        }
        return result;
    }
    if (status == TicketStatus::incorrectValidityPeriod) {
        return detail(Detail::incorrectValidityPeriod);
    }
    if (status == TicketStatus::valid && ticket.validityEndAt) {
        // With 7 alert days and a validity ending on the 30th at 10:00, the date is announced once
        // the 23rd at 10:00 has passed. There is no upper limit: a ticket still marked valid after
        // its end shows the date too.
        const auto alertFrom = ticket.validityEndAt->subtract(std::chrono::days(state.expiryAlertDays));
        if (alertFrom.isBefore(state.now)) {
            auto result = detail(Detail::expiryDate);
            result.date = *ticket.validityEndAt;
            result.orange = true;
            return result;
        }
    }
    return {};
}

ResultIcon scanStatusIcon(const ScanStatusHeaderState& state) {
    if (state.isBlockingSurveyActive) {
        return ResultIcon::questionMark;
    }
    const Ticket* ticket = state.ticket;
    const bool stampUnknown = state.stampStatus == ResultDisplayStampStatus::unknown;
    const bool proofPending = ticket && ticket->status == TicketStatus::valid &&
                              state.verdict == ResultDisplayStatus::warning && stampUnknown;
    // Reads the ticket without a check: call it only where one is known to exist.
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
        // A valid stamp overrides the refusal: a marked-down or forced ticket then gets the check
        // mark.
        if (refused && state.stampStatus != ResultDisplayStampStatus::valid) {
            return refusalIcon();
        }
        return ResultIcon::checkCircle;
    }
    if (proofPending) {
        return ResultIcon::questionMark;
    }
    // With an answer chosen, the stamp's outcome no longer softens a refusal, and an answer
    // without a ticket falls through to the check mark.
    if (ticket && ticket->status != TicketStatus::valid) {
        return refusalIcon();
    }
    return ResultIcon::checkCircle;
}

std::optional<LastEntry> lastEntry(const Ticket& ticket, const Device* currentDevice, const DateTime& now) {
    if (!ticket.barcodeAudits) {
        return std::nullopt;
    }
    std::optional<LastEntry> result;
    // Starts at the epoch so that the first dated entry replaces it. The latest entry wins
    // whatever the order of the list, and of two at the same instant the first one met is kept.
    DateTime reference = DateTime::fromMicros(0, true);
    for (const auto& audit : *ticket.barcodeAudits) {
        if (!audit || !audit->type || !BarcodeAuditType::isEntry(*audit->type) || !audit->compostedAt) {
            continue;
        }
        const auto& at = *audit->compostedAt;
        const auto age = now.difference(at);
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(age).count();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(age).count();
        LastEntry entry;
        entry.at = at;
        // Both figures are cut to whole units. 60 s reads as 60 seconds, 61 s as 1 minute, 60 min
        // 59 s still as 60 minutes, and 61 min shows the date instead.
        if (minutes <= 60 && seconds <= 60) {
            entry.age = LastEntry::Age::seconds;
            entry.amount = seconds;
        } else if (minutes <= 60) {
            entry.age = LastEntry::Age::minutes;
            entry.amount = minutes;
        } else {
            entry.age = LastEntry::Age::onDate;
        }
        std::tie(entry.by, entry.who) = stampAuthor(*audit, currentDevice);
        if (at.isAfter(reference)) {
            result = std::move(entry);
            reference = at;
        }
    }
    return result;
}

int countMarkedAuditsToday(const Ticket& ticket, const DateTime& now) {
    if (!ticket.barcodeAudits) {
        return 0;
    }
    // The day begins at local midnight, not UTC: at 14:00 local time an entry of 00:05 today
    // counts and one of 23:55 yesterday does not.
    const auto midnight = QDateTime::fromMSecsSinceEpoch(now.millisecondsSinceEpoch())
                              .toLocalTime()
                              .date()
                              .startOfDay()
                              .toMSecsSinceEpoch();
    int count = 0;
    for (const auto& audit : *ticket.barcodeAudits) {
        if (audit && audit->type && BarcodeAuditType::isEntry(*audit->type) && audit->compostedAt &&
            audit->compostedAt->millisecondsSinceEpoch() >= midnight) {
            ++count;
        }
    }
    return count;
}

// The ticket's own number wins when above 0; otherwise today's entries are counted, with a floor
// of 1. With no number and 3 entries today it gives 3, with none today it gives 1.
int warningPassageDisplayCount(const Ticket& ticket, const DateTime& now) {
    if (ticket.warningPassages.value_or(0) > 0) {
        return static_cast<int>(*ticket.warningPassages);
    }
    const int today = countMarkedAuditsToday(ticket, now);
    return today > 0 ? today : 1;
}

} // namespace quorvel
