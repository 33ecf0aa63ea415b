#include "ui/settings/backup_selection_dialog.h"

#include "ui/common/choice_dialog_widget.h"
#include "ui/common/dialog_closing.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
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
    Navigator* navigator = shown ? Navigator::of(shown) : nullptr;
    if (!navigator)
        co_return std::nullopt;

    const S s = S::of(shown);
    auto answer = std::make_shared<std::optional<BackupSelectionResult>>();
    auto closing = std::make_shared<DialogClosing>();
    auto* rows = new BackupSelectionDialogWidget(std::move(automaticBackup), std::move(manualBackup));
    QPointer<BackupSelectionDialogWidget> rowsRef(rows);
    QPointer<Navigator> navigatorRef(navigator);
    auto* cancel = new SecondaryActionButtonWidget(s.cancel(), [answer, rowsRef, navigatorRef] {
        *answer = BackupSelectionResult{BackupRestoreChoice::cancel, std::nullopt};
        if (navigatorRef && rowsRef)
            navigatorRef->closeDialog(rowsRef);
    });
    cancel->setObjectName(QStringLiteral("backupCancelButton"));
    auto* restore = new MainActionButtonWidget(s.backupRestore(), [answer, rowsRef, navigatorRef] {
        if (!rowsRef)
            return;
        *answer = rowsRef->result();
        if (navigatorRef)
            navigatorRef->closeDialog(rowsRef);
    });
    restore->setObjectName(QStringLiteral("backupRestoreButton"));
    auto* dialog =
        new ChoiceDialogWidget({cancel, restore}, s.backupRestoreTitle(), s.backupRestoreSummary(), rows);
    dialog->setObjectName(QStringLiteral("backupSelectionDialog"));
    navigator->openDialog(dialog, false, [closing] { closing->finish(); });
    co_await closing->wait();
    co_return *answer;
}

} // namespace quorvel
