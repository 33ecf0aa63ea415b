/*
 * Turns an ISO 8601 duration into microseconds in two passes: Matcher first picks out the digits
 * of each part in a fixed order, then the parts are converted and summed. An absent part counts as
 * zero. Every product and sum that could grow with the input goes through the checked helpers, so
 * a value too large throws DurationFormatError instead of wrapping.
 */
#include "core/domain/value_object/duration_text.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel {

namespace {

[[noreturn]] void tooLarge(const std::string& text) {
    throw DurationFormatError("Invalid duration: " + text + ". Value out of range");
}

std::int64_t checkedMul(std::int64_t a, std::int64_t b, const std::string& text) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        tooLarge(text);
    return result;
}

std::int64_t checkedAdd(std::int64_t a, std::int64_t b, const std::string& text) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        tooLarge(text);
    return result;
}

// Walks the text like the pattern P(nY)?(nM)?(nW)?(nD)?(T(nH)?(nM)?(n(.n)?S)?)? matched at its start: each
// part is taken when it is there, and skipped, leaving the position, when it is not.
class Matcher {
public:
    // Holds a reference, and the views it hands out point into the same string, so the text must
    // outlive both.
    explicit Matcher(const std::string& text) : _text(text) {}

    // Digits followed by `designator`, or nothing (position unchanged).
    std::optional<std::string_view> number(char designator) {
        // The position moves only once the designator is seen. In P2W the calls for Y and M leave
        // the 2 in place and the call for W takes it.
        const std::size_t end = digitsEnd(_pos);
        if (end == _pos || end >= _text.size() || _text[end] != designator)
            return std::nullopt;
        const std::string_view digits(_text.data() + _pos, end - _pos);
        _pos = end + 1;
        return digits;
    }

    // Seconds: digits, optionally "." and digits, then "S". Gives the whole and fraction digits.
    std::optional<std::pair<std::string_view, std::string_view>> seconds() {
        const std::size_t wholeEnd = digitsEnd(_pos);
        if (wholeEnd == _pos)
            return std::nullopt;
        const std::string_view whole(_text.data() + _pos, wholeEnd - _pos);
        // The fraction counts only with a digit after the point and an S after the digits.
        // Otherwise the check below meets the point instead of S, so PT1.5 and PT1.S yield no
        // seconds.
        if (wholeEnd < _text.size() && _text[wholeEnd] == '.') {
            const std::size_t fractionEnd = digitsEnd(wholeEnd + 1);
            if (fractionEnd > wholeEnd + 1 && fractionEnd < _text.size() && _text[fractionEnd] == 'S') {
                _pos = fractionEnd + 1;
                return std::pair{whole,
                                 std::string_view(_text.data() + wholeEnd + 1, fractionEnd - wholeEnd - 1)};
            }
        }
        if (wholeEnd < _text.size() && _text[wholeEnd] == 'S') {
            _pos = wholeEnd + 1;
            return std::pair{whole, std::string_view()};
        }
        return std::nullopt;
    }

    bool accept(char c) {
        if (_pos < _text.size() && _text[_pos] == c) {
            ++_pos;
            return true;
        }
        return false;
    }

private:
    std::size_t digitsEnd(std::size_t from) const {
        while (from < _text.size() && _text[from] >= '0' && _text[from] <= '9')
            ++from;
        return from;
    }

    const std::string& _text;
    std::size_t _pos = 0;
};

std::int64_t toInteger(std::optional<std::string_view> digits, const std::string& text) {
    std::int64_t value = 0;
    if (!digits)
        return 0;
    // Checking at each digit lets a run of any length be refused as soon as it no longer fits.
    for (char c : *digits)
        value = checkedAdd(checkedMul(value, 10, text), c - '0', text);
    return value;
}

// Milliseconds of a decimal fraction, rounded to the nearest; digits beyond the fourth do not matter.
std::int64_t fractionToMillis(std::string_view fraction) {
    // Short fractions are padded: 5 gives 500, and 0625 gives 62, then 63 by its fourth digit.
    // 9995 gives 1000, a full second that the caller's sum carries.
    std::int64_t millis = 0;
    for (std::size_t i = 0; i < 3; ++i)
        millis = millis * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 3 && fraction[3] >= '5')
        ++millis;
    return millis;
}

} // namespace

Duration parseDurationText(const std::string& text) {
    // A leading sign is refused here too, so no negative duration can be read.
    if (text.empty() || text.front() != 'P')
        throw DurationFormatError("Invalid duration format: " + text + ". Must start with P");
    Matcher in(text);
    in.accept('P');
    // The calls must follow the order of the pattern. M means months before the T and minutes
    // after it: P1M is 30 days, PT1M is 60 seconds.
    const auto years = in.number('Y');
    const auto months = in.number('M');
    const auto weeks = in.number('W');
    const auto days = in.number('D');
    std::optional<std::string_view> hours, minutes;
    std::optional<std::pair<std::string_view, std::string_view>> seconds;
    if (in.accept('T')) {
        hours = in.number('H');
        minutes = in.number('M');
        seconds = in.seconds();
    }

    // Calendar parts are gathered in days first: P1W2D is 7 + 2 = 9.
    std::int64_t totalDays = checkedMul(365, toInteger(years, text), text);
    totalDays = checkedAdd(totalDays, checkedMul(30, toInteger(months, text), text), text);
    totalDays = checkedAdd(totalDays, checkedMul(7, toInteger(weeks, text), text), text);
    totalDays = checkedAdd(totalDays, toInteger(days, text), text);

    // The tightest limit for the days: beyond about 106 million of them the product no longer fits
    // and throws.
    std::int64_t micros = checkedMul(totalDays, 86'400'000'000, text);
    micros = checkedAdd(micros, checkedMul(toInteger(hours, text), 3'600'000'000, text), text);
    micros = checkedAdd(micros, checkedMul(toInteger(minutes, text), 60'000'000, text), text);
    if (seconds) {
        micros = checkedAdd(micros, checkedMul(toInteger(seconds->first, text), 1'000'000, text), text);
        // PT1.5S adds 1,000,000 for the whole second and 500 * 1000 for the fraction.
        micros = checkedAdd(micros, fractionToMillis(seconds->second) * 1000, text);
    }
    return Duration(micros);
}

} // namespace quorvel
