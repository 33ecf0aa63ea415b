/*
 * Checks the conversions between date texts, microsecond counts and calendar time. A value is an
 * instant plus a flag telling UTC from local, and both take part in equality. Texts without an
 * offset depend on the process time zone, so the fixture sets Paris for each test. Expected
 * instants are mostly given as offsets from one reference moment, and the edge cases cover years
 * outside four digits, summer time changes and 64-bit overflow.
 */
#include "core/domain/value_object/date_time.h"

#include "tests/support/time_zone.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Microseconds since the epoch: 1,773,569,730 seconds times 1,000,000.
constexpr std::int64_t kMicros20260315T101530Utc = 1'773'569'730'000'000;

class DateTimeTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so the zone is in place before the
    // body runs.
    ScopedTimeZone zone{"Europe/Paris"};
};

// A text with Z or an offset yields a UTC value, even for +02:00; a text with neither is local
// time.
TEST_F(DateTimeTest, ReadsEachAcceptedFormToItsInstantAndFlag) {
    struct Case {
        const char* text;
        std::int64_t micros;
        bool utc;
    };
    // Missing parts count as zero: "10:15Z" lies 30 s before the reference and "10Z" 930 s before
    // it. An offset is subtracted, so 12:15:30+02:00 is 10:15:30 UTC. Digits beyond the sixth are
    // cut, not rounded: .1234567 gives 123,456. The bare date 1970-01-01 is midnight in Paris, one
    // hour before the epoch.
    const Case cases[] = {
        {"2026-03-15T10:15:30Z", kMicros20260315T101530Utc, true},
        {"2026-03-15T10:15:30.000Z", kMicros20260315T101530Utc, true},
        {"2026-03-15 10:15:30.000Z", kMicros20260315T101530Utc, true},
        {"2026-03-15T10:15:30z", kMicros20260315T101530Utc, true},
        {"2026-03-15T12:15:30+02:00", kMicros20260315T101530Utc, true},
        {"2026-03-15T12:15:30+0200", kMicros20260315T101530Utc, true},
        {"2026-03-15T12:15:30+02", kMicros20260315T101530Utc, true},
        {"2026-03-15T05:45:30-04:30", kMicros20260315T101530Utc, true},
        {"2026-03-15T10:15Z", kMicros20260315T101530Utc - 30'000'000, true},
        {"2026-03-15T10Z", kMicros20260315T101530Utc - 930'000'000, true},
        {"2026-03-15T10:15:30,5Z", kMicros20260315T101530Utc + 500'000, true},
        {"2026-03-15T10:15:30.1234567Z", kMicros20260315T101530Utc + 123'456, true},
        // Paris is UTC+1 in March before the change to summer time.
        {"2026-03-15T11:15:30", kMicros20260315T101530Utc, false},
        {"2026-03-15 11:15:30.000", kMicros20260315T101530Utc, false},
        {"1970-01-01", -3'600'000'000, false},
        {"1970-01-01T00:00:00+00:00", 0, true},
        {"-000001-01-01T00:00:00.000Z", -62'198'755'200'000'000, true},
        {"+010000-01-01T00:00:00.000Z", 253'402'300'800'000'000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DateTime value = DateTime::parse(c.text);
        EXPECT_EQ(value.microsecondsSinceEpoch(), c.micros);
        EXPECT_EQ(value.isUtc(), c.utc);
    }
}

// Field values are checked and not carried over: 2026-02-29 is refused because 2026 is no leap
// year, and hour 24 does not become the next day. The last text is well formed, but its instant
// does not fit in 64 bits of microseconds.
TEST_F(DateTimeTest, RefusesMalformedTexts) {
    for (const char* text :
         {"", "2026", "2026-3-15", "2026-03-15T", "2026-03-15T1", "2026-13-01", "2026-02-29", "2026-03-32",
          "2026-03-15T24:00:00", "2026-03-15T10:60", "2026-03-15T10:15:30.", "2026-03-15T10:15:30+2",
          "2026-03-15T10:15:30Zjunk", "15/03/2026", "2026-03-15x", "+999999-12-31T00:00:00Z"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(DateTime::parse(text), DateTimeFormatError);
        // tryParse must refuse the same texts as parse, with an empty result instead of an
        // exception.
        EXPECT_FALSE(DateTime::tryParse(text));
    }
}

TEST_F(DateTimeTest, WritesMillisecondsAlwaysMicrosecondsWhenSetAndZOnlyForUtc) {
    struct Case {
        DateTime value;
        const char* text;
    };
    // The last three digits appear when they are not zero: 7,000 microseconds give ".007" and
    // 7,001 give ".007001". One microsecond before the epoch must come out as the end of 1969,
    // which needs division that rounds down. Years outside 0000 to 9999 get a sign and six digits.
    const Case cases[] = {
        {DateTime::fromMicros(kMicros20260315T101530Utc, true), "2026-03-15T10:15:30.000Z"},
        {DateTime::fromMicros(kMicros20260315T101530Utc + 7'000, true), "2026-03-15T10:15:30.007Z"},
        {DateTime::fromMicros(kMicros20260315T101530Utc + 7'001, true), "2026-03-15T10:15:30.007001Z"},
        {DateTime::fromMicros(kMicros20260315T101530Utc, false), "2026-03-15T11:15:30.000"},
        // Summer time: UTC+2.
        {DateTime::fromMicros(1'784'110'530'000'000, false), "2026-07-15T12:15:30.000"},
        {DateTime::fromMicros(-1, true), "1969-12-31T23:59:59.999999Z"},
        {DateTime::fromMicros(0, true), "1970-01-01T00:00:00.000Z"},
        {DateTime::fromMicros(-62'198'755'200'000'000, true), "-000001-01-01T00:00:00.000Z"},
        {DateTime::fromMicros(-62'167'219'200'000'000, true), "0000-01-01T00:00:00.000Z"},
        {DateTime::fromMicros(253'402'300'799'999'999, true), "9999-12-31T23:59:59.999999Z"},
        {DateTime::fromMicros(253'402'300'800'000'000, true), "+010000-01-01T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.toIso8601String(), c.text);
        // Equality includes the flag, so the text has to carry it: Z brings back UTC and its
        // absence local time.
        EXPECT_EQ(DateTime::parse(c.value.toIso8601String()), c.value);
    }
}

TEST_F(DateTimeTest, LocalValuesRoundTripAcrossSummerTimeChanges) {
    // Every half hour across the spring and autumn changes of 2026 in Paris.
    for (std::int64_t start : {1'774'746'000'000'000LL, 1'792'890'000'000'000LL}) {
        // Both starts are the moment of the change, 01:00 UTC, so the steps reach two hours to
        // either side.
        for (int step = -4; step <= 4; ++step) {
            // 1,800,000,000 microseconds are half an hour; the odd 123,456 shows that the fraction
            // survives too.
            const auto value = DateTime::fromMicros(start + step * 1'800'000'000LL + 123'456, false);
            SCOPED_TRACE(value.toIso8601String());
            const auto back = DateTime::parse(value.toIso8601String());
            // In the autumn's repeated hour the wall-clock text is ambiguous; it must still land on one of
            // the two instants that show it.
            const auto delta = back.microsecondsSinceEpoch() - value.microsecondsSinceEpoch();
            // In autumn 00:30 UTC and 01:30 UTC both show as 02:30 in Paris, so reading the text
            // back may be off by one hour either way.
            EXPECT_TRUE(delta == 0 || delta == 3'600'000'000 || delta == -3'600'000'000) << delta;
            EXPECT_FALSE(back.isUtc());
        }
    }
}

TEST_F(DateTimeTest, StorageUnitsRoundDownAlsoBeforeTheEpoch) {
    const auto value = DateTime::fromMicros(-1'500, true);
    // -1.5 ms becomes -2 and, on the next line, -0.0015 s becomes -1; cutting toward zero would
    // give -1 and 0.
    EXPECT_EQ(value.millisecondsSinceEpoch(), -2);
    EXPECT_EQ(value.secondsSinceEpoch(), -1);
    EXPECT_EQ(DateTime::fromMicros(1'999'999).secondsSinceEpoch(), 1);
    EXPECT_EQ(DateTime::fromMillis(1'500, true), DateTime::fromMicros(1'500'000, true));
    EXPECT_EQ(DateTime::fromSeconds(-2), DateTime::fromMicros(-2'000'000));
    // This count still fits after multiplying by 1,000 but not by 1,000,000, so the overflow check
    // must cover the whole step to microseconds.
    EXPECT_THROW(DateTime::fromSeconds(INT64_MAX / 1000), std::overflow_error);
}

TEST_F(DateTimeTest, ComparesInstantsAndKeepsTheFlagWhenMoved) {
    const auto utc = DateTime::fromMicros(kMicros20260315T101530Utc, true);
    const auto local = utc.toLocal();
    EXPECT_TRUE(utc.isAtSameMomentAs(local));
    // Same instant, different flag: equality says no, so code that cares about the moment alone
    // needs isAtSameMomentAs.
    EXPECT_NE(utc, local);
    // Duration counts microseconds, so this is the smallest possible move.
    const auto later = local.add(Duration(1));
    EXPECT_TRUE(later.isAfter(utc));
    EXPECT_TRUE(utc.isBefore(later));
    EXPECT_FALSE(later.isUtc());
    EXPECT_EQ(later.subtract(Duration(1)), local);
    EXPECT_EQ(later.difference(utc), Duration(1));
    // One step past the largest value throws instead of wrapping to a negative instant.
    EXPECT_THROW(DateTime::fromMicros(INT64_MAX).add(Duration(1)), std::overflow_error);
}

TEST_F(DateTimeTest, NowComesFromTheClockAsLocalTime) {
    VirtualTime time(kMicros20260315T101530Utc);
    const auto now = DateTime::now(time);
    // The clock is passed in and set by the test, so the value can be compared exactly.
    EXPECT_EQ(now.microsecondsSinceEpoch(), kMicros20260315T101530Utc);
    EXPECT_FALSE(now.isUtc());
}

} // namespace
} // namespace quorvel::test
