#include "infrastructure/persistence/database/record_json_shapes.h"

#include "infrastructure/persistence/database/tables.h"

namespace quorvel::db::shapes {

namespace {

const Json* member(const Json& map, std::string_view key) {
    if (!map.is_object()) {
        return nullptr;
    }
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

// The "id" of the object under `key`, or null.
Json idOf(const Json& map, std::string_view key) {
    const Json* object = member(map, key);
    const Json* id = object ? member(*object, "id") : nullptr;
    return id ? *id : Json();
}

Json textOr(const Json& map, std::string_view key, Json fallback) {
    const Json* value = member(map, key);
    return value ? *value : fallback;
}

// Only the members that the table keeps: a ticket's record JSON carries all of its parts.
Json rowMembers(const Json& record, const TableSchema& table) {
    Json map = Json::object();
    for (const auto& column : table.columns) {
        if (const Json* value = member(record, column.field)) {
            map[column.field] = *value;
        }
    }
    return map;
}

} // namespace

namespace {
void millisToText(Json& map, std::string_view key, DateForm form, bool isUtc) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number_integer()) {
        return;
    }
    auto text = DateTime::fromMillis(it->get<std::int64_t>(), isUtc).toIso8601String();
    if (form == DateForm::blank) {
        text[10] = ' ';
    }
    *it = text;
}
} // namespace

void millisToLocalText(Json& map, std::string_view key, DateForm form) {
    millisToText(map, key, form, false);
}

void millisToUtcText(Json& map, std::string_view key, DateForm form) {
    millisToText(map, key, form, true);
}

void relationToObject(Json& map, std::string_view key) {
    const auto it = map.find(key);
    if (it != map.end() && !it->is_null()) {
        *it = Json{{"id", *it}};
    }
}

Json ticketRecord(const Row& row) {
    Json map = row.toJson();
    relationToObject(map, "show");
    relationToObject(map, "partner");
    for (const auto* key : {"sellTicket", "newTicket"}) {
        if (map[key].is_string()) {
            map[std::string(key) + "Object"] = Json{{"id", map[key]}};
        }
    }
    for (const auto* key :
         {"purchasedAt", "maxValidityStartAt", "validityStartAt", "validityEndAt", "insuranceRefundAt"}) {
        millisToLocalText(map, key, DateForm::iso);
    }
    return map;
}

Json barcodeRecord(const Row& row) {
    Json map = row.toJson();
    relationToObject(map, "ticket");
    millisToLocalText(map, "createdAt", DateForm::blank);
    millisToLocalText(map, "updatedAt", DateForm::blank);
    return map;
}

Json changeEventRecord(const Row& row) {
    Json map = row.toJson();
    relationToObject(map, "ticket");
    millisToLocalText(map, "createdAt", DateForm::blank);
    return map;
}

Json seatRecord(const Row& row) {
    Json map = row.toJson();
    relationToObject(map, "ticket");
    map["price"] = Json{{"id", map["price"]}, {"valueCents", 0}, {"name", ""}, {"currencyCode", ""}};
    return map;
}

Json personRecord(const Row& row) {
    Json map = row.toJson();
    map.erase("type");
    relationToObject(map, "ticket");
    return map;
}

Json showRecordForTicket(const Row& row) {
    Json map = row.toJson();
    millisToLocalText(map, "startAt", DateForm::blank);
    millisToLocalText(map, "endAt", DateForm::blank);
    // A show stored without event gets the empty text as its event id, so its tickets still load.
    map["event"] = Json{{"id", textOr(map, "eventId", "")}, {"name", map["eventName"]}};
    map["name"] = map["showName"];
    map["venue"] = Json{{"id", ""}, {"name", map["venueName"]}};
    map["promoter"] = Json{{"id", ""}, {"name", map["promoterName"]}};
    return map;
}

Json showRow(const Json& show) {
    Json map = rowMembers(show, tables::shows());
    for (const auto* key : {"startAt", "endAt"}) {
        if (const Json* at = member(show, key); at && at->is_string()) {
            map[key] = DateTime::parse(at->get<std::string>()).millisecondsSinceEpoch();
        }
    }
    const Json* event = member(show, "event");
    const Json* venue = member(show, "venue");
    const Json* promoter = member(show, "promoter");
    map["eventName"] = event ? textOr(*event, "name", nullptr) : Json();
    map["eventId"] = idOf(show, "event");
    map["showName"] = textOr(show, "name", nullptr);
    map["venueName"] = venue ? textOr(*venue, "name", nullptr) : Json();
    map["venueTown"] = venue ? textOr(*venue, "town", nullptr) : Json();
    map["promoterName"] = promoter ? textOr(*promoter, "name", nullptr) : Json();
    return map;
}

} // namespace quorvel::db::shapes
