#pragma once

namespace quorvel {

// The tabs of the advanced settings, in their order.
enum class AdvancedSettingsTab { connectionSection, logs, backup };

} // namespace quorvel
