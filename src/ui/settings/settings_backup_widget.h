#pragma once

#include "core/application/persistence/backup_manager_interface.h"
#include "ui/settings/setting_card.h"

#include <QColor>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace quorvel {

class FocusParking;

// The backup card: the automatic and the manual backup with their times, "Create a manual backup" (busy
// while one is written) and "Restore", which opens the backup choice. A restore from here keeps the login
// in force: a backup made before a log-out must not bring that session back.
class SettingsBackupWidget : public SettingCard {
    Q_OBJECT
public:
    explicit SettingsBackupWidget(std::shared_ptr<BackupManagerInterface> backupManager,
                                  QWidget* parent = nullptr);

    bool isBusy() const { return _busy; }
    bool isLoaded() const { return _loaded; }
    const std::optional<BackupInfo>& automaticBackup() const { return _automaticBackup; }
    const std::optional<BackupInfo>& manualBackup() const { return _manualBackup; }

private:
    QCoro::Task<> _loadBackupInfo();
    QCoro::Task<> _createManualBackup();
    QCoro::Task<> _restoreBackup();
    void _buildBackupInfo();
    static QString _formatDate(const DateTime& createdAt);
    void _showSnackBar(const QString& text, const QColor& colour);
    void _redrawButtons();

    std::shared_ptr<BackupManagerInterface> _backupManager;
    std::optional<BackupInfo> _automaticBackup;
    std::optional<BackupInfo> _manualBackup;
    bool _busy = false;
    bool _loaded = false;

    QWidget* _automaticRow;
    QWidget* _manualRow;
    QPushButton* _createButton;
    QPushButton* _restoreButton;
    QWidget* _createProgress;
    QWidget* _restoreProgress;
    FocusParking* _focusParking;
};

} // namespace quorvel
