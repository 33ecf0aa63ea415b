/*
 * Reads the automatic and then the manual backup, and shows them as rows in a dialog with a cancel
 * and a restore button. The button actions write into a shared answer, and the closing handler
 * resumes the coroutine, which returns what was written. If neither action has run by then, the
 * answer is still empty.
 */
#include "ui/settings/backup_selection_dialog.h"

#include "ui/common/dialog_closing.h"
#include "ui/common/message_dialog.h"
#include "ui/l10n/localization.h"
#include "ui/settings/backup_selection_dialog_widget.h"
#include "ui/shell/navigator.h"

#include <QPointer>

namespace quorvel {

QCoro::Task<std::optional<BackupSelectionResult>>
BackupSelectionDialog::show(QWidget* caller, std::shared_ptr<BackupManagerInterface> backupManager) {
    QPointer<QWidget> shown(caller);
    auto automaticRead = backupManager->getBackupByType(BackupType::automatic);
    std::optional<BackupInfo> automaticBackup = co_await std::move(automaticRead);
    auto manualRead = backupManager->getBackupByType(BackupType::manual);
    std::optional<BackupInfo> manualBackup = co_await std::move(manualRead);
    // Looked up only after both reads, since the caller may have been destroyed during either of
    // them.
    Navigator* navigator = shown ? Navigator::of(shown) : nullptr;
    if (!navigator)
        co_return std::nullopt;

    const S s = S::of(shown);
    auto answer = std::make_shared<std::optional<BackupSelectionResult>>();
    auto closing = std::make_shared<DialogClosing>();
    auto* rows = new BackupSelectionDialogWidget(std::move(automaticBackup), std::move(manualBackup));
    // The restore action is kept by the dialog and must not touch the rows once they are
    // destroyed; in that case it leaves the answer empty.
    QPointer<BackupSelectionDialogWidget> rowsRef(rows);
    // The answer is set before the dialog closes: its closing ends the wait.
    const MessageButton cancel{
        .label = s.cancel(),
        .style = MessageButtonStyle::secondary,
        .action =
            [answer] {
                *answer = BackupSelectionResult{BackupRestoreChoice::cancel, std::nullopt};
            },
        .objectName = QStringLiteral("backupCancelButton"),
        .closing = MessageButtonClosing::afterAction,
        .wayOut = true};
    const MessageButton restore{s.backupRestore(), MessageButtonStyle::main,
                                [answer, rowsRef] {
                                    // The selection is read when the button is pressed, so it
                                    // reflects the last row clicked. With neither backup present
                                    // the rows report `factory`, and restoring then means keeping
                                    // the factory settings.
                                    if (rowsRef)
                                        *answer = rowsRef->result();
                                },
                                QStringLiteral("backupRestoreButton"), MessageButtonClosing::afterAction};
    showChoice(shown, s.backupRestoreTitle(), s.backupRestoreSummary(), rows, {cancel, restore},
               {.objectName = QStringLiteral("backupSelectionDialog"),
                .closeOnOutsideTap = false,
                .onClosed = [closing] { closing->finish(); }});
    co_await closing->wait();
    co_return *answer;
}

} // namespace quorvel
