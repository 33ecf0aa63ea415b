// The status decision and the local lookups of ScanTicketManager.
#include "core/application/service/scan_ticket_manager.h"

#include "core/domain/enum/ticket_status.h"
#include "core/domain/model/zone_rule.h"
#include "core/domain/value_object/resource_id.h"
#include "core/platform/log.h"

#include <algorithm>

namespace quorvel {

namespace {

// A gate id as chosen and as a gate price names it: an IRI and its bare id are the same gate.
bool sameScanGate(const std::string& a, const std::string& b) {
    // Equal texts match at once, even when they have no last segment to compare.
    if (a == b) {
        return true;
    }
    // Without the empty test, two different ids that both lack a last segment would count as one
    // gate.
    const auto key = resource_id::lastSegment(a);
    return !key.empty() && key == resource_id::lastSegment(b);
}

// A ticket with no read barcode, or one whose barcode has no status, counts as active; a status
// other than 0 does not.
bool barcodeIsActive(const Ticket& ticket) {
    return !ticket.barcodeRead || ticket.barcodeRead->status.value_or(0) == 0;
}

} // namespace

ScanTicketManager::ScanTicketManager(Repositories repositories, std::shared_ptr<const ScanSettings> settings,
                                     std::shared_ptr<const Clock> clock)
    : _repositories(std::move(repositories)), _settings(std::move(settings)), _clock(std::move(clock)) {}

bool ScanTicketManager::isGateExcluded(const Ticket& ticket, const std::string& gateId) {
    // An absent list excludes no gate.
    return ticket.gatesIdExcluded &&
           std::any_of(ticket.gatesIdExcluded->begin(), ticket.gatesIdExcluded->end(),
                       [&](const std::string& id) { return sameScanGate(id, gateId); });
}

DateTime ScanTicketManager::now() const {
    return DateTime::now(*_clock);
}

StatusCheckResult ScanTicketManager::statusChecker(Ticket& ticket, const Gate* gate,
                                                   std::optional<std::int64_t> auditType,
                                                   std::optional<std::int64_t> idxZoneRuleChosen,
                                                   std::optional<bool> needToStamp) const {
    // Every rule below is judged at this one instant, so a slow loop cannot judge two rules at
    // different times.
    const DateTime checkedAt = now();
    // Emptied on each call, so indexes from an earlier check of the same ticket do not linger. An
    // early refusal therefore leaves an empty list, not an absent one.
    ticket.idxZoneRulesWithRemainingPass = std::vector<std::int64_t>{};
    // Ends the check with a stamp due at once and the caller's index handed back. Without a status
    // to set, the ticket keeps the one it came with.
    auto refuse = [&](std::optional<std::int64_t> status, std::int64_t type) {
        if (status) {
            ticket.status = *status;
        }
        return StatusCheckResult{idxZoneRuleChosen, true, type};
    };

    // The refusals run in order and the first that applies wins. A refunded ticket that has also
    // expired ends as refunded, not as incorrectValidityPeriod.
    if (ticket.status == TicketStatus::canceled) {
        return refuse(std::nullopt, BarcodeAuditType::ticketCanceled);
    }
    if (ticket.isInsuranceRefund == true) {
        return refuse(TicketStatus::refunded, BarcodeAuditType::ticketCanceled);
    }
    if (ticket.barcodeRead && ticket.barcodeRead->status == 1) {
        return refuse(std::nullopt, BarcodeAuditType::barcodeCanceled);
    }
    if (ticket.isPriceExcluded == true) {
        return refuse(TicketStatus::priceExcluded, BarcodeAuditType::priceExcluded);
    }
    // With no gate given the exclusion cannot be tested and is passed over. The stamp type is
    // shared with the price refusal; the ticket's status tells the two apart.
    if (gate && isGateExcluded(ticket, gate->id)) {
        return refuse(TicketStatus::gateExcluded, BarcodeAuditType::priceExcluded);
    }
    // A missing bound leaves that side of the period open.
    if ((ticket.validityEndAt && ticket.validityEndAt->isBefore(now())) ||
        (ticket.validityStartAt && ticket.validityStartAt->isAfter(now()))) {
        return refuse(TicketStatus::incorrectValidityPeriod, BarcodeAuditType::expired);
    }
    // This is for an absent list. An empty one goes on, finds no rule in the loop and is settled
    // by passRemaining. An external ticket keeps its status here and is stamped only if the caller
    // asked for it.
    if (!ticket.zoneRules) {
        if (ticket.isScanExternal == true || ticket.isExternal == true) {
            return {-1, needToStamp.value_or(false), auditType};
        }
        ticket.status = TicketStatus::noRules;
        log::w("No access rights found for this ticket !");
        return {-1, true, BarcodeAuditType::noRules};
    }
    // A rule chosen by the caller is returned without testing its time or its passages, and the
    // status stays as it was. A negative index means no choice, and the search below runs.
    if (idxZoneRuleChosen && *idxZoneRuleChosen >= 0) {
        return {idxZoneRuleChosen, true, auditType};
    }

    const auto& rules = *ticket.zoneRules;
    // The first active rule whose time matches decides, so list order matters. Take an inactive
    // rule, then one outside its time with 2 passes left, then one whose time matches but whose
    // passages are used up: index 1 is remembered and the answer is index 2 with allPassed.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const ZoneRule& rule = *rules[i];
        if (!rule.active) {
            continue;
        }
        if (!rule.matchTime(checkedAt, ticket)) {
            // Relies on calculatePassCount having run on this ticket. The stored index is a
            // position in zoneRules, so it holds only while that list keeps its order.
            if (rule.passRemaining > 0) {
                ticket.idxZoneRulesWithRemainingPass->push_back(std::int64_t(i));
            }
            continue;
        }
        const auto index = std::int64_t(i);
        // Set before the passage test, so a ticket refused as allPassed carries the count too.
        ticket.warningPassages = rule.getWarningPassagesCount(checkedAt, ticket);
        if (!rule.matchAllowedPassages(ticket)) {
            ticket.status = TicketStatus::allPassed;
            return {index, true, BarcodeAuditType::allPassed};
        }
        // Both cases change the status alone: the answer is still a marked entry, which
        // getResultDisplay shows as a warning. A passage warning hides a broken minimum interval,
        // and when neither applies the status is left as it was.
        if (*ticket.warningPassages >= 1) {
            ticket.status = TicketStatus::warningPassages;
        } else if (!rule.matchMinInterval(checkedAt, ticket)) {
            ticket.status = TicketStatus::minInterval;
        }
        return {index, needToStamp.value_or(false), BarcodeAuditType::marked};
    }

