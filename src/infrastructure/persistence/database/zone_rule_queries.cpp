// The access rules of the chosen events: zone rules, and zone events with their event and rules.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/zone_rule.h"
#include "infrastructure/persistence/database/criteria.h"
#include "infrastructure/persistence/database/row_instants.h"

#include <SQLiteCpp/Statement.h>

namespace quorvel {

namespace {

// The row names the rule's links as the table does; the record reads them under its own keys.
ZoneRule zoneRuleOfRow(const db::Row& row) {
    Json map = row.toJson();
    map["zone_event"] = row.text("zoneEventIri").value_or("");
    map["show"] = row.text("showIri").value_or("");
    map["eventIri"] = row.text("eventIri").value_or("");
    map["startDate"] = nullptr;
    map["endDate"] = nullptr;
    ZoneRule rule = ZoneRule::fromJson(std::move(map));
    rule.startDate = row.dateTime("startDate");
    rule.endDate = row.dateTime("endDate");
    return rule;
}

Json zoneRuleRow(const ZoneRule& rule) {
    Json map = rule.toJson();
    map["zoneEventIri"] = rule.zoneEvent;
    map["eventIri"] = rule.eventIri;
    map["showIri"] = rule.show;
    map["startDate"] = db::millisOrNull(rule.startDate);
    map["endDate"] = db::millisOrNull(rule.endDate);
    return map;
}

} // namespace

std::vector<ZoneRule> MyDatabase::_convertToZoneRules(const std::vector<db::Row>& rows) {
    std::vector<ZoneRule> rules;
    rules.reserve(rows.size());
    for (const auto& row : rows) {
        try {
            rules.push_back(zoneRuleOfRow(row));
        } catch (const std::exception&) {
            // A rule that does not read is left out; the others still apply.
        }
    }
    return rules;
}

std::vector<ZoneRule> MyDatabase::findZoneRules(const std::optional<Json>& criteria,
                                                std::optional<std::int64_t> limit,
                                                std::optional<std::int64_t> offset) {
    if (!criteria) {
        // A limit of its own is not taken here, only the explicit read of every row.
        auto& query = prepare("SELECT * FROM zone_rules LIMIT ? OFFSET ?");
        query.bind(1, limit && *limit < 0 ? *limit : defaultRowLimit);
        query.bind(2, offset.value_or(0));
        return _convertToZoneRules(readRows(zoneRules(), query));
    }
    auto activeRulesWhere = [&](const char* sql, const std::optional<std::string>& id) {
        if (!id) {
            return std::vector<ZoneRule>{};
        }
        auto& query = prepare(sql);
        query.bind(1, *id);
        return _convertToZoneRules(readRows(zoneRules(), query));
    };
    // The first key wins over the second.
    auto eitherText = [&](std::string_view first, std::string_view second) {
        auto text = db::criterionText(criteria, first);
        return text ? text : db::criterionText(criteria, second);
    };
    auto rules = activeRulesWhere("SELECT * FROM zone_rules WHERE show_id = ? AND active = 1",
                                  eitherText("show", "show_id"));
    if (!rules.empty()) {
        return rules;
    }
    const auto eventId = eitherText("event", "event_id");
    return activeRulesWhere("SELECT * FROM zone_rules WHERE event_id = ? AND active = 1", eventId);
}

std::optional<ZoneRule> MyDatabase::findZoneRuleById(const std::string& id) {
    auto& query = prepare("SELECT * FROM zone_rules WHERE id = ?");
    query.bind(1, id);
    const auto rows = readRows(zoneRules(), query);
    if (rows.empty()) {
        return std::nullopt;
    }
    return zoneRuleOfRow(rows.front());
}

void MyDatabase::insertOrUpdateAllZoneRules(const std::vector<ZoneRule>& list) {
    std::vector<db::Row> rows;
    rows.reserve(list.size());
    for (const auto& rule : list) {
        rows.push_back(db::Row::fromJson(zoneRules().schema(), zoneRuleRow(rule)));
    }
    upsertAll(zoneRules(), rows);
}

std::optional<ZoneEvent> MyDatabase::zoneEventOfRow(const db::Row& row) {
    auto event = findEventById(*row.text("eventIri"));
    if (!event) {
        return std::nullopt;
    }
    ZoneEvent zoneEvent;
    zoneEvent.id = *row.text("id");
    zoneEvent.zone = *row.text("zone");
    zoneEvent.event = std::make_shared<Event>(std::move(*event));
    for (const auto& ruleId : row.textList("zoneRulesIri")) {
        if (auto rule = findZoneRuleById(ruleId)) {
            zoneEvent.zoneRules.push_back(std::make_shared<ZoneRule>(std::move(*rule)));
        }
    }
    zoneEvent.isExternalCheck = row.boolean("isExternalCheck").value_or(false);
    return zoneEvent;
}

std::vector<ZoneEvent> MyDatabase::findZoneEvents(const std::optional<Json>& criteria,
                                                  std::optional<std::int64_t> limit,
                                                  std::optional<std::int64_t> offset) {
    std::vector<db::Row> rows;
    if (const auto zone = db::criterionText(criteria, "zone")) {
        auto& query = prepare("SELECT * FROM zone_events WHERE zone = ?");
        query.bind(1, *zone);
        rows = readRows(zoneEvents(), query);
    } else if (const auto event = db::textCriterion(criteria, "event")) {
        auto& query = prepare("SELECT * FROM zone_events WHERE event_iri = ?");
        query.bind(1, *event);
        rows = readRows(zoneEvents(), query);
    } else {
        auto& query = prepare("SELECT * FROM zone_events LIMIT ? OFFSET ?");
        query.bind(1, limit.value_or(defaultRowLimit));
        query.bind(2, offset.value_or(0));
        rows = readRows(zoneEvents(), query);
    }
    std::vector<ZoneEvent> list;
    for (const auto& row : rows) {
        if (auto zoneEvent = zoneEventOfRow(row)) {
            list.push_back(std::move(*zoneEvent));
        }
    }
    return list;
}

std::optional<ZoneEvent> MyDatabase::findZoneEventById(const std::string& id) {
    auto& query = prepare("SELECT * FROM zone_events WHERE id = ?");
    query.bind(1, id);
    const auto rows = readRows(zoneEvents(), query);
    return rows.empty() ? std::nullopt : zoneEventOfRow(rows.front());
}

void MyDatabase::insertOrUpdateAllZoneEvents(const std::vector<ZoneEvent>& list) {
    std::vector<db::Row> rows;
    rows.reserve(list.size());
    for (const auto& zoneEvent : list) {
        if (!zoneEvent.event) {
            throw std::invalid_argument("The zone event " + zoneEvent.id + " has no event");
        }
        std::vector<std::string> ruleIds;
        for (const auto& rule : zoneEvent.zoneRules) {
            if (rule) {
                ruleIds.push_back(rule->id);
            }
        }
        rows.push_back(
            db::Row::fromJson(zoneEvents().schema(), Json{{"id", zoneEvent.id},
                                                          {"zone", zoneEvent.zone},
                                                          {"eventIri", zoneEvent.event->id},
                                                          {"zoneRulesIri", ruleIds},
                                                          {"isExternalCheck", zoneEvent.isExternalCheck}}));
    }
    upsertAll(zoneEvents(), rows);
}

} // namespace quorvel
