/*
 * Turns the answer of the backup choice dialog into its effect: a log line, a snack bar or a
 * restore through the backup manager. A missing answer, a cancel or a kind without its backup ends
 * the flow before the manager is called. A successful restore leads on to a dialog whose button
 * ends the process, and the flow stays suspended until that dialog is done with. The calling
 * widget can be destroyed while the restore runs, so it is tested again before each later message.
 */
#include "ui/settings/backup_restore_flow.h"

#include "core/platform/log.h"
#include "ui/common/dialog_closing.h"
#include "ui/common/message_dialog.h"
#include "ui/common/snack_bar.h"
#include "ui/l10n/localization.h"
#include "ui/settings/process_exit.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QPointer>

namespace quorvel {

namespace {
constexpr std::chrono::seconds kRestoreSnackBarTime{3};
} // namespace

QCoro::Task<> BackupRestoreFlow::apply(QWidget* caller, std::optional<BackupSelectionResult> result,
                                       std::shared_ptr<BackupManagerInterface> backupManager, Login login,
                                       std::shared_ptr<ProcessExit> exit) {
    // The await below suspends this coroutine, and the widget may be destroyed meanwhile; this
    // pointer then reads null where the raw one would dangle.
    QPointer<QWidget> shown(caller);
    if (!result || !shown)
        co_return;
    switch (result->choice) {
    case BackupRestoreChoice::cancel:
        log::i("INFO: User cancelled backup restore");
        co_return;
    case BackupRestoreChoice::factory:
        log::i("INFO: User chose to keep factory settings");
        SnackBar::showOn(shown->window(), S::of(shown).backupFactoryKept(), CustomTheme::teal,
                         kRestoreSnackBarTime);
        co_return;
    case BackupRestoreChoice::automatic:
    case BackupRestoreChoice::manual:
        break;
    }
    // The kind alone does not prove that a backup came with it, and the restore dereferences it.
    if (!result->backup)
        co_return;

    log::i("INFO: Restoring backup: " + result->backup->fileName.toStdString());
    auto restoring = login == Login::keepRunning ? backupManager->restoreBackupKeepingLogin(*result->backup)
                                                 : backupManager->restoreBackup(*result->backup);
    const bool restored = co_await std::move(restoring);
    if (!restored) {
        log::e("ERROR: Failed to restore backup");
        if (shown)
            SnackBar::showOn(shown->window(), S::of(shown).backupRestoreError(), CustomTheme::red,
                             kRestoreSnackBarTime);
        co_return;
    }
    log::i("INFO: Backup restored successfully");
    if (shown)
        co_await _showRestoredDialog(shown, std::move(exit));
}

QCoro::Task<> BackupRestoreFlow::_showRestoredDialog(QWidget* caller, std::shared_ptr<ProcessExit> exit) {
    Navigator* navigator = Navigator::of(caller);
    if (!navigator)
        co_return;
    const S s = S::of(caller);
    // Shared by this coroutine, the button and the closing handler, because the wait can be ended
    // by either of the two callbacks.
    auto closing = std::make_shared<DialogClosing>();
    const MessageButton close{s.close(), MessageButtonStyle::main,
                              [exit, closing] {
                                  // The event loop's exit only asks the loop to return, so control
                                  // comes back here and the waiting flow can still complete.
                                  exit->exit(0);
                                  closing->finish();
                              },
                              QStringLiteral("backupRestoredCloseButton"), MessageButtonClosing::never};
    // The running store writes nothing more: the only way on is a new start. So neither the start-up's
    // first screen nor the end of the session may take this dialog away, nor keep it from opening.
    showMessage(caller, s.backupRestoredSuccess(), s.backupRestoreCloseAndReopen(), {close},
                {.objectName = QStringLiteral("backupRestoredDialog"),
                 .textObjectName = QStringLiteral("backupRestoredText"),
                 .closeOnOutsideTap = false,
                 .onClosed = [closing] { closing->finish(); },
                 .lasting = true});
    co_await closing->wait();
}

} // namespace quorvel
