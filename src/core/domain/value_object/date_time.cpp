/*
 * Converts between ISO 8601 text and a signed count of microseconds since 1970-01-01, doing the
 * calendar arithmetic itself and asking Qt only for the local offset. Reading checks each field,
 * turns the date into a day number, adds the time of day and removes the written or the local
 * offset. Writing goes the other way, from the instant to wall-clock time and then to calendar
 * fields. A value past the 64-bit range is a DateTimeFormatError when it comes from text, but a
 * std::overflow_error in the factories and the arithmetic.
 */
#include "core/domain/value_object/date_time.h"

#include "core/platform/clock.h"

#include <QDateTime>

#include <cstdio>
#include <limits>

namespace quorvel {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Rounds towards minus infinity where C++ division rounds towards zero: floorDiv(-1, 1000) is -1,
// not 0. Without it, instants before the epoch would land in the wrong second or day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which makes the leap day the
    // last day of a counted year.
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: 1 March gives 0 and 1 January gives 1532 / 5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days, and 719468 days lie between 0000-03-01 and the epoch.
    // For 1970-01-01 the era is 4 and doe is 135080, so the sum is 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Inverse of daysFromCivil, through the same years that start in March. Day 0 gives era 4, yoe
// 369, doy 306 and mp 10, which is 1 January; the last line adds one to the year for January and
// February.
Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool isLeapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must already be known to lie in 1..12, since it indexes the table.
unsigned daysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Offset of local wall-clock time from UTC at an instant, by the platform's time-zone rules (Qt reads them
// the same way on every system).
std::int64_t localOffsetMicros(std::int64_t utcMicros) {
    const QDateTime local =
        QDateTime::fromSecsSinceEpoch(floorDiv(utcMicros, kMicrosPerSecond), Qt::LocalTime);
    // An instant Qt cannot represent is treated as having no offset.
    if (!local.isValid())
        return 0;
    return static_cast<std::int64_t>(local.offsetFromUtc()) * kMicrosPerSecond;
}

// The instant whose local wall-clock reading is `wallMicros`. Around a change of offset the second guess
// settles on the offset in force at the instant found.
std::int64_t instantFromLocalWall(std::int64_t wallMicros) {
    // The first lookup takes the wall reading as if it were UTC, so near a change it may give the
    // wrong offset. Say the offset goes from +1 to +2 hours at 01:00 UTC: wall time 01:30 first
    // gets +2, giving 23:30 UTC the day before; the offset there is +1, so the result is 00:30
    // UTC.
    const std::int64_t guess = wallMicros - localOffsetMicros(wallMicros);
    return wallMicros - localOffsetMicros(guess);
}

[[noreturn]] void fail(std::string_view text, const char* why) {
    throw DateTimeFormatError("Invalid date-time \"" + std::string(text) + "\": " + why);
}

class Scanner {
public:
    // Keeps only a view, so the text must outlive the scanner.
    explicit Scanner(std::string_view text) : _text(text) {}

    bool atEnd() const { return _pos == _text.size(); }
    // The NUL at the end equals no digit or separator, so accept and isDigit need no bounds check
    // of their own.
    char peek() const { return atEnd() ? '\0' : _text[_pos]; }
    bool accept(char c) {
        if (peek() != c)
            return false;
        ++_pos;
        return true;
    }
    bool isDigit() const { return peek() >= '0' && peek() <= '9'; }
    // Exactly `count` digits, or fails.
    std::int64_t digits(int count, const char* what) {
        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigit())
                fail(_text, what);
            value = value * 10 + (_text[_pos++] - '0');
        }
        return value;
    }
    std::string_view text() const { return _text; }

private:
    std::string_view _text;
    std::size_t _pos = 0;
};

} // namespace

DateTime DateTime::fromMicros(std::int64_t microsSinceEpoch, bool isUtc) {
    return {microsSinceEpoch, isUtc};
}

