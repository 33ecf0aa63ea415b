/*
 * Formats fixed moments and compares the exact text, with patterns taken from a loaded language or
 * from the constants in date_patterns. The fixture resets the messages around each test, so a
 * language loaded in one does not reach the next. The last test changes the time zone to show UTC
 * values coming out in local time.
 */
#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"

#include "tests/support/time_zone.h"
#include "tests/ui/l10n/fresh_messages.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

class DateFormatTest : public FreshMessagesTest {
protected:
    static QString inLanguage(const char* tag, QString (S::*pattern)() const, const QDateTime& when) {
        const S s = loadLanguage(tag);
        return DateFormat((s.*pattern)()).format(when);
    }

    // Day 5 and month 3 differ and both need a leading zero, so a swapped order or lost padding
    // shows.
    const QDateTime fifthOfMarch{QDate(2026, 3, 5), QTime(14, 7, 9)};
};

TEST_F(DateFormatTest, DateFollowsTheLanguage) {
    EXPECT_EQ(inLanguage("en", &S::date, fifthOfMarch), "03/05/26");
    EXPECT_EQ(inLanguage("fr", &S::date, fifthOfMarch), "05/03/26");
}

TEST_F(DateFormatTest, DateTimeWithSecondsFollowsTheLanguage) {
    EXPECT_EQ(inLanguage("en-US", &S::datetimeWithSeconds, fifthOfMarch), "03/05/2026 – 14:07:09");
    EXPECT_EQ(inLanguage("fr-FR", &S::datetimeWithSeconds, fifthOfMarch), "05/03/2026 – 14:07:09");
    EXPECT_EQ(inLanguage("fr", &S::time, fifthOfMarch), "14:07");
}

TEST_F(DateFormatTest, FixedPatterns) {
    const QDateTime halfPastMidnight(QDate(2026, 12, 31), QTime(0, 30, 5));
    // The two clock patterns count the hour after midnight as 24, while the day patterns below
    // write 00.
    EXPECT_EQ(DateFormat(date_patterns::kClockMinutes).format(halfPastMidnight), "24:30");
    EXPECT_EQ(DateFormat(date_patterns::kClockSeconds).format(halfPastMidnight), "24:30:05");
    EXPECT_EQ(DateFormat(date_patterns::kDayAndTime).format(halfPastMidnight), "31/12/2026 00:30");
    EXPECT_EQ(DateFormat(date_patterns::kDayAtTimeWithSeconds, "fr").format(halfPastMidnight),
              "31/12/2026 à 00:30:05");
}

TEST_F(DateFormatTest, UtcValuesAreShownInLocalTime) {
    // In early March Paris is one hour ahead of UTC and New York five behind: 23:30 becomes 00:30
    // on the 6th and 18:30 on the 5th.
    const QDateTime utc(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC);
    struct Case {
        const char* zone;
        const char* shown;
    };
    for (const Case& c : {Case{"Europe/Paris", "06/03/2026 00:30"},
                          Case{"America/New_York", "05/03/2026 18:30"}, Case{"UTC0", "05/03/2026 23:30"}}) {
        SCOPED_TRACE(c.zone);
        test::ScopedTimeZone zone(c.zone);
        EXPECT_EQ(DateFormat(date_patterns::kDayAndTime).format(utc).toStdString(), c.shown);
    }
}

} // namespace
} // namespace quorvel
