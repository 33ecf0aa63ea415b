#pragma once

#include "core/domain/json/record_json.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::db {

// A criterion counts only when its key is present with a value that is not null; it is used through its text
// form (a text as itself, a number in decimal, true/false).
std::optional<std::string> criterionText(const std::optional<Json>& criteria, std::string_view key);
bool hasCriterion(const std::optional<Json>& criteria, std::string_view key);
// For criteria that must be texts: nothing when absent or null; throws std::invalid_argument for any other
// kind of value.
std::optional<std::string> textCriterion(const std::optional<Json>& criteria, std::string_view key);
// Whether a barcode read looks for a part of the value ("barcodeLike" without "barcode"): the search's case.
bool searchesBarcodePart(const std::optional<Json>& criteria);

} // namespace quorvel::db
