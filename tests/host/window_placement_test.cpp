/*
 * Checks the arithmetic of placing a window with two tables: outerRectForDpi() scales a logical
 * origin and size by dpi / 96, and clientGeometryFor() divides an outer rectangle by the pixel
 * ratio, then takes off the frame margins. SCOPED_TRACE names the failing row.
 */
#include "host/window_placement.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(WindowPlacement, ScalesOriginAndOuterSizeByTheMonitorDpiTruncatingEachProduct) {
    struct Case {
        double dpi;
        QRect outer;
    };
    // At 168 dpi the factor is 1.75: 10 becomes 17.5 and is cut to 17.
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},   {120, {12, 12, 1600, 900}}, // 12.5 truncated, not rounded
        {144, {15, 15, 1920, 1080}}, {168, {17, 17, 2240, 1260}}, {192, {20, 20, 2560, 1440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(outerRectForDpi({10, 10}, {1280, 720}, c.dpi), c.outer);
    }
}

TEST(WindowPlacement, TheClientGeometryIsTheOuterRectangleInLogicalPixelsLessTheFrame) {
    struct Case {
        const char* name;
        QRect outerDevicePixels;
        double ratio;
        QMargins frame;
        QRect client;
    };
    // With ratio 2, 2560 x 1440 halves to 1280 x 720; margins of 4 + 4 and 30 + 4 leave 1272 x
    // 686.
    const Case cases[] = {
        {"ratio 1 without frame", {10, 10, 1280, 720}, 1.0, {}, {10, 10, 1280, 720}},
        {"ratio 1 with frame", {10, 10, 1280, 720}, 1.0, {2, 2, 2, 2}, {12, 12, 1276, 716}},
        {"ratio 1 title bar", {10, 10, 1280, 720}, 1.0, {8, 31, 8, 8}, {18, 41, 1264, 681}},
        {"ratio 2 with frame", {20, 20, 2560, 1440}, 2.0, {4, 30, 4, 4}, {14, 40, 1272, 686}},
        {"no ratio taken as 1", {10, 10, 1280, 720}, 0.0, {}, {10, 10, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clientGeometryFor(c.outerDevicePixels, c.ratio, c.frame), c.client);
    }
}

} // namespace
} // namespace quorvel
