/*
 * Turns ISO 8601 duration texts into microsecond durations and checks both results and refusals.
 * Calendar units have fixed lengths, reading stops without error at the first part that does not
 * fit, and an exception is kept for a missing P or a value beyond 64 bits.
 */
#include "core/domain/value_object/duration_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

TEST(DurationText, ReadsEachPartWithFixedYearMonthAndDayLengths) {
    // A year is 365 days and a month 30, so P1Y2M3W4D is 365+60+21+4 = 450 days. M means minutes
    // after the T. Seconds are rounded to milliseconds.
    const std::pair<const char*, Duration> cases[] = {
        {"P1Y", 365 * 24h},
        {"P1M", 30 * 24h},
        {"PT1M", 1min},
        {"P1W2D", 9 * 24h},
        {"P1Y2M3W4DT5H6M7S", (365 + 60 + 21 + 4) * 24h + 5h + 6min + 7s},
        {"PT30M", 30min},
        {"PT1.5S", 1500ms},
        {"PT1.9996S", 2s},
        {"PT1.9994S", 1999ms},
        {"PT0.0004S", 0ms},
        {"PT0.0005S", 1ms},
        {"PT0.2345S", 235ms}, // halves go up, decided on the decimal digits
        {"PT0.123456789S", 123ms},
        {"P", 0s},
        {"PT", 0s},
        // Only the beginning that reads as a duration counts.
        {"P1H", 0s},
        {"P1.5D", 0s},
        {"P-1D", 0s},
        {"P1d", 0s},
        {"P2DT", 48h},
        {"PT1H30", 1h},
        {"PT1.S", 0s},
        {"P1DT2H junk", 26h},
        {"P106751991DT4H54.775S", Duration(INT64_MAX - 807)},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseDurationText(text), expected) << text;
}

TEST(DurationText, RefusesTextsWithoutPAndValuesBeyond64Bits) {
    for (const char* text : {"1D", "p1D", "", " P1D", "T1H"}) {
        SCOPED_TRACE(text);
        // The refused text is quoted unchanged, so an empty one leaves nothing between the colon
        // and the full stop.
        EXPECT_THAT([&] { parseDurationText(text); },
                    ::testing::ThrowsMessage<DurationFormatError>(::testing::StrEq(
                        std::string("Invalid duration format: ") + text + ". Must start with P")));
    }
    // Overflow can arise in the number, in a unit's multiplication or in the sum.
    // P106751991DT4H54.776S passes the limit by 193 microseconds, while 54.775 is accepted above.
    for (const char* text :
         {"P99999999999999999999D", "P106751992D", "P25269512230Y", "PT9223372036854775807S",
          "PT9223372036855S", "PT2562047789H", "P106751991DT4H54.776S", "P9223372036854775807Y",
          "P1Y1M1W9223372036854775807D"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseDurationText(text), DurationFormatError);
    }
}

} // namespace
} // namespace quorvel::test
