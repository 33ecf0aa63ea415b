#pragma once

#include "ui/settings/backup_restore_choice.h"

#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvel {

// The backup choice dialog of the backup card and of the start-up.
class BackupSelectionDialog {
public:
    // Finds the two backups, then opens the dialog over `caller`'s window (a tap outside does not close it)
    // and completes with its answer; none when `caller` is gone once the backups are known, or the dialog
    // was closed without an answer.
    static QCoro::Task<std::optional<BackupSelectionResult>>
    show(QWidget* caller, std::shared_ptr<BackupManagerInterface> backupManager);
};

} // namespace quorvel
