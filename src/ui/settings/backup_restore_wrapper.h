#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class BackupManagerInterface;

// Surrounds the first screen. When the start-up found the key-value document corrupt, it offers, once and
// 100 ms after its first frame, to restore a backup of it (the whole document, login included: the login
// was lost to the corruption, not to a log-out); once answered, automatic backups resume. An offer closed
// without an answer (its screen replaced) is made again by the next wrapper.
class BackupRestoreWrapper : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds offerDelay{100};

    // `backupManager` holds the backups offered.
    BackupRestoreWrapper(std::shared_ptr<BackupManagerInterface> backupManager, QWidget* child,
                         QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    bool hasOfferedDialog() const { return _dialogOffered; }

protected:
    bool event(QEvent* event) override;

private:
    QCoro::Task<> _showBackupDialogIfNeeded();

    std::shared_ptr<BackupManagerInterface> _backupManager;
    QWidget* _child;
    bool _dialogOffered = false;
    bool _firstFrameSeen = false;
};

} // namespace quorvel
