/*
 * Looks up optional search criteria in a JSON object, with one private lookup deciding for all the
 * public functions whether a key counts as given.
 */
#include "infrastructure/persistence/database/criteria.h"

#include <stdexcept>

namespace quorvel::db {

namespace {
// Missing criteria, a value that is not an object, an absent key and a null all give nullptr. The
// pointer leads into the caller's JSON and is valid only as long as that is.
const Json* criterion(const std::optional<Json>& criteria, std::string_view key) {
    if (!criteria || !criteria->is_object()) {
        return nullptr;
    }
    const auto it = criteria->find(key);
    return it == criteria->end() || it->is_null() ? nullptr : &*it;
}
} // namespace

bool hasCriterion(const std::optional<Json>& criteria, std::string_view key) {
    return criterion(criteria, key) != nullptr;
}

std::optional<std::string> criterionText(const std::optional<Json>& criteria, std::string_view key) {
    const Json* value = criterion(criteria, key);
    if (!value) {
        return std::nullopt;
    }
    // Calling dump on a string would add quotes, so strings are taken directly; the number 42
    // becomes the text 42.
    return value->is_string() ? value->get<std::string>() : value->dump();
}

std::optional<std::string> textCriterion(const std::optional<Json>& criteria, std::string_view key) {
    const Json* value = criterion(criteria, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw std::invalid_argument("The criterion \"" + std::string(key) + "\" must be a text, not " +
                                    json::kindName(*value));
    }
    return value->get<std::string>();
}

bool searchesBarcodePart(const std::optional<Json>& criteria) {
    return !hasCriterion(criteria, "barcode") && hasCriterion(criteria, "barcodeLike");
}

} // namespace quorvel::db
