#pragma once

#include "core/platform/work_pools.h"

#include <QThreadPool>

namespace quorvel::test {

// Waits until the work begun off the logic thread has ended, on Qt's global pool and on the program's own
// pools, at most `msecs` for each pool; true when all are idle.
inline bool waitForBackgroundWork(int msecs) {
    const bool globalIdle = QThreadPool::globalInstance()->waitForDone(msecs);
    return work_pools::waitForDone(msecs) && globalIdle;
}

} // namespace quorvel::test
