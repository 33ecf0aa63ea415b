/*
 * Adapts the log buffer to the asynchronous manager interface and keeps no lines of its own.
 */
#pragma once

#include "core/application/persistence/log_storage_manager_interface.h"
#include "infrastructure/persistence/files/in_memory_log_storage.h"

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvel {

// What the logs viewer uses of the process-wide log buffer.
class LogStorageManager final : public LogStorageManagerInterface {
public:
    explicit LogStorageManager(InMemoryLogStorage& storage = InMemoryLogStorage::instance())
        : _storage(storage) {}

    QCoro::Task<std::vector<std::string>> getAllLogs() override;
    QCoro::Task<std::optional<QString>> exportLogs() override;
    QCoro::Task<> clearLogs() override;

private:
    // Not owned: the storage must outlive this object and any returned task that has not finished
    // yet.
    InMemoryLogStorage& _storage;
};

} // namespace quorvel
