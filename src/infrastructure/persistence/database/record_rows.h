#pragma once

#include "core/domain/json/record_json.h"
#include "infrastructure/persistence/database/table_mapping.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel::db {

// An instant of a record as the row JSON takes it: milliseconds since the epoch, or null. Records hand their
// instants to rows this way, and rows theirs to records as DateTime values, never as local wall-clock text,
// which names two instants in the hour when the clocks go back.
inline Json millisOrNull(const std::optional<DateTime>& at) {
    return at ? Json(at->millisecondsSinceEpoch()) : Json();
}

// An instant as the file keeps it: through its whole milliseconds.
inline std::optional<DateTime> wholeMillis(const std::optional<DateTime>& at) {
    return at ? std::optional(DateTime::fromMillis(at->millisecondsSinceEpoch())) : std::nullopt;
}

// An instant field of a record and the row field that stores it.
template <class Record> struct InstantField {
    std::string_view field;
    std::optional<DateTime> Record::*member;
};

// How a reshaped row hands its instants to a record reader: as local text (the record JSON), or as null for a
// reader whose record then takes them from the row (carryInstants).
enum class Instants { localText, carried };

// How the instant is flagged on the record: as its reader would have flagged the text it was handed.
enum class InstantFlag { local, utc };

// Sets the record's instants from the row that stores them. The map its reader was handed holds null there
// (withoutInstants), so a reader never sees local text of a time in the repeated hour.
template <class Record, std::size_t N>
void carryInstants(Record& record, const Row& row, const InstantField<Record> (&fields)[N],
                   InstantFlag flag = InstantFlag::local) {
    for (const auto& [field, member] : fields) {
        const auto at = row.dateTime(field);
        record.*member = at && flag == InstantFlag::utc ? at->toUtc() : at;
    }
}

// The record's instants as milliseconds under their keys of the row JSON.
template <class Record, std::size_t N>
void instantsAsMillis(Json& map, const Record& record, const InstantField<Record> (&fields)[N]) {
    for (const auto& [field, member] : fields) {
        map[std::string(field)] = millisOrNull(record.*member);
    }
}

// Null under each instant's key, for a reader whose instants carryInstants sets afterwards.
template <class Record, std::size_t N>
void withoutInstants(Json& map, const InstantField<Record> (&fields)[N]) {
    for (const auto& instant : fields) {
        map[std::string(instant.field)] = nullptr;
    }
}

// A record read from its row's reshaped map, with its instants straight from the row.
template <class Record, std::size_t N, class Reader>
Record readWithInstants(Json map, const Row& row, const InstantField<Record> (&fields)[N], Reader read,
                        InstantFlag flag = InstantFlag::local) {
    withoutInstants(map, fields);
    Record record = std::invoke(read, std::move(map));
    carryInstants(record, row, fields, flag);
    return record;
}

// One row per record, from the row JSON that `rowJson` makes of it. Every row is built, and so checked,
// before anything is written.
template <class Record, class RowJson>
std::vector<Row> rowsOf(const TableSchema& table, const std::vector<Record>& records, RowJson rowJson) {
    std::vector<Row> rows;
    rows.reserve(records.size());
    for (const auto& record : records) {
        rows.push_back(Row::fromJson(table, std::invoke(rowJson, record)));
    }
    return rows;
}

} // namespace quorvel::db
