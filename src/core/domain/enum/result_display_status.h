#pragma once

namespace quorvel {

// The verdict shown for a checked ticket: its colour, icon and sound.
enum class ResultDisplayStatus { valid, warning, notValid };

} // namespace quorvel
