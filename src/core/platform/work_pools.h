#pragma once

class QThreadPool;

namespace quorvel {

// The thread pools of the work run off the logic thread, each apart from Qt's global pool: the raster engine
// paints large fills in slices on the global pool and waits for them, so a long job there stalls the window.
namespace work_pools {

// Subscribers' photos, one at a time: a decode's cost is decided by outside bytes.
QThreadPool& photos();

// Password and secret code checks.
QThreadPool& passwordChecks();

// The pages of a download, read while the page before is written.
QThreadPool& pageReading();

// The search's lists of hundreds of megabytes, joined and freed away from the logic thread.
QThreadPool& largeLists();

// Waits until none of the pools has work, at most `msecs` for each; true when all are idle.
bool waitForDone(int msecs);

} // namespace work_pools

} // namespace quorvel
