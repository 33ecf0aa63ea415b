#pragma once

#include "core/domain/json/record_json.h"
#include "infrastructure/persistence/database/table_mapping.h"

#include <functional>
#include <optional>
#include <vector>

namespace quorvel::db {

// An instant of a record as the row JSON takes it: milliseconds since the epoch, or null. Records hand their
// instants to rows this way, and rows theirs to records as DateTime values, never as local wall-clock text,
// which names two instants in the hour when the clocks go back.
inline Json millisOrNull(const std::optional<DateTime>& at) {
    return at ? Json(at->millisecondsSinceEpoch()) : Json();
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
