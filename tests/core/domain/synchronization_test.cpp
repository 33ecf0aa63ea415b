/*
 * Checks the cursor that records how far a synchronization has come, and the text forms of two
 * enumerations. The cursor is built, written and read back, with absent or null parts taking their
 * defaults on the way.
 */
#include "core/domain/enum/nav_item.h"
#include "core/domain/enum/ticket_state.h"
#include "core/domain/model/synchronization.h"

#include "tests/support/time_zone.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(Synchronization, ToBareIdKeepsTheLastSegment) {
    // Null and empty ids both give no value, while an id ending in a slash gives an empty string.
    // Callers can therefore meet an empty key as well as a missing one.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt}, {"", std::nullopt},    {"abc", "abc"},
        {"/api/tickets/42", "42"},    {"/api/tickets/", ""}, {"/", ""},
    };
    for (const auto& [id, bare] : cases)
        EXPECT_EQ(Synchronization::toBareId(id), bare) << id.value_or("<none>");
}

TEST(Synchronization, DefaultTimeIsTheEpochHeldAsLocalTimeAndRoundTrips) {
    // The default time is written as local time without an offset, so the zone has to be fixed. In
    // New York the epoch falls five hours earlier, at 19:00 on 31 December 1969.
    ScopedTimeZone zone("America/New_York");
    const Synchronization cursor(std::nullopt, std::nullopt);
    EXPECT_EQ(cursor.synchronizedAt, DateTime::fromMicros(0, false));
    const Json written = cursor.toJson();
    EXPECT_EQ(written.dump(),
              R"({"lastId":null,"synchronizedAt":"1969-12-31T19:00:00.000","criteria":null})");
    EXPECT_EQ(Synchronization::fromJson(written), cursor);

    // The 123'456 microseconds make the round trip strict: text cut to milliseconds would read
    // back as another time.
    const Synchronization filled(Json{{"zone", "/api/zones/3"}, {"events", {1, 2}}}, "17",
                                 DateTime::fromMicros(1'773'569'730'123'456, true));
    EXPECT_EQ(Synchronization::fromJson(filled.toJson()), filled);
    EXPECT_EQ(Synchronization::fromJson(Json{{"synchronizedAt", nullptr}}).synchronizedAt,
              DateTime::fromMicros(0, false));
    EXPECT_THROW(Synchronization::fromJson(Json{{"criteria", "zone"}}), JsonReadError);
}

TEST(Enumerations, TextFormsNameTheTypeAndTheValue) {
    EXPECT_EQ(toString(TicketState::allWithoutStatus), "TicketState.allWithoutStatus");
    EXPECT_EQ(kTicketStates.front(), TicketState::valid);
    EXPECT_EQ(toString(NavItem::surveyLog), "NavItem.surveyLog");
}

} // namespace
} // namespace quorvel::test
