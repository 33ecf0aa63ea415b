/*
 * Creates each pool at its first use and keeps it for the rest of the process. Except for photos,
 * the pools keep Qt's default thread limit.
 */
#include "core/platform/work_pools.h"

#include <QThreadPool>

namespace quorvel::work_pools {

namespace {

class SizedPool final : public QThreadPool {
public:
    explicit SizedPool(int threads) { setMaxThreadCount(threads); }
};

} // namespace

QThreadPool& photos() {
    static SizedPool pool(1);
    return pool;
}

QThreadPool& passwordChecks() {
    static QThreadPool pool;
    return pool;
}

QThreadPool& pageReading() {
    static QThreadPool pool;
    return pool;
}

QThreadPool& largeLists() {
    static QThreadPool pool;
    return pool;
}

bool waitForDone(int msecs) {
    bool idle = true;
    for (QThreadPool* pool : {&photos(), &passwordChecks(), &pageReading(), &largeLists()}) {
        // The wait stands before the "&&" so that a pool that timed out does not skip the waits
        // for the rest. With 500 ms the whole call can take up to 2 seconds.
        idle = pool->waitForDone(msecs) && idle;
    }
    return idle;
}

} // namespace quorvel::work_pools
