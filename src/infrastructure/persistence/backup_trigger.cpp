/*
 * Waits for change signals to fall quiet, then runs one backup job. Each signal restarts the
 * timer, whose timeout starts a coroutine that runs the job and logs its result.
 */
#include "infrastructure/persistence/backup_trigger.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/prefs_restore_pending.h"

namespace quorvel {

BackupTrigger::BackupTrigger(TimerSource& timers, BackupJob job)
    : _timers(timers), _backupManager(std::make_shared<BackupManager>()), _job(std::move(job)) {
    if (!_job) {
        _job = [manager = _backupManager] { return manager->createBackup(BackupType::automatic); };
    }
}

void BackupTrigger::triggerBackup() {
    // Stopped before the restore check, so a signal during a pending restore also cancels a
    // countdown already begun.
    if (_pendingTimer)
        _pendingTimer->stop();
    if (prefsRestorePending)
        return;
    if (!_pendingTimer) {
        _pendingTimer = _timers.createTimer();
        // Connected only when the timer is created; connecting at each signal would start several
        // jobs per timeout.
        QObject::connect(_pendingTimer.get(), &Timer::timeout, [this] { _createBackupAsync(); });
    }
    _pendingTimer->start(std::chrono::seconds(2), true);
}

QCoro::Task<> BackupTrigger::_createBackupAsync() {
    if (_inProgress) {
        log::i("INFO: Backup already in progress, skipping");
        co_return;
    }
    _inProgress = true;
    log::i("INFO: Key-value document changed, creating an automatic backup");
    try {
        auto job = _job();
        const bool created = co_await job;
        if (created)
            log::i("INFO: Automatic backup created successfully");
        else
            log::w("WARNING: Failed to create automatic backup");
    } catch (const std::exception& error) {
        log::e(std::string("ERROR: Exception while creating automatic backup: ") + error.what());
    }
    // Reached after a caught exception too; otherwise later backups would be skipped.
    _inProgress = false;
}

} // namespace quorvel
