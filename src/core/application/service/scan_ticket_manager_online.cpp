// The server's side of ScanTicketManager: the online lookup, the external verification and the entries the
// verification admitted during the screen's life.
#include "core/application/http_client/api_errors.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "core/domain/model/zone_rule.h"
#include "core/domain/value_object/resource_id.h"
#include "core/platform/control_characters.h"
#include "core/platform/log.h"

#include <algorithm>
#include <set>

namespace quorvel {

namespace {

// An identifier names another when it is the same text or has the same non-empty last segment.
bool onlineSameResource(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    const auto key = resource_id::lastSegment(a);
    return !key.empty() && key == resource_id::lastSegment(b);
}

// The entries and the records kept with them when the server's stamps are linked and counted.
bool isSessionCountedType(std::int64_t type) {
    // Belonging to this set does not by itself spend a passage: calculatePassCount makes its own
    // test for entries.
    return BarcodeAuditType::isEntry(type) || type == BarcodeAuditType::offlineAccepted ||
           type == BarcodeAuditType::surveyAnswer;
}

// What a swallowed failure of a server check tells the log: the answer's status, "Timeout", 599 for a request
// that got no answer (as the server client reads that status), or the failure.
std::string onlineFailureText(const std::exception& error) {
    if (const auto* api = dynamic_cast<const ApiError*>(&error)) {
        // A timeout is tested first because it is logged without a status; another answer gives
        // its status and then its message, such as 404 followed by the text.
        return api->isTimeout() ? "Timeout" : std::to_string(api->status()) + " " + api->quotedMessage();
    }
    if (dynamic_cast<const TransportError*>(&error)) {
        return std::string("599 ") + error.what();
    }
    return error.what();
}

// Covers an error answer, no answer and an answer that cannot be read.
bool isServerFailure(const std::exception& error) {
    return dynamic_cast<const ApiError*>(&error) || dynamic_cast<const TransportError*>(&error) ||
           dynamic_cast<const JsonReadError*>(&error);
}

void logSwallowed(const std::string& prefix, const std::string& barcode, const std::exception& error) {
    const std::string line = prefix + barcode + " (" + onlineFailureText(error) + ")";
    // Trouble with the server is logged as a warning. Anything else, such as a failure of the
    // local reads made during the online lookup, is logged as an error.
    if (isServerFailure(error)) {
        log::w(line);
    } else {
        log::e(line);
    }
}

// The ticket status the server's latest stamp stands for.
std::int64_t statusOfLatestStamp(std::int64_t type) {
    // The result goes through getResultDisplay like a local status, so each mapping also decides
    // what the agent sees.
    switch (type) {
    case BarcodeAuditType::marked:
    case BarcodeAuditType::markedWithForce:
    case BarcodeAuditType::markedWithCheck:
    // A mark-down maps to valid, not to TicketStatus::markedDown, so the refund, proof and barcode
    // tests of getResultDisplay still apply.
    case BarcodeAuditType::markedDown:
    case BarcodeAuditType::markedManual:
    case BarcodeAuditType::checkExternal:
        return TicketStatus::valid;
    case BarcodeAuditType::ticketCanceled:
        return TicketStatus::canceled;
    case BarcodeAuditType::allPassed:
        return TicketStatus::allPassed;
    // Not mapped to TicketStatus::noValidRules, which would be shown as a warning when rule choice
    // is enabled; this status is shown as not valid.
    case BarcodeAuditType::noValidRules:
        return TicketStatus::incorrectValidityPeriod;
    case 5:
        return TicketStatus::refused;
    case BarcodeAuditType::unknown:
    case BarcodeAuditType::unknownOffline:
        return TicketStatus::unknown;
    // A type not listed above is refused, so a new stamp type admits nobody until it is added
    // here.
    default:
        return TicketStatus::refused;
    }
}

// When no barcode of the ticket has this value, barcodeRead keeps what the server sent. Among
// equal values the last one stays.
void setBarcodeRead(Ticket& ticket, const std::string& barcode) {
    if (!ticket.barcodes) {
        return;
    }
    for (const auto& own : *ticket.barcodes) {
        if (own && own->value == barcode) {
            ticket.barcodeRead = own;
        }
    }
}

// The stamping time comes first and the creation time stands in for it. A stamp with neither gives
// 0, which puts it behind the dated ones when sorted newest first.
std::int64_t stampTimeOf(const BarcodeAudit& stamp) {
    if (stamp.compostedAt) {
        return stamp.compostedAt->microsecondsSinceEpoch();
    }
    return stamp.createdAt ? stamp.createdAt->microsecondsSinceEpoch() : 0;
}

} // namespace

bool ScanTicketManager::isBarcodeNeedToVerifyExternally(const std::string& barcode) const {
    // A level of 0 turns the check off. The length is exact: the three letters and nine more
    // characters.
    if (_settings->pmpCheckLevel() > 0 && barcode.rfind("PMP", 0) == 0 && barcode.size() == 12) {
        return true;
    }
    // The size limits count the prefix, so 246 must be followed by 5 to 17 more digits. One
    // character that is not a digit rules the barcode out.
    if (_settings->vvtCheckLevel() > 0 && barcode.rfind("246", 0) == 0 && barcode.size() >= 8 &&
        barcode.size() <= 20 &&
        std::all_of(barcode.begin(), barcode.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return true;
    }
    return false;
}

// Asks the server for the barcode's tickets and passes each through _keepZoneOfOnlineTicket, which
// drops those without rules for this zone.
QCoro::Task<std::vector<Ticket>>
ScanTicketManager::getTicketWithApiFromBarcode(std::string barcode, std::vector<Event> events, Zone zone) {
    std::vector<Ticket> result;
    std::vector<Ticket> answered;
    try {
        auto lookup =
            _repositories.ticketsByBarcode->findByZoneAndBarcode(zone.id, barcode, "withSameSubNumber");
        answered = co_await lookup;
    } catch (const std::exception& error) {
        logSwallowed("CheckOnline - Error on external ticket found for barcode : ", barcode, error);
        co_return result;
    }
    // Handled apart from the request: if the third ticket fails, the two already kept are still
    // returned.
    try {
        for (auto& ticket : answered) {
            log::i("CheckOnline - Ticket found in server database : " + ticket.toJson().dump());
            // A ticket without an id is skipped before any local read is made for it.
            if (ticket.id.empty()) {
                continue;
            }
            // The ticket is moved out here, so its entry in the answer must not be read
            // afterwards.
            auto keeping = _keepZoneOfOnlineTicket(std::move(ticket), barcode, events, zone);
            auto kept = co_await keeping;
            if (kept) {
                result.push_back(std::move(*kept));
            }
        }
    } catch (const std::exception& error) {
        logSwallowed("CheckOnline - Error on external ticket found for barcode : ", barcode, error);
        co_return result;
    }
    if (result.empty()) {
        log::i("CheckOnline - No external ticket found for barcode : " + barcode);
    }
    co_return result;
}

QCoro::Task<std::optional<Ticket>>
ScanTicketManager::_keepZoneOfOnlineTicket(Ticket ticket, const std::string& barcode,
                                           const std::vector<Event>& events, const Zone& zone) {
    ticket.isExternal = true;
    setBarcodeRead(ticket, barcode);

    // These copies share ownership, so the show, its event and the rules read through them stay
    // alive across the awaits below.
    const ShowPtr show = ticket.show;
    const EventPtr event = show ? show->event : nullptr;
    // Rules can come from the show or from the event's zone events; one source is enough to go on.
    const bool hasShowRules = show && show->zoneRules && !show->zoneRules->empty();
    const bool hasZoneEvents = event && event->zoneEvents && !event->zoneEvents->empty();
    if (!show || (!hasShowRules && !hasZoneEvents)) {
        log::w("CheckOnline - No access right on external ticket found for barcode : " + barcode);
        co_return std::nullopt;
    }
    const ZoneEventList noZoneEvents;
    const ZoneEventList& zoneEvents = hasZoneEvents ? *event->zoneEvents : noZoneEvents;

    // The rules of the current zone: the show's own whose zone event is of this zone, then every rule of the
    // event's zone events of this zone; one object once.
    ZoneRuleList rules;
    // Compares the objects, not their ids. A null rule is dropped, which lets later steps use each
    // kept rule without testing it.
    auto keep = [&rules](const ZoneRulePtr& rule) {
        if (rule && std::find(rules.begin(), rules.end(), rule) == rules.end()) {
            rules.push_back(rule);
        }
    };
    if (hasShowRules) {
        // The show's rules go in first, and statusChecker takes the first rule that matches, so
        // they come before those of the zone events. If the show has A for this zone and B for
        // another, and this zone's event holds A and C, the list is A, C.
        for (const auto& rule : *show->zoneRules) {
            ZoneEventPtr ruleZoneEvent;
            for (const auto& zoneEvent : zoneEvents) {
                if (zoneEvent && zoneEvent->id == rule->zoneEvent) {
                    ruleZoneEvent = zoneEvent;
                }
            }
            // A rule whose zone event is not in the list cannot be placed in a zone and is left
            // out.
            if (ruleZoneEvent && onlineSameResource(ruleZoneEvent->zone, zone.id)) {
                keep(rule);
            }
        }
    }
    for (const auto& zoneEvent : zoneEvents) {
        if (zoneEvent && onlineSameResource(zoneEvent->zone, zone.id)) {
            for (const auto& rule : zoneEvent->zoneRules) {
                keep(rule);
            }
        }
    }
    // A ticket for another zone is dropped rather than kept with an empty list, which
    // statusChecker could report as used up.
    if (rules.empty()) {
        log::w("CheckOnline - No zone matching on external ticket found for barcode : " + barcode);
        co_return std::nullopt;
    }
    ticket.zoneRules = rules;

    // The stamps of the current zone.
    if (ticket.barcodeAudits) {
        BarcodeAuditList stamps;
        for (const auto& stamp : *ticket.barcodeAudits) {
            if (!stamp) {
                continue;
            }
            const auto type = stamp->type.value_or(-1);
            if (!stamp->zoneRule) {
                // A stamp without a rule is kept when it records neither an entry nor a mark-down,
                // such as a refusal. Without a rule, an entry or a mark-down cannot be tied to
                // this zone.
                if (!BarcodeAuditType::isEntry(type) && type != BarcodeAuditType::markedDown) {
                    stamps.push_back(stamp);
                }
                continue;
            }
            const bool ofZoneEvent = std::any_of(zoneEvents.begin(), zoneEvents.end(), [&](const auto& ze) {
                return ze && ze->id == stamp->zoneRule->zoneEvent && ze->zone == zone.id;
            });
            const bool ofKeptRule = std::any_of(rules.begin(), rules.end(), [&](const auto& rule) {
                return rule->id == stamp->zoneRule->id;
            });
            // Either link is enough: the zone event of the stamp's rule, or a rule kept above.
            if (ofZoneEvent || ofKeptRule) {
                stamps.push_back(stamp);
            }
        }
        ticket.barcodeAudits = std::move(stamps);
    }

    // Downloaded or not, a ticket with rules of this zone is kept: the test only tells the log.
    if (_settings->externalCheckLevel() == 1) {
        const bool knownEvent = event && std::any_of(events.begin(), events.end(), [&](const Event& known) {
                                    return onlineSameResource(known.id, event->id);
                                });
        // Stays true when download by show is off, so the event alone then decides what is logged.
        bool knownShow = true;
        if (_settings->downloadByShowEnable()) {
            FindArgs everyShow;
            // Without this limit a stored show outside a shorter result would be taken as not
            // downloaded.
            everyShow.limit = FindArgs::everyRow;
            auto showsRead = _repositories.shows->find(std::move(everyShow));
            const auto shows = co_await showsRead;
            knownShow = std::any_of(shows.begin(), shows.end(),
                                    [&](const Show& stored) { return stored.id == show->id; });
            if (!knownShow) {
                log::w("CheckOnline - Show " + show->id +
                       " not in downloaded shows for barcode : " + barcode);
            }
        }
        if (!knownEvent || !knownShow) {
            log::i("CheckOnline - Event not in downloaded list, accepting via matched zone rules for barcode "
                   ": " +
                   barcode);
        }
    }

    co_await _applyLocalPrices(ticket);
    // Comes last because it links the stamps to the rules chosen above and counts them; run before
    // the filtering, it would count other zones' stamps.
    _enrichExternalScanTicket(ticket, zone.id, barcode);
    co_return ticket;
}

QCoro::Task<> ScanTicketManager::_applyLocalPrices(Ticket& ticket) {
    // Without a seat list there is no price to look up, and the ticket's price fields stay as the
    // server sent them.
    if (!ticket.seats) {
        co_return;
    }
    // The proof fields are rebuilt from the seats, so what they held before does not mix with what
    // is gathered here.
    ticket.isPriceProofRequired = false;
    ticket.priceProofDescriptions = "";
    for (const auto& seat : *ticket.seats) {
        if (!seat) {
            continue;
        }
        // The price reference is preferred to the id of the attached price object, which is used
        // only when the reference is absent.
        const std::string priceId = seat->priceIri.value_or(seat->price ? seat->price->id : std::string());
        FindArgs byPrice;
        byPrice.criteria = Json::object({{"price_id", priceId}});
        // The arguments are not moved, since the gate price lookup below uses them again.
        auto zonePricesRead = _repositories.zonePrices->find(byPrice);
        const auto zonePrices = co_await zonePricesRead;
        // One matching row is enough, and no later seat takes the exclusion back. statusChecker
        // then refuses the ticket as priceExcluded.
        if (!zonePrices.empty()) {
            ticket.isPriceExcluded = true;
        }
        auto gatePricesRead = _repositories.gatePrices->find(byPrice);
        const auto gatePrices = co_await gatePricesRead;
        std::vector<std::string> gates;
        for (const auto& gatePrice : gatePrices) {
            if (gatePrice.gate) {
                gates.push_back(*gatePrice.gate);
            }
        }
        ticket.gatesIdExcluded = std::move(gates);
        if (seat->price && seat->price->isProofRequired == true) {
            ticket.isPriceProofRequired = true;
            const auto description = seat->price->proofDescription.value_or("");
            // Descriptions are joined in seat order with a line break between them, so two seats
            // that need different proofs show both.
            ticket.priceProofDescriptions = ticket.priceProofDescriptions->empty()
                                                ? description
                                                : *ticket.priceProofDescriptions + "\n" + description;
        }
    }
}

QCoro::Task<std::vector<Ticket>> ScanTicketManager::verifyExternally(std::string agent, std::string barcode,
                                                                     std::string deviceId, std::string mode,
                                                                     std::string zoneId) {
    std::vector<Ticket> result;
    // The request and the handling of its answer share one try block: a failure in either gives an
    // empty list.
    try {
        ExternalCheckRequest request{agent, barcode, deviceId, mode, zoneId};
        auto check = _repositories.externalScan->verifyExternalByBarcode(std::move(request));
        auto answered = co_await check;
        for (auto& ticket : answered) {
            if (ticket.id.empty()) {
                continue;
            }
            log::i("VerifyExternally - Ticket found in server database : " + ticket.toJson().dump());
            // This mark lets statusChecker pass a ticket that has no rule list, and makes
            // getMarkableDownBarcodeAuditList return nothing for it.
            ticket.isScanExternal = true;
            setBarcodeRead(ticket, barcode);
            // Found before the session's entries are merged in, so that the server's stamps alone
            // set the status; an entry remembered on this device could otherwise turn a later
            // refusal into valid.
            BarcodeAuditPtr latest;
            if (ticket.barcodeAudits) {
                for (const auto& stamp : *ticket.barcodeAudits) {
                    // Stamps without a positive stamping time are ignored. Only a strictly later
                    // one replaces the current choice, so of two at the same instant the first
                    // stays.
                    if (stamp && stamp->compostedAt && stamp->compostedAt->microsecondsSinceEpoch() > 0 &&
                        (!latest || stamp->compostedAt->isAfter(*latest->compostedAt))) {
                        latest = stamp;
                    }
                }
            }
            // With no dated stamp the ticket keeps the status it was answered with.
            if (latest) {
                ticket.status = statusOfLatestStamp(latest->type.value_or(-1));
            }
            _enrichExternalScanTicket(ticket, zoneId, barcode);
            result.push_back(std::move(ticket));
            // One ticket at most is returned: the first in the answer that has an id.
            break;
        }
    } catch (const std::exception& error) {
        logSwallowed("VerifyExternally - Error on external ticket found for barcode : ", barcode, error);
        co_return std::vector<Ticket>{};
    }
    if (result.empty()) {
        log::i("VerifyExternally - No external ticket found for barcode : " + barcode);
    }
    co_return result;
}

void ScanTicketManager::recordExternalScanSession(const std::string& barcode, const Ticket& ticket,
                                                  const std::string& zoneId, std::int64_t idxZoneRuleChosen) {
    const auto status = ticket.status.value_or(-1);
    // Only an admitted ticket is remembered. A refused scan added here would take a passage off
    // the next check.
    if (!ticket.zoneRules || ticket.zoneRules->empty() ||
        (status != TicketStatus::valid && status != TicketStatus::minInterval &&
         status != TicketStatus::warningPassages)) {
        return;
    }
    // A negative index, such as the -1 statusChecker gives when no rule was picked, falls back to
    // the first rule. An index past the end records nothing: with two rules, -1 becomes 0 and 2 is
    // dropped.
    const auto index = std::max<std::int64_t>(idxZoneRuleChosen, 0);
    if (index >= std::int64_t(ticket.zoneRules->size())) {
        return;
    }
    const DateTime at = now();
    auto stamp = std::make_shared<BarcodeAudit>();
    // The escaped text goes into the stamp's id and barcode, while the session stays keyed by the
    // raw barcode because the merge looks it up that way.
    const std::string storedBarcode = escapeControlCharacters(barcode);
    stamp->id = "external-session-" + storedBarcode + "-" + std::to_string(at.millisecondsSinceEpoch());
    // A new ticket holding the id alone, so the session does not keep the whole scanned ticket and
    // its stamps alive.
    stamp->ticket = std::make_shared<Ticket>();
    stamp->ticket->id = ticket.id;
    stamp->zoneRule = (*ticket.zoneRules)[std::size_t(index)];
    stamp->barcode = storedBarcode;
    stamp->type = BarcodeAuditType::marked;
    stamp->status = barcode_audit_status::received;
    // Must be set: _mergeSessionExternalAudits reads this time of a remembered entry without
    // testing it.
    stamp->compostedAt = at;
    stamp->createdAt = at;
    stamp->updatedAt = at;
    stamp->zone = std::make_shared<Zone>();
    stamp->zone->id = zoneId;
    stamp->nbPostHttp = 0;
    auto& session = _externalSession[barcode];
    // Inserting at the front keeps the newest first, which is what lets the cut below drop the
    // oldest. With 50 kept, the next entry pushes out the last one.
    session.insert(session.begin(), std::move(stamp));
    if (session.size() > maxSessionStamps) {
        session.resize(maxSessionStamps);
    }
}

void ScanTicketManager::_enrichExternalScanTicket(Ticket& ticket, const std::string& zoneId,
                                                  const std::string& barcode) const {
    // The order matters. Merged entries need a rule before they can count, so linking follows the
    // merge, and calculatePassCount runs last because it ignores stamps without a rule.
    _mergeSessionExternalAudits(ticket, barcode);
    if (!ticket.barcodeAudits) {
        ticket.barcodeAudits = BarcodeAuditList{};
    }
    _linkExternalAuditsToZoneRules(ticket, zoneId);
    _normalizeExternalBarcodeAudits(ticket);
    calculatePassCount(ticket);
}

void ScanTicketManager::_mergeSessionExternalAudits(Ticket& ticket, const std::string& barcode) const {
    const auto found = _externalSession.find(barcode);
    if (found == _externalSession.end()) {
        return;
    }
    for (const auto& remembered : found->second) {
        // The server's own record of the same passage: within 5 whole seconds either side.
        const bool known =
            ticket.barcodeAudits &&
            std::any_of(ticket.barcodeAudits->begin(), ticket.barcodeAudits->end(), [&](const auto& s) {
                // A refusal or an undated stamp close in time is not the same passage, so it does
                // not stop the remembered entry from being added.
                if (!s || !s->type || !isSessionCountedType(*s->type) || !s->compostedAt) {
                    return false;
                }
                // The cast drops the fraction toward zero: 4.9 seconds apart becomes 4 and is the
                // same passage, while exactly 5 is a separate one. The absolute value allows for
                // either clock being ahead.
                const auto apart = std::chrono::duration_cast<std::chrono::seconds>(
                    s->compostedAt->difference(*remembered->compostedAt));
                return std::abs(apart.count()) < 5;
            });
        if (known) {
            continue;
        }
        if (!ticket.barcodeAudits) {
            ticket.barcodeAudits = BarcodeAuditList{};
        }
        // A copy: linking it to this ticket's rules must not change the session's record.
        ticket.barcodeAudits->push_back(std::make_shared<BarcodeAudit>(*remembered));
    }
}

void ScanTicketManager::_linkExternalAuditsToZoneRules(Ticket& ticket, const std::string& zoneId) const {
    // With no rules there is nothing to link to, and the stamps keep what they hold.
    if (!ticket.zoneRules || ticket.zoneRules->empty() || !ticket.barcodeAudits) {
        return;
    }
    const auto& rules = *ticket.zoneRules;
    for (const auto& stamp : *ticket.barcodeAudits) {
        if (!stamp || !stamp->type || !isSessionCountedType(*stamp->type)) {
            continue;
        }
        // Three attempts, from the surest to the loosest: the rule the stamp names, then the first
        // rule if the stamp is of this zone, then the single rule when there is just one.
        ZoneRulePtr linked;
        if (stamp->zoneRule) {
            for (const auto& rule : rules) {
                if (onlineSameResource(rule->id, stamp->zoneRule->id)) {
                    linked = rule;
                    break;
                }
            }
        }
        // Reached when the stamp has no rule or names one that is not in the list. The first rule
        // then takes the passage, so that it still counts against the ticket.
        if (!linked && stamp->zone && onlineSameResource(stamp->zone->id, zoneId)) {
            linked = rules.front();
        }
        if (!linked && rules.size() == 1) {
            linked = rules.front();
        }
        // With several rules and a stamp of another zone there is no basis for choosing, and its
        // rule field is left as it was. Otherwise the stamp now points to the ticket's own rule
        // object.
        if (linked) {
            stamp->zoneRule = linked;
        }
        if (!stamp->status) {
            stamp->status = barcode_audit_status::received;
        }
    }
}

void ScanTicketManager::_normalizeExternalBarcodeAudits(Ticket& ticket) {
    if (!ticket.barcodeAudits) {
        return;
    }
    for (const auto& stamp : *ticket.barcodeAudits) {
        // Linking returns early for a ticket without rules, so its stamps get their missing status
        // here. One already set is not replaced.
        if (stamp && stamp->type && isSessionCountedType(*stamp->type) && !stamp->status) {
            stamp->status = barcode_audit_status::received;
        }
    }
    // Newest first, as in the session. Null and undated stamps read as 0 and go after those dated
    // later than the epoch, and equal times keep their order.
    std::stable_sort(ticket.barcodeAudits->begin(), ticket.barcodeAudits->end(),
                     [](const BarcodeAuditPtr& a, const BarcodeAuditPtr& b) {
                         return (a ? stampTimeOf(*a) : 0) > (b ? stampTimeOf(*b) : 0);
                     });
}

} // namespace quorvel
