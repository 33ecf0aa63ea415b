#pragma once

#include "core/domain/value_object/date_time.h"

#include <optional>
#include <string_view>

namespace quorvel {

// Reads the three date forms of HTTP/1.1 ("Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
// "Sun Nov  6 08:49:37 1994") as a UTC instant; none when the text is none of them.
std::optional<DateTime> parseHttpDate(std::string_view text);

} // namespace quorvel
