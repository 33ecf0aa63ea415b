/*
 * Passes each request on to the referenced storage; only the export awaits anything, since the
 * other two calls finish synchronously.
 */
#include "infrastructure/persistence/files/log_storage.h"

namespace quorvel {

QCoro::Task<std::vector<std::string>> LogStorageManager::getAllLogs() {
    co_return _storage.getAllLogs();
}

QCoro::Task<std::optional<QString>> LogStorageManager::exportLogs() {
    co_return co_await _storage.exportLogs();
}

QCoro::Task<> LogStorageManager::clearLogs() {
    _storage.clearLogs();
    co_return;
}

} // namespace quorvel
