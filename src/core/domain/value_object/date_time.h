#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

class Clock;

// A span of time with microsecond resolution; a day is always 86 400 seconds.
using Duration = std::chrono::microseconds;

// An instant with microsecond resolution and a flag saying whether it is held as UTC or as local time.
// The flag only changes how the instant is written; before/after/same-moment compare instants alone.
class DateTime {
public:
    // The epoch, held as UTC.
    DateTime() = default;

    static DateTime fromMicros(std::int64_t microsSinceEpoch, bool isUtc = false);
    static DateTime fromMillis(std::int64_t millisSinceEpoch, bool isUtc = false);
    static DateTime fromSeconds(std::int64_t secondsSinceEpoch, bool isUtc = false);
    // The current instant of the clock, held as local time.
    static DateTime now(const Clock& clock);

    // Reads the ISO 8601 forms: yyyy-MM-dd, then optionally "T" or a blank and HH[:mm[:ss[.fraction]]], then
    // optionally "Z" or an offset +HH, +HHMM or +HH:MM. With "Z" or an offset the value is held as UTC,
    // without it as local time. Throws DateTimeFormatError on anything else.
    static DateTime parse(std::string_view text);
    static std::optional<DateTime> tryParse(std::string_view text);

    std::int64_t microsecondsSinceEpoch() const { return _micros; }
    // Rounded down, so an instant before the epoch keeps its second and millisecond.
    std::int64_t millisecondsSinceEpoch() const;
    std::int64_t secondsSinceEpoch() const;
    bool isUtc() const { return _isUtc; }

    DateTime toUtc() const { return fromMicros(_micros, true); }
    DateTime toLocal() const { return fromMicros(_micros, false); }

    // yyyy-MM-ddTHH:mm:ss.mmm, three more digits when the microseconds are not zero, "Z" when UTC. Years
    // outside 0..9999 take a sign and six digits. A local value is written in local wall-clock time.
    std::string toIso8601String() const;

    bool isBefore(const DateTime& other) const { return _micros < other._micros; }
    bool isAfter(const DateTime& other) const { return _micros > other._micros; }
    bool isAtSameMomentAs(const DateTime& other) const { return _micros == other._micros; }

    // Moves the instant and keeps the flag. Throws std::overflow_error past the representable range.
    DateTime add(Duration span) const;
    DateTime subtract(Duration span) const;
    Duration difference(const DateTime& other) const { return Duration(_micros - other._micros); }

    // Same instant and same flag.
    bool operator==(const DateTime& other) const = default;

private:
    DateTime(std::int64_t micros, bool isUtc) : _micros(micros), _isUtc(isUtc) {}

    std::int64_t _micros = 0;
    bool _isUtc = true;
};

class DateTimeFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvel
