/*
 * Stateless helpers that put values into the text and order the download requests need: criteria
 * sorted by key, instants cut or formatted, and ids compared with a paging cursor. The date forms
 * work on the ISO text of DateTime by position, so they depend on its fixed layout.
 */
#include "core/application/downloader/download_query.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace quorvel::download_query {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSlotMicros = 600 * kMicrosPerSecond;

bool isWholeNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view withoutLeadingZeros(std::string_view number) {
    const auto first = number.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : number.substr(first);
}

// "yyyy-MM-ddTHH:mm:ss" of the ISO text, which always begins so for years 0..9999.
std::string dateAndSeconds(const DateTime& instant) {
    return instant.toIso8601String().substr(0, 19);
}

} // namespace

Json sortedByKey(const Json& criteria) {
    if (!criteria.is_object()) {
        return Json::object();
    }
    std::map<std::string, const Json*> ordered;
    for (auto it = criteria.begin(); it != criteria.end(); ++it) {
        // The map holds pointers into criteria to avoid copying each value twice; the copy is made
        // when the sorted object is filled.
        ordered.emplace(it.key(), &it.value());
    }
    Json sorted = Json::object();
    for (const auto& [key, value] : ordered) {
        sorted[key] = *value;
    }
    return sorted;
}

std::string withoutOffset(const DateTime& instant) {
    return dateAndSeconds(instant);
}

std::string apiDate(const DateTime& instant) {
    return dateAndSeconds(instant.toUtc()) + "+00:00";
}

DateTime floorToTenMinutes(const DateTime& instant) {
    const std::int64_t micros = instant.microsecondsSinceEpoch();
    std::int64_t slot = micros / kSlotMicros;
    // Integer division rounds towards zero, which is upwards before 1970. One microsecond before
    // the epoch gives slot 0 and remainder -1, so the slot drops to -1 and the result is 23:50,
    // not 00:00.
    if (micros % kSlotMicros < 0) {
        --slot;
    }
    return DateTime::fromMicros(slot * kSlotMicros, true);
}

std::string defaultText(const DateTime& instant) {
    std::string text = instant.toIso8601String();
    if (text.size() > 10 && text[10] == 'T') {
        text[10] = ' ';
    }
    if (!text.empty() && text.back() == 'Z') {
        text.pop_back();
    }
    return text;
}

std::string todayAsUtcMidnight(const Clock& clock) {
    return DateTime::now(clock).toIso8601String().substr(0, 10) + "T00:00:00.000Z";
}

bool idComesAfter(const std::string& id, const std::optional<std::string>& cursor) {
    if (id.empty()) {
        // This test comes before the cursor's, so an empty id is refused even when there is no
        // cursor yet.
        return false;
    }
    if (!cursor || cursor->empty()) {
        return true;
    }
    const bool idIsNumber = isWholeNumber(id);
    if (idIsNumber != isWholeNumber(*cursor)) {
        // Numbers before every other text, so ids of mixed kinds still fall in one order.
        return !idIsNumber;
    }
    if (idIsNumber) {
        // Numbers of any length: the longer one is the larger, else the digits decide.
        const std::string_view number = withoutLeadingZeros(id);
        const std::string_view past = withoutLeadingZeros(*cursor);
        // Comparing digits as text avoids any overflow: "007" becomes "7", which is shorter than
        // "12" and so does not come after it. "0" and "00" both become empty and count as equal.
        return number.size() != past.size() ? number.size() > past.size() : number > past;
    }
    return id > *cursor;
}

} // namespace quorvel::download_query
