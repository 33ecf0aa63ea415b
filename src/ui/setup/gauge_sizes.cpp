/*
 * Derives the half ring's and the legend lines' measures from the offered width, with limits that
 * keep them legible.
 */
#include "ui/setup/gauge_sizes.h"

#include <algorithm>

namespace quorvel::gauge_sizes {

CounterChartSizes chartFor(double offeredWidth, bool mobile) {
    const double room = std::max(offeredWidth - 32, 0.0);
    CounterChartSizes sizes;
    // A width of 32 or less leaves no room, so a fixed diameter is used.
    if (room <= 0) {
        sizes.diameter = mobile ? 180 : 260;
    } else {
        sizes.diameter = mobile ? std::min(room * 0.78, 220.0) : std::min(room, 300.0);
    }
    const double d = sizes.diameter;
    // The 18 % cap wins on small charts: a diameter of 50 gives 9, not the clamp's 12.
    sizes.ringThickness = std::min(0.18 * d, std::clamp(0.105 * d, 12.0, 26.0));
    sizes.holeRadius = std::max(d / 2 - sizes.ringThickness - 6, 8.0);
    sizes.totalLabelFontSize = std::clamp(0.062 * d, 13.0, 16.0);
    sizes.totalFontSize = std::clamp(0.11 * d, 20.0, 30.0);
    return sizes;
}

CountLineSizes lineFor(double offeredWidth) {
    CountLineSizes sizes;
    sizes.fontSize = std::clamp(0.055 * offeredWidth, 15.0, 20.0);
    sizes.squareSide = std::clamp(sizes.fontSize * 0.95, 14.0, 18.0);
    sizes.gap = 0.55 * sizes.squareSide;
    sizes.textWidth = std::max(offeredWidth - sizes.squareSide - sizes.gap - 4, 0.0);
    return sizes;
}

} // namespace quorvel::gauge_sizes
