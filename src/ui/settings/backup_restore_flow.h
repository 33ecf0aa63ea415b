#pragma once

#include "ui/settings/backup_restore_choice.h"

#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvel {

class ProcessExit;

// What the backup card and the start-up do with the choice dialog's answer: log a cancel, keep the factory
// settings, or restore the chosen backup and then offer only "Close", which ends the program with exit
// code 0. Messages and dialogs are skipped once `caller` is gone.
class BackupRestoreFlow {
public:
    // Whether the restored document takes the running login or the backup's.
    enum class Login { keepRunning, fromBackup };

    // Completes when the flow is over: after the success dialog's "Close" (which ends the program through
    // `exit`) when a restore succeeded.
    static QCoro::Task<> apply(QWidget* caller, std::optional<BackupSelectionResult> result,
                               std::shared_ptr<BackupManagerInterface> backupManager, Login login,
                               std::shared_ptr<ProcessExit> exit);

private:
    static QCoro::Task<> _showRestoredDialog(QWidget* caller, std::shared_ptr<ProcessExit> exit);
};

} // namespace quorvel