DateTime DateTime::fromMillis(std::int64_t millisSinceEpoch, bool isUtc) {
    std::int64_t micros = 0;
    // Signed overflow is undefined in C++, so the product is checked as it is computed.
    if (__builtin_mul_overflow(millisSinceEpoch, 1000, &micros))
        throw std::overflow_error("Date-time out of range");
    return {micros, isUtc};
}

DateTime DateTime::fromSeconds(std::int64_t secondsSinceEpoch, bool isUtc) {
    std::int64_t micros = 0;
    if (__builtin_mul_overflow(secondsSinceEpoch, kMicrosPerSecond, &micros))
        throw std::overflow_error("Date-time out of range");
    return {micros, isUtc};
}

DateTime DateTime::now(const Clock& clock) {
    return {clock.nowMicros(), false};
}

std::int64_t DateTime::millisecondsSinceEpoch() const {
    // One microsecond before the epoch is millisecond -1, not 0.
    return floorDiv(_micros, 1000);
}

std::int64_t DateTime::secondsSinceEpoch() const {
    return floorDiv(_micros, kMicrosPerSecond);
}

DateTime DateTime::add(Duration span) const {
    std::int64_t micros = 0;
    if (__builtin_add_overflow(_micros, span.count(), &micros))
        throw std::overflow_error("Date-time out of range");
    return {micros, _isUtc};
}

DateTime DateTime::subtract(Duration span) const {
    std::int64_t micros = 0;
    if (__builtin_sub_overflow(_micros, span.count(), &micros))
        throw std::overflow_error("Date-time out of range");
    return {micros, _isUtc};
}

std::string DateTime::toIso8601String() const {
    // A local value is shifted by its offset first, so that the split below yields local calendar
    // fields.
    std::int64_t wall = _micros;
    if (!_isUtc && __builtin_add_overflow(_micros, localOffsetMicros(_micros), &wall))
        wall = _micros; // only within hours of the end of the range
    // Rounding down keeps inDay within 0 and one day: for -1 microsecond, days is -1 and inDay is
    // 86,399,999,999.
    const std::int64_t days = floorDiv(wall, kMicrosPerDay);
    const std::int64_t inDay = wall - days * kMicrosPerDay;
    const Civil date = civilFromDays(days);
    const std::int64_t seconds = inDay / kMicrosPerSecond;
    const std::int64_t micros = inDay % kMicrosPerSecond;

    // Room for a sign and every digit of the type, so that no year is ever cut.
    char year[24];
    // Year 12345 is written +012345 and year -5 is written -000005.
    if (date.year >= 0 && date.year <= 9999)
        std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
    else
        std::snprintf(year, sizeof year, "%c%06lld", date.year < 0 ? '-' : '+',
                      static_cast<long long>(date.year < 0 ? -date.year : date.year));

    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%s-%02u-%02uT%02lld:%02lld:%02lld.%03lld", year,
                               date.month, date.day, static_cast<long long>(seconds / 3600),
                               static_cast<long long>(seconds / 60 % 60),
                               static_cast<long long>(seconds % 60), static_cast<long long>(micros / 1000));
    std::string text(buffer, static_cast<std::size_t>(length));
    // 123456 microseconds give .123 and then 456, while 123000 stop at .123.
    if (micros % 1000 != 0) {
        std::snprintf(buffer, sizeof buffer, "%03lld", static_cast<long long>(micros % 1000));
        text += buffer;
    }
    // Local text carries no offset, so parse reads it back by the time-zone rules of the machine
    // that reads it.
    if (_isUtc)
        text += 'Z';
    return text;
}

