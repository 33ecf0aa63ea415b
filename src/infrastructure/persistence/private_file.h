#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace quorvel {

class FileSync;

// Files readable by the user only (0600), in folders the user alone enters (0700), whatever the umask: the
// documents and application-support folders hold the tickets' holders, the logs and the token. Content is
// replaced atomically: it goes to a temporary file beside the target, is synced, then renamed over the
// target, so a crash leaves the old or the new content, never a torn one.
class PrivateFile {
public:
    static constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions ownerOnlyFolder = ownerOnly | QFileDevice::ExeOwner;

    // Writes `content` to `path` through `path` + ".tmp". Returns false (and leaves `path` as it was)
    // on any failure; `error` then says why.
    static bool writeAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);

    // Copies `source` to `target` (created 0600, replaced when present) and syncs it; not atomic by itself.
    static bool copy(const QString& source, const QString& target, QString* error = nullptr);

    // Renames `source` over `target`, replacing it in one step.
    static bool replace(const QString& source, const QString& target, QString* error = nullptr);

    // Writes `content` to a new or emptied file at `path`, created 0600, and syncs it.
    static bool write(const QString& path, const QByteArray& content, QString* error = nullptr);

    // Creates the folder `path` with its missing parents, each one 0700; folders already there (the user's
    // documents folder, say) are left as they are.
    static bool makeFolder(const QString& path, QString* error = nullptr);

    // Makes the file at `path` the user's alone (0600); a missing file is left missing.
    static bool restrictToOwner(const QString& path, QString* error = nullptr);

    // Makes the folder `path` (0700) and every file (0600) and folder (0700) under it the user's alone; a
    // missing folder is left missing. A link is neither followed nor changed, the folder itself included:
    // what it points at may lie outside. Other entries (sockets, pipes) are left as they are. Goes on past
    // an entry it cannot change; `error` then names the first.
    static bool restrictTreeToOwner(const QString& path, QString* error = nullptr);

    // Creates `path` empty (0600) when it is missing, else makes it 0600: a file that another library then
    // opens, such as a database, stays private.
    static bool ensureExists(const QString& path, QString* error = nullptr);

    // The sync every write goes through; tests put their own in place, and nullptr puts the platform's back.
    static void setFileSync(FileSync* sync);
};

} // namespace quorvel
