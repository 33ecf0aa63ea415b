#pragma once

#include "core/domain/value_object/date_time.h"

#include <stdexcept>
#include <string>

namespace quorvel {

class DurationFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the ISO 8601 durations of the zone rules, such as PT30M or P1W2D. A year counts 365 days, a month 30
// and a day 86 400 seconds; seconds keep milliseconds (rounded, halves up). Only the longest beginning that
// reads as a duration counts: "P1H" is a zero duration. Throws DurationFormatError when the text does not
// begin with "P" or a number, or the total, does not fit 64 bits.
Duration parseDurationText(const std::string& text);

} // namespace quorvel
