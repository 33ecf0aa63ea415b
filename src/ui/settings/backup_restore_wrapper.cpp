#include "ui/settings/backup_restore_wrapper.h"

#include <QVBoxLayout>

namespace quorvel {

BackupRestoreWrapper::BackupRestoreWrapper(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    setObjectName(QStringLiteral("backupRestoreWrapper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace quorvel
