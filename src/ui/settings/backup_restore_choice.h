#pragma once

#include "core/application/persistence/backup_manager_interface.h"

#include <optional>

namespace quorvel {

// The answers of the backup choice dialog, in their order; `factory` keeps the present document.
enum class BackupRestoreChoice { automatic, manual, factory, cancel };

// What the choice dialog closes with: the backup goes with `automatic` and `manual` only.
struct BackupSelectionResult {
    BackupRestoreChoice choice = BackupRestoreChoice::cancel;
    std::optional<BackupInfo> backup;
};

} // namespace quorvel
