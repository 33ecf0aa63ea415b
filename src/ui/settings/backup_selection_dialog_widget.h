#pragma once

#include "ui/settings/backup_restore_choice.h"

#include <QWidget>

#include <optional>

class QRadioButton;

namespace quorvel {

// The rows of the backup choice: one radio row per kind, inert and grey when that backup is missing. It
// opens on the automatic backup when there is one, else the manual one, else on no row (keep the factory
// settings).
class BackupSelectionDialogWidget : public QWidget {
    Q_OBJECT
public:
    BackupSelectionDialogWidget(std::optional<BackupInfo> automaticBackup,
                                std::optional<BackupInfo> manualBackup, QWidget* parent = nullptr);

    BackupRestoreChoice selected() const { return _selected; }
    // What "Restore" answers: the selected choice, with its backup for a kind.
    BackupSelectionResult result() const;

private:
    QRadioButton* _buildBackupOption(BackupRestoreChoice choice, const QString& name,
                                     const std::optional<BackupInfo>& backup, const QString& missingText);
    static QString _formatDate(const DateTime& createdAt);

    std::optional<BackupInfo> _automaticBackup;
    std::optional<BackupInfo> _manualBackup;
    BackupRestoreChoice _selected;
};

} // namespace quorvel
