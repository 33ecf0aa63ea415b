/*
 * Parses outside JSON and reads typed record fields from it, turning mismatches into errors that
 * say where they occurred. A document is first scanned for nesting depth, then built, and a reader
 * over each object looks up its keys through one shared lookup that treats null as absent.
 * Required fields call their optional counterpart and fail when it yields nothing. Nested records
 * are read through the header's templates, which hold a depth guard around each factory call and
 * add the outer record and key to an inner error. The depth count is kept per thread, so readers
 * at different levels share it.
 */
#include "core/domain/json/record_json.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace json {

namespace {
// Lives outside the readers because each nested factory may create its own; a counter inside a
// reader would start again at every level.
thread_local int recordDepth = 0;
}

std::string kindName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::object:
        return "object";
    case Json::value_t::array:
        return "list";
    case Json::value_t::string:
        return "text";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::null:
        return "null";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "number";
    default:
        return "unsupported value";
    }
}

namespace {
// Deepest nesting of objects and lists in a JSON text, without building it (strings are skipped).
int nestingDepth(std::string_view text) {
    // Gives 2 for {"a":[1]} and 0 for a quoted "[[". Surplus closing brackets can push the depth
    // below zero and hide later nesting, but the parser then stops at the first unmatched one, so
    // that nesting is never built.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string, which would make brackets in the rest of the text count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}
} // namespace

Json parse(std::string_view text) {
    // Runs before anything is built, so an overly deep document never exists as a value. Exactly
    // kMaxDocumentDepth levels still pass.
    if (nestingDepth(text) > kMaxDocumentDepth)
        throw JsonReadError("JSON document nested more than " + std::to_string(kMaxDocumentDepth) +
                            " levels deep");
    try {
        // The base exception type is caught below because parsing can also fail with errors other
        // than syntax, such as a number out of range.
        return Json::parse(text);
    } catch (const Json::exception& error) {
        throw JsonReadError(std::string("Malformed JSON document: ") + error.what());
    }
}

void copyId(Json& map) {
    if (!map.is_object())
        return;
    const auto found = map.find("@id");
    if (found != map.end())
        map["id"] = *found;
}

void referenceToObject(Json& map, std::string_view key) {
    if (!map.is_object())
        return;
    const auto found = map.find(key);
    // Only a text is wrapped: "/seats/7" becomes {"id": "/seats/7"}. An object or null stays as it
    // is, so applying this twice changes nothing more.
    if (found != map.end() && found->is_string())
        *found = Json{{"id", *found}};
}

DepthGuard::DepthGuard(std::string_view record) {
    // The test comes before the increment because a constructor that throws gets no destructor
    // call; counting first would leave the thread's depth one too high for good. With a limit of
    // 32, the 33rd nested guard throws.
    if (recordDepth >= kMaxRecordDepth)
        throw JsonReadError(std::string(record) + ": records nested more than " +
                            std::to_string(kMaxRecordDepth) + " levels deep");
    ++recordDepth;
}

DepthGuard::~DepthGuard() {
    // Also runs while an exception unwinds, so a failed reading gives its level back.
    --recordDepth;
}

} // namespace json

namespace {
std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}
} // namespace

// The reader keeps a reference to the map and a view of the record name, so both must outlive it.
JsonReader::JsonReader(Json& map, std::string_view record) : _map(map), _consumable(true), _record(record) {
    if (!map.is_object())
        throw JsonReadError(std::string(record) + ": expected an object, got " + json::kindName(map));
}

JsonReader::JsonReader(const Json& map, std::string_view record)
    : _map(map), _consumable(false), _record(record) {
    if (!map.is_object())
        throw JsonReadError(std::string(record) + ": expected an object, got " + json::kindName(map));
}

// The pointer leads into the map itself and is valid only while that entry stays in place.
const Json* JsonReader::find(std::string_view key) const {
    const auto found = _map.find(key);
    if (found == _map.end() || found->is_null())
        return nullptr;
    return &*found;
}

void JsonReader::missing(std::string_view key, std::string_view expected) const {
    throw JsonReadError(std::string(_record) + ": key " + quoted(key) + " is required (" +
                        std::string(expected) + ")");
}

void JsonReader::wrongKind(std::string_view key, std::string_view expected, const Json& value) const {
    throw JsonReadError(std::string(_record) + ": key " + quoted(key) + " must be " + std::string(expected) +
                        ", got " + json::kindName(value));
}

