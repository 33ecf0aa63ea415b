/*
 * Reads and writes records kept as JSON text under one key, where the base class alone is not
 * enough. Tokens pass through protection on the way in and out, and a zone insert waits for the
 * disk and undoes itself when the write fails. The two finds load the whole list, filter it by
 * criteria and only then cut it by offset and limit.
 */
#include "infrastructure/persistence/key_value/key_value_repositories.h"

#include "core/platform/log.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace quorvel::key_value {

QCoro::Task<std::optional<Token>> TokenRepository::findOne(std::string id) {
    (void)id;
    const auto stored = storedText();
    if (!stored)
        co_return std::nullopt;
    if (!TokenProtection::isProtected(*stored))
        co_return recordFromText(*stored); // written before protection was in place
    const auto clear = _protection.unprotect(*stored);
    if (!clear) {
        log::w("The stored token cannot be unprotected for this user; a new login is needed");
        co_return std::nullopt;
    }
    co_return recordFromText(*clear);
}

QCoro::Task<Token> TokenRepository::insert(Token entity) {
    // Sealed before the store is touched, so a failed protection throws and leaves the earlier
    // token in place.
    const auto sealed = _protection.protect(entity.toJson().dump());
    if (!sealed)
        throw std::runtime_error("The token could not be protected and was not stored");
    _store->setValue(_key, *sealed);
    co_return entity;
}

QCoro::Task<Zone> ZoneRepository::insert(Zone entity) {
    const std::string text = entity.toJson().dump();
    // Taken before the overwrite so that a failed write can put it back; empty when the key was
    // absent, and the rollback then removes the key.
    const std::optional<Json> previous = _store->value(_key);
    _store->setValue(_key, text);
    // Other code may set the key again during this wait, which is why the rollback first checks
    // that the key still holds this text.
    const bool written = co_await _store->written();
    log::d(std::string("selected_zone persist ok=") + (written ? "true" : "false") + ", zone=" + text);
    if (!written) {
        // The zone is not taken: left in memory, the next write of any other key would store it after all.
        if (_store->value(_key) == Json(text)) {
            if (previous)
                _store->setValue(_key, *previous);
            else
                _store->remove(_key);
        }
        throw StoreWriteError("The chosen zone could not be written to the key-value document");
    }
    co_return entity;
}

QCoro::Task<std::vector<ZoneEvent>> ZoneEventRepository::find(FindArgs args) {
    log::d("selected_zone_events stored: " + storedText().value_or("null"));
    std::vector<ZoneEvent> zoneEvents = storedRecords();
    if (args.criteria && args.criteria->is_object() && args.criteria->contains("zone_id")) {
        const std::string zone = criteriaText((*args.criteria)["zone_id"]);
        std::erase_if(zoneEvents, [&](const ZoneEvent& zoneEvent) { return zoneEvent.zone != zone; });
    }
    // Offset and limit count the records left after the filter: with 5 matches, offset 2 and limit
    // 2 give the third and fourth.
    co_return applyOffsetAndLimit(std::move(zoneEvents), args);
}

namespace {

// A rule stays when every criteria key given (and not null) matches its JSON field.
bool matchesCriteria(const Json& rule, const Json& criteria) {
    // The criteria key comes first, the rule's JSON field second; only for type are they the same.
    static const std::pair<const char*, const char*> textKeys[] = {
        {"show_id", "show"}, {"event_id", "eventIri"}, {"zone_event_id", "zone_event"}, {"type", "type"}};
    for (const auto& [criteriaKey, field] : textKeys) {
        const auto wanted = criteria.find(criteriaKey);
        if (wanted == criteria.end() || wanted->is_null())
            continue;
        // A rule that lacks the field or holds no text there is dropped. A numeric criteria value
        // 7 is compared as the text "7".
        const auto value = rule.find(field);
        if (value == rule.end() || !value->is_string() || value->get<std::string>() != criteriaText(*wanted))
            return false;
    }
    const auto active = criteria.find("active");
    if (active != criteria.end() && !active->is_null()) {
        // Compared as JSON booleans without conversion, so a criteria text "true" matches no rule.
        const auto value = rule.find("active");
        if (!active->is_boolean() || value == rule.end() || *value != *active)
            return false;
    }
    return true;
}

} // namespace

QCoro::Task<std::vector<ZoneRule>> ZoneRuleRepository::find(FindArgs args) {
    std::vector<ZoneRule> rules = storedRecords();
    if (args.criteria && args.criteria->is_object() && !args.criteria->empty()) {
        std::erase_if(rules,
                      [&](const ZoneRule& rule) { return !matchesCriteria(rule.toJson(), *args.criteria); });
    }
    co_return applyOffsetAndLimit(std::move(rules), args);
}

QCoro::Task<void> ZoneRuleRepository::deleteAll() {
    _store->remove(_key);
    co_return;
}

} // namespace quorvel::key_value
