#pragma once

#include "core/domain/value_object/date_time.h"
#include "core/platform/clock.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvel {

enum class BackupType { automatic, manual };

// "BackupType.automatic" or "BackupType.manual".
std::string toString(BackupType type);

// One backup found in the folder.
struct BackupInfo {
    QString fileName;
    BackupType type = BackupType::automatic;
    DateTime createdAt; // local time read from the name
    QString file;       // full path

    bool operator==(const BackupInfo&) const = default;
};

// Guards the key-value document: checks it for corruption, deletes a corrupt one, copies it into backups (one
// kept per kind), lists them and restores one. Holds no state but its files; no operation lets an error
// escape.
class BackupManager {
public:
    // `folder` is the application-support folder that holds the document and its backups.
    explicit BackupManager(QString folder = defaultFolder(), const Clock* clock = nullptr);

    static QString defaultFolder();

    QCoro::Task<bool> createBackup(BackupType type);
    // Replaces the document on disk with the backup's copy; the running store then writes nothing more, so
    // the restored document is what the next start reads.
    QCoro::Task<bool> restoreBackup(BackupInfo backup);
    QCoro::Task<std::vector<BackupInfo>> listBackups();
    QCoro::Task<std::optional<BackupInfo>> getBackupByType(BackupType type);
    // True when the document exists and the key-value store cannot open it (not a JSON object).
    QCoro::Task<bool> isPrefsFileCorrupted();
    // Deletes the document. The newest automatic backup, made before it broke, is kept through later
    // rotations, after a restart too: its name is kept in a file beside the backups.
    QCoro::Task<bool> deleteCorruptedFile();
    QCoro::Task<bool> consumeAndroidRestoreMarker();

    // The file's name: the last segment of its path, "\" read as "/".
    static QString backupFileNameFor(const QString& file);

    QString documentPath() const;
    QString backupPrefix() const;

private:
    bool checkCorrupted() const;
    std::vector<BackupInfo> backups() const;
    std::optional<BackupInfo> parseBackupFileName(const QString& file) const;
    QString generateBackupFileName(BackupType type) const;
    // Rotation never deletes the kept automatic backup: the last one made before a corrupt document was
    // deleted.
    void deleteOldBackup(BackupType type, const QString& newFileName) const;
    QString keptBackupMarkerPath() const;
    std::optional<QString> keptAutomaticBackup() const;
    void keepAutomaticBackup(const QString& fileName) const;

    QString _folder;
    const Clock& _clock;
};

} // namespace quorvel
