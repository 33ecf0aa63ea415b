#include "infrastructure/http_client/repository/list_members_reader.h"

#include <simdjson.h>

#include <cstdint>

namespace quorvel::api {

namespace {

namespace dom = simdjson::dom;

// Leaves the fast reading for json::parse's.
struct FastReadingRefused {};

// The fast parser reads "-0" as the integer 0, where json::parse keeps a signed integer: such a body goes the
// slow way. A "-0" followed by a digit is not a number (dates have many), so only the rest count.
bool hasNegativeIntegerZero(std::string_view body) {
    for (auto at = body.find("-0"); at != std::string_view::npos; at = body.find("-0", at + 2)) {
        const std::size_t next = at + 2;
        if (next == body.size()) {
            return true;
        }
        const char c = body[next];
        if (!(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E') {
            return true;
        }
    }
    return false;
}

// The nesting of a container at this depth must stay within what json::parse accepts.
void checkMemberDepth(int depth) {
    if (depth > json::kMaxDocumentDepth) {
        throw FastReadingRefused{};
    }
}

// The deepest nesting under an element the reading does not keep, whose containers start at `depth`.
void checkMemberNesting(dom::element element, int depth) {
    if (element.is<dom::array>()) {
        checkMemberDepth(depth);
        for (dom::element child : dom::array(element)) {
            checkMemberNesting(child, depth + 1);
        }
    } else if (element.is<dom::object>()) {
        checkMemberDepth(depth);
        for (dom::key_value_pair field : dom::object(element)) {
            checkMemberNesting(field.value, depth + 1);
        }
    }
}

// The value as json::parse builds it; a container starts at `depth`.
Json memberValueOf(dom::element element, int depth) {
    switch (element.type()) {
    case dom::element_type::OBJECT: {
        checkMemberDepth(depth);
        const dom::object fields(element);
        Json out(Json::value_t::object);
        auto& map = out.get_ref<Json::object_t&>();
        map.reserve(fields.size());
        for (dom::key_value_pair field : fields) {
            Json value = memberValueOf(field.value, depth + 1);
            // As json::parse does: a repeated key keeps its first place and takes the last value.
            const auto [place, added] = map.emplace(field.key, Json());
            place->second = std::move(value);
            static_cast<void>(added);
        }
        return out;
    }
    case dom::element_type::ARRAY: {
        checkMemberDepth(depth);
        const dom::array elements(element);
        Json out(Json::value_t::array);
        auto& list = out.get_ref<Json::array_t&>();
        list.reserve(elements.size());
        for (dom::element child : elements) {
            list.push_back(memberValueOf(child, depth + 1));
        }
        return out;
    }
    case dom::element_type::STRING:
        return Json(std::string_view(element));
    case dom::element_type::INT64: {
        const auto number = std::int64_t(element);
        // json::parse keeps a number without a sign as unsigned.
        return number < 0 ? Json(number) : Json(static_cast<std::uint64_t>(number));
    }
    case dom::element_type::UINT64:
        return Json(std::uint64_t(element));
    case dom::element_type::DOUBLE:
        return Json(double(element));
    case dom::element_type::BOOL:
        return Json(bool(element));
    case dom::element_type::NULL_VALUE:
        return Json(nullptr);
    }
    throw FastReadingRefused{};
}

} // namespace

std::optional<std::vector<Json>> readListMembersFast(std::string_view body) {
    if (hasNegativeIntegerZero(body)) {
        return std::nullopt;
    }
    // One parser per worker thread: its buffers grow to the largest page once, not at every page.
    thread_local dom::parser parser;
    dom::element document;
    if (parser.parse(body.data(), body.size()).get(document) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    dom::object top;
    if (document.get(top) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    try {
        // The last "hydra:member" counts, as with json::parse; the other keys are only checked for depth.
        std::optional<dom::element> members;
        for (dom::key_value_pair field : top) {
            if (field.key == "hydra:member") {
                if (members) {
                    checkMemberNesting(*members, 2);
                }
                members = field.value;
            } else {
                checkMemberNesting(field.value, 2);
            }
        }
        dom::array list;
        if (!members || members->get(list) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        std::vector<Json> read;
        read.reserve(list.size());
        for (dom::element member : list) {
            read.push_back(memberValueOf(member, 3));
        }
        return read;
    } catch (const FastReadingRefused&) {
        return std::nullopt;
    }
}

} // namespace quorvel::api