// Each level puts its own place in front as the error travels outwards. A failure in the third
// seat reads: Ticket.seats[2] > Seat: key "id" is required (a text). A negative index marks a
// single record and leaves out the brackets.
void JsonReader::nestedFailure(std::string_view key, long index, const std::exception& error) const {
    std::string where = std::string(_record) + "." + std::string(key);
    if (index >= 0)
        where += "[" + std::to_string(index) + "]";
    throw JsonReadError(where + " > " + error.what());
}

// A value of the wrong kind has already thrown inside optionalText, so an empty result here means
// absent or null.
std::string JsonReader::text(std::string_view key) const {
    auto value = optionalText(key);
    if (!value)
        missing(key, "a text");
    return *std::move(value);
}

std::optional<std::string> JsonReader::optionalText(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, "a text", *value);
    return value->get<std::string>();
}

std::int64_t JsonReader::toInteger(std::string_view key, const Json& value) const {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    // The parser stores non-negative whole numbers as unsigned, so this is the usual case for
    // them. 9223372036854775807 is accepted and 9223372036854775808 is refused instead of wrapping
    // to a negative number.
    case Json::value_t::number_unsigned: {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX))
            wrongKind(key, "an integer within 64 bits", value);
        return static_cast<std::int64_t>(unsignedValue);
    }
    case Json::value_t::number_float: {
        // 3.9 gives 3 and -3.9 gives -3. The range check has to precede the cast, because
        // converting a double that does not fit is undefined.
        const double truncated = std::trunc(value.get<double>());
        // 2^63 is exact as a double; the range of int64 is [-2^63, 2^63).
        if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 ||
            truncated >= 9223372036854775808.0)
            wrongKind(key, "an integer within 64 bits", value);
        return static_cast<std::int64_t>(truncated);
    }
    default:
        wrongKind(key, "an integer", value);
    }
}

std::int64_t JsonReader::integer(std::string_view key) const {
    const auto value = optionalInteger(key);
    if (!value)
        missing(key, "an integer");
    return *value;
}

std::optional<std::int64_t> JsonReader::optionalInteger(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    return toInteger(key, *value);
}

bool JsonReader::boolean(std::string_view key) const {
    const auto value = optionalBoolean(key);
    if (!value)
        missing(key, "a boolean");
    return *value;
}

std::optional<bool> JsonReader::optionalBoolean(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    // There is no conversion: 0, 1 and "true" are all refused.
    if (!value->is_boolean())
        wrongKind(key, "a boolean", *value);
    return value->get<bool>();
}

std::optional<DateTime> JsonReader::optionalDateTime(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, "a date-time text", *value);
    // The date error knows neither record nor key, so it is rethrown as a JsonReadError that names
    // both.
    try {
        return DateTime::parse(value->get_ref<const std::string&>());
    } catch (const DateTimeFormatError& error) {
        throw JsonReadError(std::string(_record) + ": key " + quoted(key) + ": " + error.what());
    }
}

std::optional<Json> JsonReader::optionalObject(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_object())
        wrongKind(key, "an object", *value);
    // Returns a copy even when the map may be consumed, so the entry can be read again.
    return *value;
}

std::optional<std::vector<std::string>> JsonReader::optionalTextList(std::string_view key) const {
    const Json* list = find(key);
    if (list == nullptr)
        return std::nullopt;
    if (!list->is_array())
        wrongKind(key, "a list of texts", *list);
    std::vector<std::string> texts;
    texts.reserve(list->size());
    // Null counts as absent only for the list as a whole; a null element is refused. An empty list
    // gives an empty vector, which differs from no list.
    for (const auto& element : *list) {
        if (!element.is_string())
            wrongKind(key, "a list of texts", element);
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::optional<std::vector<std::int64_t>> JsonReader::optionalIntegerList(std::string_view key) const {
    const Json* list = find(key);
    if (list == nullptr)
        return std::nullopt;
    if (!list->is_array())
        wrongKind(key, "a list of integers", *list);
    std::vector<std::int64_t> integers;
    integers.reserve(list->size());
    for (const auto& element : *list)
        integers.push_back(toInteger(key, element));
    return integers;
}

// In a consumable map, read each nested key only once. Moving a record out leaves null behind, so
// a second reading finds it absent; a list keeps its length but holds nulls, which are then
// refused as elements.
Json* JsonReader::nested(std::string_view key) const {
    // Values are only moved out when the map was handed over as non-const (`_consumable`); otherwise the
    // nested reading copies them, so the const map is never changed.
    return const_cast<Json*>(find(key));
}

} // namespace quorvel
