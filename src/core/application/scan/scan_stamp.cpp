/*
 * Builds the audit records that one write stores, and afterwards carries them over to the ticket
 * on display and to the manual counter. `batch` calls `build` for the new stamp and, for a
 * mark-down, adds a copy of the entry it cancels; `applyToTicket` takes that same batch and relies
 * on its order, new stamp first, cancelled entry second. Nothing here performs the write, so the
 * caller writes the batch first and applies it to the ticket only once it is stored.
 */
#include "core/application/scan/scan_stamp.h"

#include "core/domain/enum/ticket_status.h"
#include "core/domain/model/zone_rule.h"
#include "core/platform/control_characters.h"

namespace quorvel {

BarcodeAudit ScanStamp::build(const ScanStampContext& context, std::int64_t type,
                              const BarcodeAudit* linked) {
    const Ticket* ticket = context.ticket;
    BarcodeAudit stamp;
    // The id is the context's time in milliseconds, as text: the same instant as `compostedAt`
    // below.
    stamp.id = std::to_string(context.now.millisecondsSinceEpoch());
    // Only the id goes into the stamp, not the whole ticket; a ticket with an empty id leaves the
    // stamp without one.
    if (ticket && !ticket->id.empty()) {
        stamp.ticket = std::make_shared<Ticket>();
        stamp.ticket->id = ticket->id;
    }
    // A mark-down names the rule of the entry it cancels, whatever rule is chosen on screen. For
    // the other types the index is checked first: -1, or an index past the end of the rules,
    // leaves the stamp without a rule.
    if (type == BarcodeAuditType::markedDown) {
        stamp.zoneRule = linked ? linked->zoneRule : nullptr;
    } else if (ticket && ticket->zoneRules && context.idxZoneRuleChosen >= 0 &&
               context.idxZoneRuleChosen < std::int64_t(ticket->zoneRules->size())) {
        stamp.zoneRule = (*ticket->zoneRules)[std::size_t(context.idxZoneRuleChosen)];
    }
    stamp.device = context.device;
    // Stored and uploaded as text: a control character typed or scanned with it is written out.
    stamp.barcode = escapeControlCharacters(context.barcode);
    stamp.type = type;
    stamp.status = barcode_audit_status::waiting;
    if (!context.agent.empty()) {
        stamp.agent = context.agent;
    }
    stamp.compostedAt = context.now;
    if (linked) {
        stamp.cancelBarcodeAudit = linked->id;
    }
    stamp.gate = context.gate;
    if (type != BarcodeAuditType::noValidRules) {
        stamp.surveyOption = context.surveyOption;
    }
    stamp.zone = context.zone;
    // A mark-down is made here even when the ticket names a source of its own, so it takes
    // `deviceSource`.
    stamp.source = (!ticket || !ticket->scanBarcodeAuditSource || type == BarcodeAuditType::markedDown)
                       ? deviceSource
                       : *ticket->scanBarcodeAuditSource;
    stamp.nbPostHttp = 0;
    return stamp;
}

std::vector<BarcodeAudit> ScanStamp::batch(const ScanStampContext& context, std::int64_t type,
                                           const BarcodeAuditPtr& linked) {
    // A mark-down given no entry to cancel still yields one stamp, without link or rule.
    const bool markDown = type == BarcodeAuditType::markedDown && linked;
    std::vector<BarcodeAudit> stamps{build(context, type, markDown ? linked.get() : nullptr)};
    if (markDown) {
        // Works on a copy: the entry on display stays unlinked until `applyToTicket`, so a failed
        // write leaves it open to a mark-down. The two records end up naming each other's id.
        BarcodeAudit cancelled = *linked;
        cancelled.cancelBarcodeAudit = stamps.front().id;
        if (!cancelled.ticket && context.ticket) {
            cancelled.ticket = std::make_shared<Ticket>();
            cancelled.ticket->id = context.ticket->id;
        }
        stamps.push_back(std::move(cancelled));
    }
    return stamps;
}

ResultDisplayStampStatus ScanStamp::outcomeOf(std::int64_t type) {
    return BarcodeAuditType::isEntry(type) || type == BarcodeAuditType::markedDown ||
                   type == BarcodeAuditType::surveyAnswer
               ? ResultDisplayStampStatus::valid
               : ResultDisplayStampStatus::notValid;
}

ResultDisplayStampStatus ScanStamp::applyToTicket(Ticket& ticket, const std::vector<BarcodeAudit>& batch,
                                                  std::int64_t& idxZoneRuleChosen,
                                                  const BarcodeAuditPtr& linked) {
    // The batch must hold at least one stamp; `batch` puts the new one first.
    const BarcodeAudit& stamp = batch.front();
    const auto type = stamp.type.value_or(-1);
    if (!ticket.barcodeAudits) {
        ticket.barcodeAudits = BarcodeAuditList{};
    }
    ticket.barcodeAudits->insert(ticket.barcodeAudits->begin(), std::make_shared<BarcodeAudit>(stamp));

    if (type == BarcodeAuditType::markedDown) {
        if (linked && batch.size() > 1) {
            // The entry on display is the one now cancelled: it is no longer offered for a mark-down.
            linked->cancelBarcodeAudit = batch[1].cancelBarcodeAudit;
            if (!linked->ticket) {
                linked->ticket = batch[1].ticket;
            }
        }
        if (linked && linked->zoneRule && ticket.zoneRules) {
            for (std::size_t i = 0; i < ticket.zoneRules->size(); ++i) {
                auto& rule = *(*ticket.zoneRules)[i];
                // Rules are matched by id, since the entry's rule need not be the same object as
                // the ticket's.
                if (rule.id != linked->zoneRule->id) {
                    continue;
                }
                idxZoneRuleChosen = std::int64_t(i);
                // A rule with 1 of 3 passages left goes to 2; one already at 3 of 3 stays, and the
                // ticket's total then stays too. The total has its own ceiling, `passCount`.
                if (rule.passRemaining < rule.allowedPassages) {
                    ++rule.passRemaining;
                    if (ticket.passRemaining.value_or(0) < ticket.passCount.value_or(0)) {
                        ticket.passRemaining = ticket.passRemaining.value_or(0) + 1;
                    }
                }
                break;
            }
        }
    } else if (BarcodeAuditType::isEntry(type) && idxZoneRuleChosen >= 0 && ticket.zoneRules &&
               idxZoneRuleChosen < std::int64_t(ticket.zoneRules->size())) {
        // Only an entry is a passage: a refusal or an answer alone would show one less than a reload counts.
        auto& rule = *(*ticket.zoneRules)[std::size_t(idxZoneRuleChosen)];
        // A rule with nothing left, as on a forced entry, stays at 0 and the ticket's total is not
        // touched either.
        if (rule.passRemaining > 0) {
            --rule.passRemaining;
            if (ticket.passRemaining.value_or(0) > 0) {
                ticket.passRemaining = *ticket.passRemaining - 1;
            }
        }
    }

    const auto outcome = outcomeOf(type);
    // A stamp with a valid outcome settles the two warning statuses; other statuses, such as a
    // refusal, are kept.
    if (outcome == ResultDisplayStampStatus::valid &&
        (ticket.status == TicketStatus::minInterval || ticket.status == TicketStatus::warningPassages)) {
        ticket.status = TicketStatus::valid;
    }
    return outcome;
}

// At 9,999,999 an entry leaves the counter as it is, and at 0 so does a mark-down.
std::int64_t ScanStamp::countedManualCounter(std::int64_t counter, std::int64_t type) {
    if (BarcodeAuditType::isEntry(type)) {
        return counter < maxManualCounter ? counter + 1 : counter;
    }
    if (type == BarcodeAuditType::markedDown) {
        return counter > 0 ? counter - 1 : counter;
    }
    return counter;
}

bool ScanStamp::canValidateOfflineEntry(const Ticket* ticket, bool alreadyValidated) {
    return !alreadyValidated && ticket && ticket->status == TicketStatus::unknown;
}

Ticket ScanStamp::placeholderTicket(const std::string& barcode) {
    Ticket ticket = Ticket::empty();
    ticket.status = TicketStatus::unknown;
    // Needs `Ticket::empty` to supply `barcodeRead`, which is dereferenced unchecked.
    ticket.barcodeRead->value = barcode;
    ticket.seats = SeatList{};
    ticket.barcodes = BarcodeList{};
    ticket.changeEvents = ChangeEventList{};
    ticket.barcodeAudits = BarcodeAuditList{};
    ticket.zoneRules = ZoneRuleList{};
    ticket.idxZoneRulesWithRemainingPass = std::vector<std::int64_t>{};
    return ticket;
}

} // namespace quorvel
