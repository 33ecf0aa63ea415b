#pragma once

#include "core/domain/value_object/date_time.h"

#include <QString>

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

namespace quorvel {

enum class BackupType { automatic, manual };

// "BackupType.automatic" or "BackupType.manual".
inline std::string toString(BackupType type) {
    return type == BackupType::automatic ? "BackupType.automatic" : "BackupType.manual";
}

// One backup found in the folder.
struct BackupInfo {
    QString fileName;
    BackupType type = BackupType::automatic;
    DateTime createdAt; // local time read from the name
    QString file;       // full path

    bool operator==(const BackupInfo&) const = default;
};

// The backups of the key-value document as the screens use them. No operation throws: failure is the
// result.
class BackupManagerInterface {
public:
    virtual ~BackupManagerInterface() = default;

    // The newest backup of that kind, or none (also on any failure).
    virtual QCoro::Task<std::optional<BackupInfo>> getBackupByType(BackupType type) = 0;
    virtual QCoro::Task<bool> createBackup(BackupType type) = 0;
    // Replaces the document on disk with the whole backup; the running store then writes nothing more.
    virtual QCoro::Task<bool> restoreBackup(BackupInfo backup) = 0;
    // The same, but the restored document keeps the running store's login (user and token, or their
    // absence): a backup made before a log-out must not bring that session back.
    virtual QCoro::Task<bool> restoreBackupKeepingLogin(BackupInfo backup) = 0;
};

} // namespace quorvel
