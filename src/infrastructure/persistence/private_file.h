#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel {

class FileSync;

// Files readable by the user only (0600), replaced atomically: the content goes to a temporary file
// beside the target, is synced, then renamed over the target, so a crash leaves the old or the new
// content, never a torn one.
class PrivateFile {
public:
    // Writes `content` to `path` through `path` + ".tmp". Returns false (and leaves `path` as it was)
    // on any failure; `error` then says why.
    static bool writeAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);

    // Copies `source` to `target` (created 0600, replaced when present) and syncs it; not atomic by itself.
    static bool copy(const QString& source, const QString& target, QString* error = nullptr);

    // Renames `source` over `target`, replacing it in one step.
    static bool replace(const QString& source, const QString& target, QString* error = nullptr);

    // Writes `content` to a new or emptied file at `path`, created 0600, and syncs it.
    static bool write(const QString& path, const QByteArray& content, QString* error = nullptr);

    // The sync every write goes through; tests put their own in place, and nullptr puts the platform's back.
    static void setFileSync(FileSync* sync);
};

} // namespace quorvel
