#pragma once

#include "core/application/persistence/backup_trigger_interface.h"
#include "core/platform/timer_source.h"
#include "infrastructure/persistence/backup_manager.h"

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvel {

// Turns the many change signals of the screens into at most one automatic backup, 2 seconds after the last
// signal; holds automatic backups back while a restore is pending.
class BackupTrigger : public BackupTriggerInterface {
public:
    using BackupJob = std::function<QCoro::Task<bool>()>;

    // Without a job, an automatic backup of `BackupManager` in the application-support folder.
    explicit BackupTrigger(TimerSource& timers, BackupJob job = {});

    void triggerBackup() override;
    bool isInProgress() const { return _inProgress; }

private:
    QCoro::Task<> _createBackupAsync();

    TimerSource& _timers;
    std::unique_ptr<Timer> _pendingTimer;
    std::shared_ptr<BackupManager> _backupManager;
    BackupJob _job;
    bool _inProgress = false;
};

} // namespace quorvel
