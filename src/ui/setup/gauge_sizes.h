#pragma once

namespace quorvel {

// The half ring's measures, in logical pixels, for the width its layout offers.
struct CounterChartSizes {
    double diameter = 0;
    double ringThickness = 0;
    double holeRadius = 0;
    double totalLabelFontSize = 0; // "Total"
    double totalFontSize = 0;      // the number under it
    // The chart is laid out diameter x diameter and seen through its upper part only.
    double visibleHeight() const { return diameter / 2 + 4; }
};

// One legend line's measures for the width it is offered.
struct CountLineSizes {
    double fontSize = 0;
    double squareSide = 0;
    double gap = 0;
    double textWidth = 0;
};

namespace gauge_sizes {

// `offeredWidth` is the width of the place, or the window's when the layout sets no bound.
CounterChartSizes chartFor(double offeredWidth, bool mobile);
CountLineSizes lineFor(double offeredWidth);

} // namespace gauge_sizes

} // namespace quorvel
