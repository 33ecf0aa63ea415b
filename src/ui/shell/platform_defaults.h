#pragma once

namespace quorvel {

struct WindowServices;

// Fills what the platform itself provides and was not handed in: the sound, the vibrator, the exit through
// the event loop.
void addPlatformDefaults(WindowServices& services);

} // namespace quorvel
