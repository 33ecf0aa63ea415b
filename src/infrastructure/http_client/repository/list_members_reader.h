#pragma once

#include "core/domain/json/record_json.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quorvel::api {

// The members of a JSON-LD list page ("hydra:member"), read by a fast parser into the very values that
// json::parse would give: same types, same key order, a repeated key at its first place with its last value.
// nullopt whenever this reading cannot vouch for that (a malformed or unusual body, no list): the caller then
// reads the body with json::parse, which decides, so the outcome never depends on which reading ran.
std::optional<std::vector<Json>> readListMembersFast(std::string_view body);

} // namespace quorvel::api