    // No rule matched the time. An absent count reads as 0, so a ticket with nothing left is
    // reported as used up, and noValidRules is kept for tickets that still have passes.
    if (ticket.passRemaining.value_or(0) < 1) {
        ticket.status = TicketStatus::allPassed;
        return {-1, true, BarcodeAuditType::allPassed};
    }
    ticket.status = TicketStatus::noValidRules;
    const bool choice = _settings->zoneAccessRightChoiceEnable();
    log::w("No valid access rights found on the " + std::to_string(rules.size()) +
           " access rights available, choice enable=" + (choice ? "true" : "false"));
    // With the choice disabled the refusal is stamped now. With it enabled the caller's own stamp
    // wishes go back unchanged, and a later call with a chosen index returns early, before this
    // search.
    if (!choice) {
        return {-1, true, BarcodeAuditType::noValidRules};
    }
    return {-1, needToStamp.value_or(false), auditType};
}

bool ScanTicketManager::isZoneRuleChoiceEnabled() const {
    return _settings->zoneAccessRightChoiceEnable();
}

ResultDisplayStatus ScanTicketManager::getResultDisplay(const Ticket& ticket) const {
    // A ticket not yet judged has no status; it reads as -1.
    const auto status = ticket.status.value_or(-1);
    const bool refunded = ticket.isInsuranceRefund == true;
    const bool proofRequired = ticket.isPriceProofRequired == true;
    // A valid ticket whose price needs a proof does not stop here: it falls through to the warning
    // below.
    if (status == TicketStatus::valid && !refunded && !proofRequired && barcodeIsActive(ticket)) {
        return ResultDisplayStatus::valid;
    }
    // A marked-down ticket is shown as valid without looking at its refund, proof or barcode.
    if (status == TicketStatus::markedDown) {
        return ResultDisplayStatus::valid;
    }
    // With the choice enabled this status is a warning, since an entry on a chosen rule is still
    // possible; with it disabled the ticket ends as notValid.
    if (status == TicketStatus::noValidRules && _settings->zoneAccessRightChoiceEnable() && !refunded &&
        barcodeIsActive(ticket)) {
        return ResultDisplayStatus::warning;
    }
    // A cancelled barcode is refused, whatever proof its price asks for.
    if ((status == TicketStatus::valid && proofRequired && barcodeIsActive(ticket)) ||
        status == TicketStatus::minInterval || status == TicketStatus::warningPassages) {
        return ResultDisplayStatus::warning;
    }
    return ResultDisplayStatus::notValid;
}

