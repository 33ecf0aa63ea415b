#pragma once

#include "core/application/persistence/backup_manager_interface.h"
#include "core/platform/clock.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvel {

// Guards the key-value document: checks it for corruption, deletes a corrupt one, copies it into backups (one
// kept per kind), lists them and restores one. Holds no state but its files; no operation lets an error
// escape.
class BackupManager : public BackupManagerInterface {
public:
    // `folder` is the application-support folder that holds the document and its backups.
    explicit BackupManager(QString folder = defaultFolder(), const Clock* clock = nullptr);

    static QString defaultFolder();

    QCoro::Task<bool> createBackup(BackupType type) override;
    // Replaces the document on disk with the backup's copy; the running store then writes nothing more, so
    // the restored document is what the next start reads.
    QCoro::Task<bool> restoreBackup(BackupInfo backup) override;
    // The same, with "current_user" and "current_token" taken from the running store (or removed when it
    // has none, or when the backup names another server host, environment or domain).
    QCoro::Task<bool> restoreBackupKeepingLogin(BackupInfo backup) override;
    QCoro::Task<std::vector<BackupInfo>> listBackups();
    QCoro::Task<std::optional<BackupInfo>> getBackupByType(BackupType type) override;
    // True when the document exists and the key-value store cannot open it (not a JSON object).
    QCoro::Task<bool> isPrefsFileCorrupted();
    // Deletes the document. The newest automatic backup, made before it broke, is kept through later
    // rotations, after a restart too: its name is kept in a file beside the backups.
    QCoro::Task<bool> deleteCorruptedFile();

    // The file's name: the last segment of its path, "\" read as "/".
    static QString backupFileNameFor(const QString& file);

    QString documentPath() const;
    QString backupPrefix() const;

private:
    QCoro::Task<bool> restore(BackupInfo backup, std::vector<std::string> keptKeys);
    // Puts the running document's values of `keys` into the copy at `path` (removing those it lacks); when
    // the copy names another server than the running document, it removes them all.
    bool keepRunningValues(const QString& path, const std::vector<std::string>& keys) const;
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
