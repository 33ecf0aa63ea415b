#pragma once

namespace quorvel {

// The menu's tabs, in their order.
enum class MenuTab { accessConfiguration, setup };

} // namespace quorvel