Ticket& ScanTicketManager::calculatePassCount(Ticket& ticket) {
    // Both totals restart from zero, so calling this again on the same stamps gives the same
    // figures. A ticket without a rule list ends with 0 and 0, not with absent counts.
    ticket.passCount = 0;
    ticket.passRemaining = 0;
    if (!ticket.zoneRules) {
        return ticket;
    }
    for (const auto& rule : *ticket.zoneRules) {
        // The rule object is shared, so whoever else holds it sees the new count.
        rule->passRemaining = rule->allowedPassages;
        if (ticket.barcodeAudits) {
            for (const auto& stamp : *ticket.barcodeAudits) {
                // A stamp spends a passage only if it is linked to a rule, matches this one, is an
                // entry and has not been cancelled. With 3 allowed passages, two such entries and
                // one refusal leave 1.
                if (!stamp || !stamp->zoneRule || !rule->matchesAudit(*stamp) || !stamp->type ||
                    !BarcodeAuditType::isEntry(*stamp->type) ||
                    !stamp->cancelBarcodeAudit.value_or("").empty()) {
                    continue;
                }
                // The floor at zero keeps a surplus on one rule from eating into another's passes
                // in the ticket's total: 2 allowed and three entries give 0, not -1.
                if (rule->passRemaining > 0) {
                    --rule->passRemaining;
                }
            }
        }
        *ticket.passCount += rule->allowedPassages;
        *ticket.passRemaining += rule->passRemaining;
    }
    return ticket;
}

QCoro::Task<std::vector<Ticket>> ScanTicketManager::getTicketsFromBarcode(std::string barcode) {
    FindArgs byValue;
    byValue.criteria = Json::object({{"barcode", barcode}});
    auto finding = _repositories.barcodes->find(std::move(byValue));
    const auto barcodes = co_await finding;
    std::vector<Ticket> tickets;
    if (barcodes.empty()) {
        log::i("Scan screen - No local ticket found for barcode : " + barcode);
        co_return tickets;
    }
    for (const auto& found : barcodes) {
        const std::string ticketId = found.ticket ? found.ticket->id : std::string();
        // The reference holds the id alone: its JSON is written without building the whole ticket's.
        log::i("ScanTicketManager - Ticket found in local database : " +
               (found.ticket ? Json::object({{"id", ticketId}}).dump() : std::string("null")));
        auto full = co_await getFullTicketById(ticketId);
        // A ticket that cannot be loaded in full is left out, so the result may be shorter than
        // the list of barcodes found.
        if (!full) {
            continue;
        }
        if (full->barcodes) {
            for (const auto& own : *full->barcodes) {
                // The ticket's own barcode object is taken because statusChecker and
                // getResultDisplay read its status. If two have this value, the last one stays.
                if (own && own->value == barcode) {
                    full->barcodeRead = own;
                }
            }
        }
        tickets.push_back(std::move(*full));
    }
    co_return tickets;
}

QCoro::Task<std::optional<Ticket>> ScanTicketManager::getFullTicketById(std::string id) {
    auto ticket = co_await _repositories.tickets->findOne(id);
    if (!ticket) {
        co_return std::nullopt;
    }
    // The loaded show's id comes first, and the stored reference serves only when there is no show
    // object.
    const std::string showId = ticket->show ? ticket->show->id : ticket->showIri.value_or("");
    auto show = co_await _repositories.shows->findOne(showId);
    if (!show) {
        // Without its show the ticket has no rules to be judged by: treated as not stored.
        log::e("ScanTicketManager - Ticket " + id + " cannot be loaded: its show " + showId +
               " is not in the local database");
        co_return std::nullopt;
    }
    ticket->show = std::make_shared<Show>(std::move(*show));
    Json criteria = Json::object({{"show_id", ticket->show->id}});
    // The event narrows the rules only when the show knows its event; otherwise the show's id is
    // the sole criterion.
    if (ticket->show->event) {
        criteria["event_id"] = ticket->show->event->id;
    }
    FindArgs byShow;
    byShow.criteria = std::move(criteria);
    auto rulesRead = _repositories.zoneRules->find(std::move(byShow));
    auto rules = co_await rulesRead;
    // A list is set even when no rule is found, which keeps statusChecker out of its noRules
    // branch. The count is then 0, so such a ticket can end as allPassed.
    ticket->zoneRules = ZoneRuleList{};
    for (auto& rule : rules) {
        ticket->zoneRules->push_back(std::make_shared<ZoneRule>(std::move(rule)));
    }
    FindArgs byTicket;
    byTicket.criteria = Json::object({{"ticket_id", ticket->id}});
    auto stampsRead = _repositories.barcodeAudits->find(std::move(byTicket));
    auto stamps = co_await stampsRead;
    ticket->barcodeAudits = BarcodeAuditList{};
    for (auto& stamp : stamps) {
        ticket->barcodeAudits->push_back(std::make_shared<BarcodeAudit>(std::move(stamp)));
    }
    // Has to come after both the rules and the stamps are in place, as it counts one against the
    // other.
    calculatePassCount(*ticket);
    co_return ticket;
}

