#pragma once

#include "core/domain/json/record_json.h"
#include "infrastructure/persistence/database/table_mapping.h"

#include <string_view>

// The reshaping between row JSON and record JSON, one function per row kind.
namespace quorvel::db::shapes {

enum class DateForm { iso, blank };

// An integer of milliseconds under `key` becomes that local time as text; null stays null.
void millisToLocalText(Json& map, std::string_view key, DateForm form);
// The same in UTC, the text ending in "Z".
void millisToUtcText(Json& map, std::string_view key, DateForm form);
// A value under `key` becomes {"id": value}; null stays null.
void relationToObject(Json& map, std::string_view key);

// Reading: row -> record JSON.
Json ticketRecord(const Row& row);
Json barcodeRecord(const Row& row);
Json changeEventRecord(const Row& row);
Json seatRecord(const Row& row);   // its price a placeholder
Json personRecord(const Row& row); // owner or holder, without "type"
Json showRecordForTicket(const Row& row);

// Writing: record JSON -> row JSON.
Json showRow(const Json& show);

} // namespace quorvel::db::shapes