DateTime DateTime::parse(std::string_view text) {
    Scanner in(text);

    // Year: four digits, or a sign and four to six digits.
    const bool negative = in.accept('-');
    if (!negative)
        in.accept('+');
    std::int64_t year = in.digits(4, "expected a year");
    // Takes up to two further digits, so the compact form 20240115 reads as year 202401 and then
    // fails for want of a dash.
    for (int extra = 0; extra < 2 && in.isDigit(); ++extra)
        year = year * 10 + in.digits(1, "expected a year");
    if (negative)
        year = -year;
    if (!in.accept('-'))
        fail(text, "expected '-' after the year");
    const auto month = static_cast<unsigned>(in.digits(2, "expected a two-digit month"));
    if (!in.accept('-'))
        fail(text, "expected '-' after the month");
    const auto day = static_cast<unsigned>(in.digits(2, "expected a two-digit day"));
    // Must come before the day check, because daysInMonth indexes its table with the month.
    if (month < 1 || month > 12)
        fail(text, "month out of range");
    if (day < 1 || day > daysInMonth(year, month))
        fail(text, "day out of range");

    std::int64_t hour = 0, minute = 0, second = 0, fraction = 0;
    bool isUtc = false;
    std::int64_t offsetMinutes = 0;
    // An offset or Z is looked for only after a time, so 2024-01-15Z fails as unexpected text.
    if (in.accept('T') || in.accept(' ')) {
        hour = in.digits(2, "expected a two-digit hour");
        // The colon is optional, so 1030 and 10:30 read alike, but a colon without two digits
        // after it fails.
        if (in.accept(':') || in.isDigit()) {
            minute = in.digits(2, "expected two-digit minutes");
            if (in.accept(':') || in.isDigit()) {
                second = in.digits(2, "expected two-digit seconds");
                // Missing places are filled with zeros: .5 becomes 500000 microseconds.
                if (in.accept('.') || in.accept(',')) {
                    if (!in.isDigit())
                        fail(text, "expected digits after the decimal point");
                    // Microseconds: digits beyond the sixth are dropped.
                    for (int i = 0; i < 6; ++i)
                        fraction = fraction * 10 + (in.isDigit() ? in.digits(1, "") : 0);
                    // The surplus digits must still be consumed, or they would count as unexpected
                    // text at the end.
                    while (in.isDigit())
                        in.digits(1, "");
                }
            }
        }
        // Hour 24 and second 60 are both refused.
        if (hour > 23 || minute > 59 || second > 59)
            fail(text, "time out of range");
        in.accept(' ');
        if (in.accept('Z') || in.accept('z')) {
            isUtc = true;
        } else if (in.peek() == '+' || in.peek() == '-') {
            const int sign = in.accept('-') ? -1 : 1;
            in.accept('+');
            const std::int64_t offsetHours = in.digits(2, "expected a two-digit offset hour");
            std::int64_t offsetMins = 0;
            if (in.accept(':') || in.isDigit())
                offsetMins = in.digits(2, "expected two-digit offset minutes");
            if (offsetHours > 23 || offsetMins > 59)
                fail(text, "offset out of range");
            // The sign covers hours and minutes together: -05:30 is -330 minutes.
            offsetMinutes = sign * (offsetHours * 60 + offsetMins);
            isUtc = true;
        }
    }
    if (!in.atEnd())
        fail(text, "unexpected text at the end");

    std::int64_t micros = 0;
    // Subtracting the offset gives UTC and may leave the day: 00:30+02:00 is -90 minutes, which
    // the sum below carries into the previous day.
    const std::int64_t inDay =
        ((hour * 60 + minute - offsetMinutes) * 60 + second) * kMicrosPerSecond + fraction;
    // Six-digit years can exceed 64 bits of microseconds, so both steps are checked.
    if (__builtin_mul_overflow(daysFromCivil(year, month, day), kMicrosPerDay, &micros) ||
        __builtin_add_overflow(micros, inDay, &micros))
        fail(text, "out of range");
    if (!isUtc) {
        // The local offset never exceeds a day, so stay clear of the ends of the range.
        if (micros > std::numeric_limits<std::int64_t>::max() - kMicrosPerDay ||
            micros < std::numeric_limits<std::int64_t>::min() + kMicrosPerDay)
            fail(text, "out of range");
        micros = instantFromLocalWall(micros);
    }
    return {micros, isUtc};
}

// Range errors in the text also end as nullopt, because parse reports them with the same exception
// type.
std::optional<DateTime> DateTime::tryParse(std::string_view text) {
    try {
        return parse(text);
    } catch (const DateTimeFormatError&) {
        return std::nullopt;
    }
}

} // namespace quorvel
