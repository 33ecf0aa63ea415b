#pragma once

// The reading and writing rules that every record shares. A record's codec reads like its key table:
//   JsonReader in(map, "Seat");
//   seat.id = in.text("id");
//   seat.price = in.optionalRecord<Price>("price", Price::fromJson);
// and writes with put(map, key, value), which writes none as null.

#include "core/domain/value_object/date_time.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

using Json = nlohmann::ordered_json;

// A map that does not read as the record: names the record, the key and what was expected.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

// Nested records deeper than this are refused, so hostile documents cannot exhaust the stack.
inline constexpr int kMaxRecordDepth = 32;
// Documents from outside nested deeper than this are refused when parsed: copying or writing such a
// document recurses once per level.
inline constexpr int kMaxDocumentDepth = 128;

// Parses a document that comes from outside (server answers, stored texts). Throws JsonReadError on malformed
// text or nesting deeper than kMaxDocumentDepth.
Json parse(std::string_view text);

// "object", "list", "text", "number", "boolean" or "null".
std::string kindName(const Json& value);

// Normalisation steps shared by several records.
// Identifier copy: "@id", whatever it holds, replaces "id".
void copyId(Json& map);
// Reference to object: a text under `key` becomes {"id": text}.
void referenceToObject(Json& map, std::string_view key);

// Holds the depth of nested record readings on this thread; throws past kMaxRecordDepth.
class DepthGuard {
public:
    explicit DepthGuard(std::string_view record);
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

} // namespace json

// Reads the fields of one record from its map. Nested records are handed to their factories as maps of their
// own: moved out of a map the reader may consume (a factory's own copy), copied out of one it must keep.
class JsonReader {
public:
    // The map is the reading's own and may be consumed.
    JsonReader(Json& map, std::string_view record);
    // The map stays as it is.
    JsonReader(const Json& map, std::string_view record);

    std::string text(std::string_view key) const;
    std::optional<std::string> optionalText(std::string_view key) const;
    // Numbers are truncated toward zero; a text such as "3" is refused.
    std::int64_t integer(std::string_view key) const;
    std::optional<std::int64_t> optionalInteger(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::optional<bool> optionalBoolean(std::string_view key) const;
    std::optional<DateTime> optionalDateTime(std::string_view key) const;
    std::optional<Json> optionalObject(std::string_view key) const;
    std::optional<std::vector<std::string>> optionalTextList(std::string_view key) const;
    std::optional<std::vector<std::int64_t>> optionalIntegerList(std::string_view key) const;

    // `read` turns one map into one record: a record's fromJson or its reading step.
    template <class T, class Read> std::shared_ptr<T> optionalRecord(std::string_view key, Read read) const {
        Json* value = nested(key);
        if (value == nullptr)
            return nullptr;
        return readNested<T>(key, -1, *value, read);
    }

    template <class T, class Read> std::shared_ptr<T> record(std::string_view key, Read read) const {
        auto result = optionalRecord<T>(key, read);
        if (!result)
            missing(key, "an object");
        return result;
    }

    template <class T, class Read>
    std::optional<std::vector<std::shared_ptr<T>>> optionalRecordList(std::string_view key, Read read) const {
        Json* list = nested(key);
        if (list == nullptr)
            return std::nullopt;
        if (!list->is_array())
            wrongKind(key, "a list of objects", *list);
        std::vector<std::shared_ptr<T>> records;
        records.reserve(list->size());
        for (std::size_t i = 0; i < list->size(); ++i)
            records.push_back(readNested<T>(key, static_cast<long>(i), (*list)[i], read));
        return records;
    }

private:
    const Json* find(std::string_view key) const; // nullptr when absent or null
    Json* nested(std::string_view key) const;
    [[noreturn]] void missing(std::string_view key, std::string_view expected) const;
    [[noreturn]] void wrongKind(std::string_view key, std::string_view expected, const Json& value) const;
    [[noreturn]] void nestedFailure(std::string_view key, long index, const std::exception& error) const;
    std::int64_t toInteger(std::string_view key, const Json& value) const;

    template <class T, class Read>
    std::shared_ptr<T> readNested(std::string_view key, long index, Json& value, Read& read) const {
        if (!value.is_object())
            wrongKind(key, index < 0 ? "an object" : "a list of objects", value);
        try {
            json::DepthGuard depth(_record);
            return std::make_shared<T>(read(_consumable ? std::move(value) : Json(value)));
        } catch (const JsonReadError& error) {
            nestedFailure(key, index, error);
        } catch (const DateTimeFormatError& error) {
            nestedFailure(key, index, error);
        }
    }

    const Json& _map;
    bool _consumable;
    std::string_view _record;
};

// Records compare equal when they write the same JSON: nested records by content, not by pointer.
template <class R>
requires requires(const R& r) {
    { r.toJson() } -> std::same_as<Json>;
}
bool operator==(const R& a, const R& b) {
    return a.toJson() == b.toJson();
}

namespace json {

// Writing: every key is written, none as null.
// An empty object with room for `keys` members, so writing a record does not regrow it key by key.
inline Json object(std::size_t keys) {
    Json map = Json::object();
    map.get_ref<Json::object_t&>().reserve(keys);
    return map;
}
inline Json value(const std::string& v) {
    return v;
}
inline Json value(std::int64_t v) {
    return v;
}
inline Json value(bool v) {
    return v;
}
inline Json value(const DateTime& v) {
    return v.toIso8601String();
}
inline Json value(const Json& v) {
    return v;
}

template <class T> Json value(const std::shared_ptr<T>& record) {
    return record ? record->toJson() : Json();
}

template <class T> Json value(const std::vector<T>& list) {
    Json out = Json::array();
    for (const auto& element : list)
        out.push_back(value(element));
    return out;
}

template <class T> Json value(const std::optional<T>& v) {
    return v ? value(*v) : Json();
}

} // namespace json

} // namespace quorvel
