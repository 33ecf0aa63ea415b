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

Json textOr(const Json& map, std::string_view key, Json fallback) {
    const Json* value = member(map, key);
    return value ? *value : fallback;
}

// Date-time texts handed to the readers: ISO (with "T") or blank (with " ").
enum class DateForm { iso, blank };

// An integer of milliseconds under `key` becomes that local time as text; null stays null.
void millisToLocalText(Json& map, std::string_view key, DateForm form) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number_integer()) {
        return;
    }
    auto text = DateTime::fromMillis(it->get<std::int64_t>()).toIso8601String();
    if (form == DateForm::blank) {
        text[10] = ' ';
    }
    *it = text;
}

// The row's instants as local text in `form`.
template <class Record, std::size_t N>
void instantsAsLocalText(Json& map, const InstantField<Record> (&fields)[N], DateForm form) {
    for (const auto& instant : fields) {
        millisToLocalText(map, instant.field, form);
    }
}

} // namespace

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
    instantsAsLocalText(map, ticketInstants, DateForm::iso);
    // A ticket of this device's database: neither the server's answer nor checked at the external check.
    map["isExternal"] = false;
    map["isScanExternal"] = false;
    return map;
}

Json barcodeRecord(const Row& row) {
    Json map = row.toJson();
    relationToObject(map, "ticket");
    instantsAsLocalText(map, barcodeInstants, DateForm::blank);
    return map;
}

Json changeEventRecord(const Row& row) {
    Json map = row.toJson();
    relationToObject(map, "ticket");
    instantsAsLocalText(map, changeEventInstants, DateForm::blank);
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

Json showRecordForTicket(const Row& row, Instants instants) {
    Json map = row.toJson();
    if (instants == Instants::carried) {
        withoutInstants(map, showInstants);
    } else {
        instantsAsLocalText(map, showInstants, DateForm::blank);
    }
    // A show stored without event gets the empty text as its event id, so its tickets still load.
    map["event"] = Json{{"id", textOr(map, "eventId", "")}, {"name", map["eventName"]}};
    map["name"] = map["showName"];
    map["venue"] = Json{{"id", ""}, {"name", map["venueName"]}};
    map["promoter"] = Json{{"id", ""}, {"name", map["promoterName"]}};
    return map;
}

namespace {

// A batch refers to the text: an absent owner gives this lasting absent one.
template <class Owner>
const std::optional<std::string>& textOf(const Owner* owner, std::optional<std::string> Owner::*field) {
    static const std::optional<std::string> absent;
    return owner ? owner->*field : absent;
}

} // namespace

void appendShowRow(RowBatch& batch, const Show& show) {
    static const RowLayout layout(
        tables::shows(), {"id", "startAt", "endAt", "status", "eventName", "eventId", "showName", "venueName",
                          "venueTown", "promoterName", "activationPeriodDay", "validityPeriodDay"});
    const Event* event = show.event.get();
    const Venue* venue = show.venue.get();
    layout.append(batch, show.id, wholeMillis(show.startAt), wholeMillis(show.endAt), show.status,
                  textOf(event, &Event::name), event ? &event->id : nullptr, show.name,
                  textOf(venue, &Venue::name), textOf(venue, &Venue::town),
                  textOf(show.promoter.get(), &Promoter::name), show.activationPeriodDay,
                  show.validityPeriodDay);
}

} // namespace quorvel::db::shapes
