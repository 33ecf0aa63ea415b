/*
 * Turns a list of texts into compact JSON array text and back, reading malformed text as an empty
 * list.
 */
#include "infrastructure/persistence/database/string_list_converter.h"

#include <nlohmann/json.hpp>

namespace quorvel::db {

std::string StringListConverter::toSql(const std::vector<std::string>& list) {
    // Invalid UTF-8 becomes the replacement character, where dump would otherwise throw.
    return nlohmann::json(list).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> StringListConverter::fromSql(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        return {};
    }
    std::vector<std::string> list;
    list.reserve(json.size());
    for (const auto& element : json) {
        // One non-text element discards everything: ["a", 1] gives an empty list.
        if (!element.is_string()) {
            return {};
        }
        list.push_back(element.get<std::string>());
    }
    return list;
}

} // namespace quorvel::db
