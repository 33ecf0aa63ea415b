#include "core/platform/large_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

// Texts long enough to live on the heap: a lost move or a double free shows under the sanitizers.
std::string largeListText(std::size_t i) {
    return "ticket-" + std::to_string(i) + std::string(24, 'x');
}

TEST(LargeListTest, ABuiltListHoldsEveryValueInOrderWhateverTheChunks) {
    // Row counts around the first chunk and the later ones, and one list past the size mapped in huge pages.
    for (const std::size_t count : {0u, 1u, 256u, 257u, 300u, 1000u, 100000u}) {
        SCOPED_TRACE(count);
        large_list::Builder<std::string> builder(1024);
        for (std::size_t i = 0; i < count; ++i) {
            builder.push_back(largeListText(i));
        }
        EXPECT_EQ(builder.size(), count);
        const auto list = builder.take();
        ASSERT_EQ(list.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(list[i], largeListText(i));
        }
        EXPECT_EQ(builder.size(), 0U);
        EXPECT_TRUE(builder.take().empty());
    }
}

TEST(LargeListTest, AJoinedListHoldsBothInOrderAndAReleasedOneIsFreedWhole) {
    for (const std::size_t count : {0u, 3u, 100000u}) {
        SCOPED_TRACE(count);
        std::vector<std::string> first;
        std::vector<std::string> second;
        for (std::size_t i = 0; i < count; ++i) {
            first.push_back(largeListText(i));
            second.push_back(largeListText(count + i));
        }
        auto joined = large_list::join(std::move(first), std::move(second));
        ASSERT_EQ(joined.size(), 2 * count);
        for (std::size_t i = 0; i < 2 * count; ++i) {
            ASSERT_EQ(joined[i], largeListText(i));
        }
        large_list::release(std::move(joined));
        EXPECT_TRUE(joined.empty());
    }
    // A builder dropped unfinished frees what it held.
    large_list::Builder<std::string> dropped(1024);
    for (std::size_t i = 0; i < 5000; ++i) {
        dropped.push_back(largeListText(i));
    }
}

} // namespace
} // namespace quorvel
