#include "core/domain/model/zone_rule.h"

#include "core/domain/value_object/resource_id.h"

namespace quorvel {

namespace {

// The "@id" of an embedded object, when it has one.
const Json* embeddedId(const Json& value) {
    if (!value.is_object())
        return nullptr;
    const auto found = value.find("@id");
    return found == value.end() || found->is_null() ? nullptr : &*found;
}

} // namespace

std::string ZoneRule::resourceKey(const std::string& id) {
    return resource_id::lastSegment(id);
}

ZoneRule ZoneRule::fromJson(Json map) {
    json::copyId(map);
    if (map.is_object()) {
        if (!map.contains("allowedPassages") || map["allowedPassages"].is_null())
            map["allowedPassages"] = 0;
        if (const auto zoneEvent = map.find("zoneEvent"); zoneEvent != map.end() && !zoneEvent->is_null()) {
            if (const Json* id = embeddedId(*zoneEvent))
                map["zone_event"] = *id;
            else if (zoneEvent->is_string())
                map["zone_event"] = *zoneEvent;
        }
        if (const auto show = map.find("show"); show != map.end()) {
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
    rule.active = in.optionalBoolean("active").value_or(true);
    return rule;
}

Json ZoneRule::toJson() const {
    Json map = Json::object();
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

} // namespace quorvel
