/*
 * Gives the panel and status header their verdict colour, and the top details their height.
 */
#include "ui/scan/ticket_result_rules.h"

#include <algorithm>

namespace quorvel {

QRgb resultColour(ResultColourRole role) {
    switch (role) {
    case ResultColourRole::valid:
        return result_colors::kGreen;
    case ResultColourRole::warning:
        return result_colors::kOrange;
    case ResultColourRole::notValid:
        break;
    }
    // Values outside the enum land here too, so an unknown role shows red, never green.
    return result_colors::kRed;
}

QRgb resultStatusColor(const TicketResultState& state) {
    return resultColour(resultStatusColourRole(state));
}

// A height of 200 with a button leaves 125; one of 60 gives 0, not -15.
int resultTopDetailsHeight(int areaHeight, ResultPanelButton button) {
    const int buttonZone = button == ResultPanelButton::none ? 0 : 75;
    return std::max(0, areaHeight - buttonZone);
}

} // namespace quorvel
