#pragma once

#include "core/domain/json/record_json.h"

#include <optional>
#include <string>

namespace quorvel {

class Clock;

// The query forms the download requests are built with.
namespace download_query {

// The entries of a criteria map ordered by key (ordinal comparison), so equal queries give equal URLs.
Json sortedByKey(const Json& criteria);

// "yyyy-MM-ddTHH:mm:ss" in the zone the value carries (UTC or local), no offset written.
std::string withoutOffset(const DateTime& instant);

// "yyyy-MM-dd'T'HH:mm:ss'+00:00'" of the instant in UTC.
std::string apiDate(const DateTime& instant);

// The instant in UTC with its minutes cut down to a multiple of 10 and seconds and fractions to zero.
DateTime floorToTenMinutes(const DateTime& instant);

// The default text form of a local date and time, such as 2024-05-02 14:03:07.123456.
std::string defaultText(const DateTime& instant);

// Whether a bare id comes after the cursor in the order the server pages along its ids ("order[id]" asc,
// "id[gt]"): whole numbers, as the server's ids are, by value and before any other text; other texts by
// their bytes. One order whatever kinds a server mixes, so ids that go round always meet one that does not
// come after. Every id comes after no cursor; the empty id after none.
bool idComesAfter(const std::string& id, const std::optional<std::string>& cursor);

// Today's local calendar date at midnight taken as UTC, such as 2024-05-02T00:00:00.000Z.
std::string todayAsUtcMidnight(const Clock& clock);

} // namespace download_query
} // namespace quorvel
