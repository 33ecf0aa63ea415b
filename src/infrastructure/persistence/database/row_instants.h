#pragma once

#include "core/domain/json/record_json.h"

#include <optional>

namespace quorvel::db {

// An instant of a record as the row JSON takes it: milliseconds since the epoch, or null. Records hand their
// instants to rows this way, and rows theirs to records as DateTime values, never as local wall-clock text,
// which names two instants in the hour when the clocks go back.
inline Json millisOrNull(const std::optional<DateTime>& at) {
    return at ? Json(at->millisecondsSinceEpoch()) : Json();
}

} // namespace quorvel::db
