// The access rules of the chosen events: zone rules, and zone events with their event and rules.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/zone_rule.h"
#include "infrastructure/persistence/database/criteria.h"
#include "infrastructure/persistence/database/record_rows.h"

#include <SQLiteCpp/Statement.h>

namespace quorvel {

namespace {

// The row names the rule's links as the table does; the record reads them under its own keys.
ZoneRule zoneRuleOfRow(const db::Row& row) {
    // Starts from the row's own columns, then sets the three links under the keys the record
    // reads; a link missing from the row becomes an empty string.
    Json map = row.toJson();
    map["zone_event"] = row.text("zoneEventIri").value_or("");
    map["show"] = row.text("showIri").value_or("");
    map["eventIri"] = row.text("eventIri").value_or("");
    // The dates go over as instants, not as local text (record_rows.h).
    map["startDate"] = nullptr;
    map["endDate"] = nullptr;
    ZoneRule rule = ZoneRule::fromJson(std::move(map));
    // Set after the parse, straight from the row, since the map passed to fromJson carried null
    // for both dates.
    rule.startDate = row.dateTime("startDate");
    rule.endDate = row.dateTime("endDate");
    return rule;
}

// The reverse of zoneRuleOfRow: links go under the table's names, and dates replace the record's
// JSON form with milliseconds, or null when the rule has none.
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

// Keeps the order of the rows. The result can be shorter than the input: 50 rows with 2 unreadable
// ones give 48 rules.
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

// Works in two ways. Without criteria it reads a page of the table, inactive rules included. With
// criteria it returns only active rules, by show first and then by event, and ignores limit and
// offset.
std::vector<ZoneRule> MyDatabase::findZoneRules(const std::optional<Json>& criteria,
                                                std::optional<std::int64_t> limit,
                                                std::optional<std::int64_t> offset) {
    if (!criteria) {
        // A limit of its own is not taken here, only the explicit read of every row.
        const bool everyRow = limit && *limit < 0;
        // A limit of -1 is passed on as it is; a limit of 20 is passed on as no limit given.
        return _convertToZoneRules(readPage(zoneRules(), everyRow ? limit : std::nullopt, offset));
    }
    // Without an id no query is run and the answer is empty, which lets the caller go on to its
    // next choice.
    auto activeRulesWhere = [&](std::string_view condition, const std::optional<std::string>& id) {
        return id ? _convertToZoneRules(readWhere(zoneRules(), condition, *id)) : std::vector<ZoneRule>{};
    };
    // The first key wins over the second.
    auto eitherText = [&](std::string_view first, std::string_view second) {
        auto text = db::criterionText(criteria, first);
        return text ? text : db::criterionText(criteria, second);
    };
    auto rules = activeRulesWhere("show_id = ? AND active = 1", eitherText("show", "show_id"));
    // Rules of the show replace those of the event; they are not merged. A show with two active
    // rules and an event with three gives the two. The event is asked only when the show gives
    // none, also when its rows were all unreadable.
    if (!rules.empty()) {
        return rules;
    }
    const auto eventId = eitherText("event", "event_id");
    return activeRulesWhere("event_id = ? AND active = 1", eventId);
}

// Unlike the list reads, this one lets the error of an unreadable rule through to the caller. It
// does not look at the active flag either.
std::optional<ZoneRule> MyDatabase::findZoneRuleById(const std::string& id) {
    const auto rows = readWhere(zoneRules(), "id = ?", id);
    return rows.empty() ? std::nullopt : std::optional(zoneRuleOfRow(rows.front()));
}

void MyDatabase::insertOrUpdateAllZoneRules(const std::vector<ZoneRule>& list) {
    upsertAll(zoneRules(), db::rowsOf(zoneRules().schema(), list, zoneRuleRow));
}

// Builds the zone event from its row with further reads: one for the event and one for each rule
// id. Gives none when the event is not stored.
std::optional<ZoneEvent> MyDatabase::zoneEventOfRow(const db::Row& row) {
    auto event = findEventById(*row.text("eventIri"));
    if (!event) {
        return std::nullopt;
    }
    ZoneEvent zoneEvent;
    zoneEvent.id = *row.text("id");
    zoneEvent.zone = *row.text("zone");
    zoneEvent.event = std::make_shared<Event>(std::move(*event));
    // Rules follow the order of the stored ids. An id without a stored rule is skipped, so the
    // zone event can come back with fewer rules than it was saved with.
    for (const auto& ruleId : row.textList("zoneRulesIri")) {
        if (auto rule = findZoneRuleById(ruleId)) {
            zoneEvent.zoneRules.push_back(std::make_shared<ZoneRule>(std::move(*rule)));
        }
    }
    zoneEvent.isExternalCheck = row.boolean("isExternalCheck").value_or(false);
    return zoneEvent;
}

// A zone in the criteria wins over an event, and the two are never combined. Limit and offset
// count only when neither is given.
std::vector<ZoneEvent> MyDatabase::findZoneEvents(const std::optional<Json>& criteria,
                                                  std::optional<std::int64_t> limit,
                                                  std::optional<std::int64_t> offset) {
    std::vector<db::Row> rows;
    if (const auto zone = db::criterionText(criteria, "zone")) {
        rows = readWhere(zoneEvents(), "zone = ?", *zone);
    } else if (const auto event = db::textCriterion(criteria, "event")) {
        rows = readWhere(zoneEvents(), "event_iri = ?", *event);
    } else {
        rows = readPage(zoneEvents(), limit, offset);
    }
    std::vector<ZoneEvent> list;
    for (const auto& row : rows) {
        // Rows whose event is not stored are dropped after the page was read, so a page shorter
        // than the limit does not prove that the table has ended.
        if (auto zoneEvent = zoneEventOfRow(row)) {
            list.push_back(std::move(*zoneEvent));
        }
    }
    return list;
}

// None means either that no row has this id or that its event is not stored.
std::optional<ZoneEvent> MyDatabase::findZoneEventById(const std::string& id) {
    const auto rows = readWhere(zoneEvents(), "id = ?", id);
    return rows.empty() ? std::nullopt : zoneEventOfRow(rows.front());
}

void MyDatabase::insertOrUpdateAllZoneEvents(const std::vector<ZoneEvent>& list) {
    upsertAll(zoneEvents(), db::rowsOf(zoneEvents().schema(), list, [](const ZoneEvent& zoneEvent) {
                  // The row keeps the event's id alone, and zoneEventOfRow needs it to find the
                  // event again.
                  if (!zoneEvent.event) {
                      throw std::invalid_argument("The zone event " + zoneEvent.id + " has no event");
                  }
                  std::vector<std::string> ruleIds;
                  // Only ids are written here. The rules and the event must be stored by their own
                  // inserts, or later reads will not find them.
                  for (const auto& rule : zoneEvent.zoneRules) {
                      if (rule) {
                          ruleIds.push_back(rule->id);
                      }
                  }
                  return Json{{"id", zoneEvent.id},
                              {"zone", zoneEvent.zone},
                              {"eventIri", zoneEvent.event->id},
                              {"zoneRulesIri", ruleIds},
                              {"isExternalCheck", zoneEvent.isExternalCheck}};
              }));
}

} // namespace quorvel
