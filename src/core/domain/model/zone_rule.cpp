/*
 * Reads and writes zone rules and decides whether a ticket may pass under one at a given time. The
 * checks combine the rule's own limits with the ticket's show times and its barcode audits. They
 * are independent of each other, so a caller has to combine their answers. Matching an audit to
 * the rule is the shared base: the interval and warning checks build on countsAsPassage, while the
 * passage limit uses the match and the audit type alone. Missing or unparsable settings end in a
 * fixed answer instead of an exception, and that answer differs by check.
 */
#include "core/domain/model/zone_rule.h"

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/value_object/duration_text.h"
#include "core/domain/value_object/resource_id.h"

#include <algorithm>

namespace quorvel {

namespace {

// The "@id" of an embedded object, when it has one.
const Json* embeddedId(const Json& value) {
    if (!value.is_object())
        return nullptr;
    // The returned pointer refers into the given value and is valid only while that value is
    // neither changed nor destroyed.
    const auto found = value.find("@id");
    return found == value.end() || found->is_null() ? nullptr : &*found;
}

// Zero leaves the show time unshifted when no delta is set. A present text is handed to the
// parser, so callers keep this inside a try block.
Duration durationOrZero(const std::optional<std::string>& text) {
    return text ? parseDurationText(*text) : Duration::zero();
}

constexpr const char* kWindow = "WINDOW";
constexpr const char* kDelta = "DELTA";

} // namespace

std::string ZoneRule::resourceKey(const std::string& id) {
    return resource_id::lastSegment(id);
}

// Brings the different input shapes to the flat form that read expects. An embedded or textual
// "zoneEvent" ends up as text under "zone_event", the key toJson writes, so a stored rule without
// "zoneEvent" keeps its value.
ZoneRule ZoneRule::fromJson(Json map) {
    json::copyId(map);
    if (map.is_object()) {
        // The count is read as a required integer, so both a missing key and a null have to become
        // 0 first. Zero means no limit in matchAllowedPassages.
        if (!map.contains("allowedPassages") || map["allowedPassages"].is_null())
            map["allowedPassages"] = 0;
        if (const auto zoneEvent = map.find("zoneEvent"); zoneEvent != map.end() && !zoneEvent->is_null()) {
            if (const Json* id = embeddedId(*zoneEvent))
                map["zone_event"] = *id;
            else if (zoneEvent->is_string())
                map["zone_event"] = *zoneEvent;
        }
        if (const auto show = map.find("show"); show != map.end()) {
            // The id lives inside the object that is being overwritten, so a separate copy is made
            // before the assignment replaces it.
            if (const Json* id = embeddedId(*show))
                *show = Json(*id);
        }
    }
    return read(std::move(map));
}

ZoneRule ZoneRule::read(Json map) {
    const JsonReader in(map, "ZoneRule");
    ZoneRule rule;
    rule.id = in.text("id");
    rule.zoneEvent = in.optionalText("zone_event").value_or("");
    rule.eventIri = in.optionalText("eventIri").value_or("");
    rule.show = in.optionalText("show").value_or("");
    rule.type = in.optionalText("type").value_or("");
    rule.allowedPassages = in.integer("allowedPassages");
    rule.passRemaining = in.optionalInteger("passRemaining").value_or(0);
    rule.startDate = in.optionalDateTime("startDate");
    rule.endDate = in.optionalDateTime("endDate");
    rule.deltaStartAt = in.optionalText("deltaStartAt");
    rule.deltaEndAt = in.optionalText("deltaEndAt");
    rule.minInterval = in.optionalText("minInterval");
    rule.warningPassages = in.optionalInteger("warningPassages");
    rule.warningDelayInterval = in.optionalText("warningDelayInterval");
    // A rule that says nothing about being active counts as active.
    rule.active = in.optionalBoolean("active").value_or(true);
    return rule;
}

Json ZoneRule::toJson() const {
    Json map = json::object(15);
    map["id"] = id;
    map["zone_event"] = zoneEvent;
    map["eventIri"] = eventIri;
    map["show"] = show;
    map["type"] = type;
    map["allowedPassages"] = allowedPassages;
    map["passRemaining"] = passRemaining;
    map["startDate"] = json::value(startDate);
    map["endDate"] = json::value(endDate);
    map["deltaStartAt"] = json::value(deltaStartAt);
    map["deltaEndAt"] = json::value(deltaEndAt);
    map["minInterval"] = json::value(minInterval);
    map["warningPassages"] = json::value(warningPassages);
    map["warningDelayInterval"] = json::value(warningDelayInterval);
    map["active"] = active;
    return map;
}

// The same rule can be named by different paths, so after an exact comparison the last segments
// are compared: "/a/7" and "/b/7" both give "7" and match. Empty segments are refused, otherwise
// "/a/" and "/b/" would count as the same rule.
bool ZoneRule::matchesAudit(const BarcodeAudit& audit) const {
    if (!audit.zoneRule)
        return false;
    const std::string& auditRuleId = audit.zoneRule->id;
    if (auditRuleId == id)
        return true;
    const std::string key = resourceKey(auditRuleId);
    return !key.empty() && key == resourceKey(id);
}

bool ZoneRule::countsAsPassage(const BarcodeAudit& audit) const {
    if (!matchesAudit(audit) || !audit.status)
        return false;
    // A stamp without a type is no passage: it must not blind the tests of the passages around it.
    if (!audit.type)
        return false;
    // The time test matters to the callers: the interval and warning checks dereference
    // compostedAt right after this returns true.
    return BarcodeAuditType::isEntry(*audit.type) && audit.compostedAt.has_value();
}

// Both ends are inclusive. For DELTA, a show from 20:00 to 22:00 with a start delta of one hour
// and an end delta of thirty minutes admits from 19:00 to 22:30. A missing bound, a missing show
// time or an unknown type gives false.
bool ZoneRule::matchTime(const DateTime& t, const Ticket& ticket) const {
    if (type == kWindow)
        return startDate && endDate && !t.isBefore(*startDate) && !t.isAfter(*endDate);
    if (type != kDelta)
        return false;
    if (!ticket.show || !ticket.show->startAt || !ticket.show->endAt)
        return false;
    try {
        const DateTime opening = ticket.show->startAt->subtract(durationOrZero(deltaStartAt));
        const DateTime closing = ticket.show->endAt->add(durationOrZero(deltaEndAt));
        return !t.isBefore(opening) && !t.isAfter(closing);
    } catch (const std::exception&) {
        // A delta that cannot be parsed closes the rule, whereas the interval check below lets the
        // ticket through in that case.
        return false;
    }
}

bool ZoneRule::matchMinInterval(const DateTime& t, const Ticket& ticket) const {
    if (!minInterval || !ticket.barcodeAudits)
        return true;
    try {
        const Duration interval = parseDurationText(*minInterval);
        for (const auto& audit : *ticket.barcodeAudits) {
            // The first audit in list order that counts as a passage decides alone, so the result
            // depends on the order of the list. The comparison is strict: after a passage at 10:00
            // with a ten minute interval, 10:10 exactly is still refused.
            if (audit && countsAsPassage(*audit))
                return t.isAfter(audit->compostedAt->add(interval));
        }
        return true;
    } catch (const std::exception&) {
        return true;
    }
}

bool ZoneRule::matchAllowedPassages(const Ticket& ticket) const {
    if (allowedPassages <= 0 || !ticket.barcodeAudits)
        return true;
    std::int64_t entries = 0;
    std::int64_t cancellations = 0;
    // A stamp without a type is neither an entry nor a cancellation.
    for (const auto& audit : *ticket.barcodeAudits) {
        if (!audit || !audit->type || !matchesAudit(*audit))
            continue;
        if (BarcodeAuditType::isEntry(*audit->type))
            ++entries;
        else if (*audit->type == BarcodeAuditType::markedDown)
            ++cancellations;
    }
    // A cancellation gives back one passage. With 2 allowed, two entries refuse the next one (2 <
    // 2 is false), while two entries and one cancellation allow it (1 < 2).
    return entries - cancellations < allowedPassages;
}

std::int64_t ZoneRule::getWarningPassagesCount(const DateTime& t, const Ticket& ticket) const {
    if (!warningPassages || !warningDelayInterval || !ticket.barcodeAudits)
        return 0;
    try {
        const Duration delay = parseDurationText(*warningDelayInterval);
        std::int64_t recent = 0;
        for (const auto& audit : *ticket.barcodeAudits) {
            // A passage is recent while its time plus the delay lies strictly after t; at exactly
            // that moment it no longer counts.
            if (audit && countsAsPassage(*audit) && audit->compostedAt->add(delay).isAfter(t))
                ++recent;
        }
        // Below the threshold the count is hidden: with a threshold of 3, two recent passages give
        // 0 and three give 3.
        return recent < *warningPassages ? 0 : recent;
    } catch (const std::exception&) {
        return 0;
    }
}

// Unlike matchTime, a missing bound is replaced by the current time, so the caller gets an
// interval in every case. The interval alone therefore does not show that the rule is usable.
DateTimeInterval ZoneRule::getDateTimeInterval(const Ticket& ticket, const Clock& clock) const {
    const auto now = [&clock] { return DateTime::now(clock); };
    if (type == kWindow)
        return {startDate.value_or(now()), endDate.value_or(now())};
    if (type != kDelta)
        return {now(), now()};
    const auto& show = ticket.show;
    const DateTime start = show && show->startAt ? *show->startAt : now();
    const DateTime end = show && show->endAt ? *show->endAt : now();
    try {
        // The deltas are applied to the fallback times too, so a ticket without a show gets a
        // range around now. If a delta cannot be parsed, both ends become now.
        return {start.subtract(durationOrZero(deltaStartAt)), end.add(durationOrZero(deltaEndAt))};
    } catch (const std::exception&) {
        return {now(), now()};
    }
}

} // namespace quorvel
