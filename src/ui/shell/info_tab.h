#pragma once

namespace quorvel {

// The tabs of the information page, in their order.
enum class InfoTab { user, application, device, legals };

} // namespace quorvel
