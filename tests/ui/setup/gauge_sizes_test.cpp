#include "ui/setup/gauge_sizes.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(GaugeSizesTest, TheChartFollowsTheOfferedWidthAndTheLayout) {
    struct Case {
        double width;
        bool mobile;
        double diameter, ring, hole, labelFont, totalFont;
    };
    const Case cases[] = {
        {400, true, 220, 23.1, 80.9, 13.64, 24.2}, // 368 x 0.78 is over the mobile cap
        {1000, false, 300, 26, 118, 16, 30},       // the desktop cap; ring and fonts at their caps
        {0, true, 180, 18.9, 65.1, 13, 20},        // no room: the fallback diameters
        {0, false, 260, 26, 98, 16, 28.6},
        {20, false, 260, 26, 98, 16, 28.6},     // a width under the margins is no room
        {232, true, 156, 16.38, 55.62, 13, 20}, // 200 x 0.78
        {100, false, 68, 12, 16, 13, 20},       // the ring's floor of 12 over 0.105 x D
        {40, false, 8, 1.44, 8, 13, 20},        // 0.18 x D under 12, the hole at its floor of 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.mobile ? " mobile" : " wide"));
        const CounterChartSizes sizes = gauge_sizes::chartFor(c.width, c.mobile);
        EXPECT_NEAR(sizes.diameter, c.diameter, 1e-9);
        EXPECT_NEAR(sizes.ringThickness, c.ring, 1e-9);
        EXPECT_NEAR(sizes.holeRadius, c.hole, 1e-9);
        EXPECT_NEAR(sizes.totalLabelFontSize, c.labelFont, 1e-9);
        EXPECT_NEAR(sizes.totalFontSize, c.totalFont, 1e-9);
        EXPECT_NEAR(sizes.visibleHeight(), c.diameter / 2 + 4, 1e-9);
    }
}

TEST(GaugeSizesTest, ALegendLineFollowsItsWidth) {
    struct Case {
        double width, font, side, gap, text;
    };
    const Case cases[] = {
        {200, 15, 14.25, 7.8375, 173.9125}, // the font's floor
        {320, 17.6, 16.72, 9.196, 290.084},
        {1000, 20, 18, 9.9, 968.1}, // both caps
        {10, 15, 14.25, 7.8375, 0}, // no room for the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const CountLineSizes sizes = gauge_sizes::lineFor(c.width);
        EXPECT_NEAR(sizes.fontSize, c.font, 1e-9);
        EXPECT_NEAR(sizes.squareSide, c.side, 1e-9);
        EXPECT_NEAR(sizes.gap, c.gap, 1e-9);
        EXPECT_NEAR(sizes.textWidth, c.text, 1e-9);
    }
}

} // namespace
} // namespace quorvel
