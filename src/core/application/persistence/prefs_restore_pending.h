#pragma once

namespace quorvel {

// Set by the start-up when it found the key-value document corrupt (or could not open it) and started with an
// empty store; the restore offer clears it once answered. While it is set, no automatic backup is made, so
// the automatic backup on disk stays the one made before the corruption.
inline bool prefsRestorePending = false;

} // namespace quorvel
