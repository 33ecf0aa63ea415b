/*
 * Gives typed access to the values of the shared store. A getter returns the default only when the
 * key is absent; a value of another type throws KeyValueTypeError instead of being converted. The
 * setters return once the store holds the value in memory, before the document is written.
 */
#include "infrastructure/persistence/key_value/key_value_storage.h"

#include <limits>

namespace quorvel {

namespace {
[[noreturn]] void typeError(const std::string& key, const char* expected) {
    throw KeyValueTypeError("the key-value entry " + key + " does not hold " + expected);
}
} // namespace

// A key that holds a JSON null counts as present, though the typed getters throw for it.
bool KeyValueStorage::containsKey(const std::string& key) const {
    return _store->value(key).has_value();
}

std::string KeyValueStorage::getString(const std::string& key, const std::string& defaultValue) const {
    const auto value = _store->value(key);
    if (!value)
        return defaultValue;
    if (!value->is_string())
        typeError(key, "a text");
    return value->get<std::string>();
}

std::int64_t KeyValueStorage::getInt(const std::string& key, std::int64_t defaultValue) const {
    const auto value = _store->value(key);
    if (!value)
        return defaultValue;
    // The JSON parser keeps non-negative integers as unsigned, so the range is checked before the
    // cast: 9223372036854775808 is one too large and throws.
    if (value->is_number_unsigned()) {
        if (value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            typeError(key, "a 64-bit integer");
        return std::int64_t(value->get<std::uint64_t>());
    }
    // A number written as 2.0 is a floating-point value in JSON and is rejected here, not rounded.
    if (!value->is_number_integer())
        typeError(key, "an integer");
    return value->get<std::int64_t>();
}

bool KeyValueStorage::getBool(const std::string& key, bool defaultValue) const {
    const auto value = _store->value(key);
    if (!value)
        return defaultValue;
    if (!value->is_boolean())
        typeError(key, "a boolean");
    return value->get<bool>();
}

void KeyValueStorage::setString(const std::string& key, const std::string& value) {
    _store->setValue(key, value);
}

void KeyValueStorage::setInt(const std::string& key, std::int64_t value) {
    _store->setValue(key, value);
}

void KeyValueStorage::setBool(const std::string& key, bool value) {
    _store->setValue(key, value);
}

void KeyValueStorage::remove(const std::string& key) {
    _store->remove(key);
}

} // namespace quorvel
