/*
 * Checks which option a manual search starts with, given a default filter and the last filter
 * used.
 */
#include "core/application/service/manual_search_controller.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel::test {
namespace {

TEST(ManualSearchOptionTest, TheStartingOptionIsTheFixedDefaultElseTheLastChoice) {
    struct Case {
        std::int64_t defaultFilter, lastFilter;
        TicketSearchOptions expected;
    };
    // A default of 0 gives way to the last choice, so {0, 3} yields mail. Any other default wins,
    // even an unknown one: {7, 3} yields all rather than mail. An unknown last choice also ends at
    // all.
    for (const auto& c : std::vector<Case>{{0, 3, TicketSearchOptions::mail},
                                           {0, 0, TicketSearchOptions::all},
                                           {2, 3, TicketSearchOptions::name},
                                           {5, 0, TicketSearchOptions::subNumber},
                                           {7, 3, TicketSearchOptions::all},
                                           {0, 9, TicketSearchOptions::all}}) {
        EXPECT_EQ(ManualSearchController::defaultSearchOption(c.defaultFilter, c.lastFilter), c.expected)
            << c.defaultFilter << " " << c.lastFilter;
    }
}

} // namespace
} // namespace quorvel::test
