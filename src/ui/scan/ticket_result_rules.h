#pragma once

#include "core/application/scan/scan_result_rules.h"

#include <QRgb>

namespace quorvel {

// The verdict colours, the same on every view of a scan result.
namespace result_colors {
inline constexpr QRgb kGreen = 0xFF27A83C;
inline constexpr QRgb kOrange = 0xFFFF9800;
inline constexpr QRgb kRed = 0xFFD93131;
inline constexpr QRgb kGrey = 0xFF9E9E9E;
} // namespace result_colors

QRgb resultColour(ResultColourRole role);
// The colour of the panel and of the status header.
QRgb resultStatusColor(const TicketResultState& state);
// Height left to the top details once the button zone is taken.
int resultTopDetailsHeight(int areaHeight, ResultPanelButton button);

} // namespace quorvel
