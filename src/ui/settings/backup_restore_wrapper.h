#pragma once

#include <QWidget>

namespace quorvel {

// Surrounds the first screen; it will offer to restore a backup after a damaged key-value document. For now
// it only shows its child.
class BackupRestoreWrapper : public QWidget {
    Q_OBJECT
public:
    explicit BackupRestoreWrapper(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }

private:
    QWidget* _child;
};

} // namespace quorvel
