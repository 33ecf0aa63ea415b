#pragma once

#include "infrastructure/persistence/files/in_memory_log_storage.h"

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvel {

// What the logs viewer uses of the process-wide log buffer.
class LogStorageManager {
public:
    explicit LogStorageManager(InMemoryLogStorage& storage = InMemoryLogStorage::instance())
        : _storage(storage) {}

    QCoro::Task<std::vector<std::string>> getAllLogs();
    QCoro::Task<std::optional<QString>> exportLogs();
    QCoro::Task<> clearLogs();

private:
    InMemoryLogStorage& _storage;
};

} // namespace quorvel
