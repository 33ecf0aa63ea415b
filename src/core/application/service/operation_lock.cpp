/*
 * Creates the one upload lock on first use and returns it to every caller.
 */
#include "core/application/service/operation_lock.h"

namespace quorvel {

UploadLock& UploadLock::processWide() {
    static UploadLock lock;
    return lock;
}

} // namespace quorvel
