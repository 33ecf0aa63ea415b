#pragma once

#include <functional>

class QWidget;

namespace quorvel::keyboard_activation {

// Makes a control that answers a tap reachable by Tab and worked by Enter or Space as the tap works it,
// with the focus ring while it holds the focus. A control that already takes the focus on a click keeps
// doing so; one that did not still does not, so a tap changes nothing.
void enable(QWidget& control, std::function<void()> activate);

} // namespace quorvel::keyboard_activation
