#pragma once

namespace quorvel {

// The tabs of the settings page, in their order.
enum class SettingsTab { scan, display, alerts, performance };

} // namespace quorvel
