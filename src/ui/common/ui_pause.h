#pragma once

#include <chrono>
#include <functional>

namespace quorvel {

// The short pause after a confirmed dialog, before its caller goes on: the UI thread sleeps, handling no
// event and drawing no frame, so a key or tap that closed the dialog cannot reach what comes next.
void pauseWithoutEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(100));

// Tests replace the sleep (for instance by a move of virtual time); an empty function restores it.
void setPauseWithoutEventsForTesting(std::function<void(std::chrono::milliseconds)> pause);

} // namespace quorvel