QCoro::Task<std::optional<Ticket>> ScanTicketManager::getLiteTicketById(std::string id) {
    // No rules or stamps are attached and no passages are counted here; use getFullTicketById for
    // a ticket that is to be judged.
    co_return co_await _repositories.tickets->findOne(std::move(id));
}

// Swaps the presented ticket for the one of the same subscription that is valid now and ends
// soonest. Wherever no better ticket can be found or loaded, the presented one is returned
// unchanged.
QCoro::Task<Ticket> ScanTicketManager::resolveLocalSubscriptionForControl(Ticket ticket) {
    const std::string number = ticket.subNumber.value_or("");
    if (number.empty()) {
        co_return ticket;
    }
    FindArgs bySubscription;
    bySubscription.criteria = Json::object({{"subNumber", number}});
    // The choice is made among ten tickets at most.
    bySubscription.limit = 10;
    auto sharingRead = _repositories.tickets->find(std::move(bySubscription));
    const auto sharing = co_await sharingRead;
    if (sharing.size() < 2) {
        co_return ticket;
    }
    const Ticket winner = selectSoonestValidSubscription(ticket, sharing);
    if (winner.id == ticket.id) {
        co_return ticket;
    }
    log::i("ScanTicketManager - Subscription resolve by subNumber " + number + ": presented=" + ticket.id +
           " → active=" + winner.id + " (validityEndAt=" +
           (winner.validityEndAt ? winner.validityEndAt->toIso8601String() : std::string("null")) + ")");
    // The winner is loaded again because the search result has not been through the rule, stamp
    // and passage steps.
    auto full = co_await getFullTicketById(winner.id);
    if (!full) {
        co_return ticket;
    }
    if (ticket.barcodeRead && ticket.barcodeRead->value && full->barcodes && !full->barcodes->empty()) {
        // Cleared first, so that if the presented barcode is not among the winner's, the status of
        // a different barcode does not decide the scan.
        full->barcodeRead = nullptr;
        for (const auto& own : *full->barcodes) {
            if (own && own->value == ticket.barcodeRead->value) {
                full->barcodeRead = own;
                break;
            }
        }
    }
    co_return *full;
}

Ticket ScanTicketManager::selectSoonestValidSubscription(const Ticket& ticket,
                                                         const std::vector<Ticket>& tickets) const {
    const std::string number = ticket.subNumber.value_or("");
    if (number.empty()) {
        return ticket;
    }
    // These point into the caller's list, which must outlive them; the result is returned as a
    // copy.
    std::vector<const Ticket*> same;
    for (const auto& other : tickets) {
        if (other.subNumber.value_or("") == number) {
            same.push_back(&other);
        }
    }
    if (same.size() <= 1) {
        return ticket;
    }
    const DateTime at = now();
    std::vector<const Ticket*> valid;
    for (const auto* other : same) {
        const bool ended = other->validityEndAt && other->validityEndAt->isBefore(at);
        const bool started = !other->validityStartAt || other->validityStartAt->isBefore(at);
        if (!ended && started) {
            valid.push_back(other);
        }
    }
    if (valid.empty()) {
        return ticket;
    }
    // Tickets without an end go last, and equal ends keep their order. With ends in 30 days, none
    // and in 5 days, the one ending in 5 days comes first.
    std::stable_sort(valid.begin(), valid.end(), [](const Ticket* a, const Ticket* b) {
        if (!a->validityEndAt || !b->validityEndAt) {
            return a->validityEndAt.has_value() && !b->validityEndAt.has_value();
        }
        return a->validityEndAt->isBefore(*b->validityEndAt);
    });
    return *valid.front();
}

BarcodeAuditList ScanTicketManager::getMarkableDownBarcodeAuditList(const Ticket& ticket) const {
    BarcodeAuditList candidates;
    if (ticket.isScanExternal == true) {
        log::e("ScanTicketsManager - getMarkableDownBarcodeAuditList error : ticket is null");
        return candidates;
    }
    // Without stamps, or without a rule list to link them to, nothing can be given back.
    if (!ticket.barcodeAudits || !ticket.zoneRules) {
        return candidates;
    }
    for (const auto& stamp : *ticket.barcodeAudits) {
        // An entry already cancelled cannot be cancelled twice, and an id without a slash is not
        // taken as a synchronised one.
        if (!stamp || !stamp->type || !BarcodeAuditType::isEntry(*stamp->type) ||
            !stamp->cancelBarcodeAudit.value_or("").empty() || stamp->id.find('/') == std::string::npos) {
            continue;
        }
        for (const auto& rule : *ticket.zoneRules) {
            if (stamp->zoneRule && rule->id == stamp->zoneRule->id) {
                // The stamp is shared with the ticket, so this also changes the ticket's own
                // stamp, although the ticket is passed as const.
                stamp->zoneRule = rule;
                candidates.push_back(stamp);
            }
        }
    }
    return candidates;
}

} // namespace quorvel
