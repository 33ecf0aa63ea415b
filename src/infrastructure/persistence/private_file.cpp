/*
 * Writes, replaces and restricts files and folders so that their owner alone has access. An atomic
 * write is built from two other steps: write fills and syncs a temporary file, then replace
 * renames it over the target and syncs the folder entry. copy goes through write as well, so both
 * use the same replaceable sync. Restricting a whole tree is a separate walk over open
 * descriptors, done outside Windows only. Failures come back as false, with the reason in `error`
 * when the caller passed one.
 */
#include "infrastructure/persistence/private_file.h"

#include "infrastructure/persistence/file_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace quorvel {

namespace {

// Not owned: whoever sets it keeps the object alive until it is replaced or set back to nullptr.
FileSync* replacedFileSync = nullptr;

FileSync& fileSync() {
    static PlatformFileSync platform;
    return replacedFileSync ? *replacedFileSync : platform;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Makes a finished rename durable: the folder entry is synced too.
void syncFolderOf(const QString& path) {
#ifndef Q_OS_WIN
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

#ifndef Q_OS_WIN
// Deeper than any folder the program makes: a loop of folders cannot hold the walk.
constexpr int kMaxTreeDepth = 16;

// Walks a tree by descriptors instead of paths, so a folder renamed or swapped during the walk
// cannot lead it elsewhere. entry and entries call each other, one level deeper each time; a
// failure is noted and the walk goes on.
class TreeRestriction {
public:
    // Restricts the entry `name` of the open folder `parent`, and what it holds when it is a folder.
    void entry(int parent, const char* name, const QString& path, int depth) {
        // Looks at the entry before opening it, so that links, sockets and pipes are passed over
        // unopened. An entry that has vanished is no failure.
        struct stat seen {};
        if (::fstatat(parent, name, &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(path);
            return;
        }
        const bool folder = S_ISDIR(seen.st_mode);
        if (!folder && !S_ISREG(seen.st_mode))
            return;
        // Opened without following a link, then checked to be what was seen: an entry swapped for a link
        // in between is not changed.
        const int fd = ::openat(parent, name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
        // ENOENT means the entry vanished since the look above, ELOOP that a link took its place;
        // neither counts as a failure. O_NONBLOCK keeps the open from hanging on a pipe put there
        // meanwhile.
        if (fd < 0) {
            if (errno != ENOENT && errno != ELOOP)
                fail(path);
            return;
        }
        // Device and inode together identify a file, so a different pair means that another entry
        // now has this name.
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
            ::close(fd);
            return;
        }
        const mode_t wanted = folder ? 0700 : 0600;
        // The mask takes in the set-id and sticky bits too: 0644 and 04600 both become 0600, while
        // 0600 needs no call.
        if ((opened.st_mode & 07777) != wanted && ::fchmod(fd, wanted) != 0)
            fail(path);
        // The starting folder has depth 0. A folder at depth 16 is still restricted itself, but
        // its contents are not visited.
        if (folder && depth < kMaxTreeDepth)
            entries(fd, path, depth + 1);
        ::close(fd);
    }

    bool failed() const { return !_firstFailure.isEmpty(); }
    const QString& firstFailure() const { return _firstFailure; }

private:
    void entries(int folder, const QString& path, int depth) {
        // closedir closes the descriptor given to fdopendir, so the list gets a duplicate and
        // `folder` stays open for the openat calls and for the caller to close.
        const int listed = ::dup(folder);
        DIR* list = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!list) {
            if (listed >= 0)
                ::close(listed);
            fail(path);
            return;
        }
        while (const dirent* found = ::readdir(list)) {
            // "." would visit this folder again and ".." would climb out of the tree.
            if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0)
                continue;
            entry(folder, found->d_name, path + QLatin1Char('/') + QFile::decodeName(found->d_name), depth);
        }
        ::closedir(list);
    }

    // Reads errno, so it has to run before another call can change it.
    void fail(const QString& path) {
        if (_firstFailure.isEmpty())
            _firstFailure = QStringLiteral("cannot make %1 private: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }

    QString _firstFailure;
};
#endif

} // namespace

// After a failure a partly written file may be left at `path`; writeAtomically removes its
// temporary file for that reason.
bool PrivateFile::write(const QString& path, const QByteArray& content, QString* error) {
    // A leftover file keeps its old permissions when reopened, so start from a new one.
    if (QFile::exists(path) && !QFile::remove(path)) {
        setError(error, QStringLiteral("cannot remove %1").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly)) {
        setError(error, file.errorString());
        return false;
    }
    // flush hands Qt's buffer to the system first, as a sync reaches only what the system already
    // has.
    if (file.write(content) != content.size() || !file.flush()) {
        setError(error, file.errorString());
        return false;
    }
    if (!fileSync().toDisk(file)) {
        setError(error, QStringLiteral("cannot sync %1").arg(path));
        return false;
    }
    file.close();
    return true;
}

bool PrivateFile::makeFolder(const QString& path, QString* error) {
    // Collects the missing folders outermost first: for /a/b/c with only /a present, the list is
    // /a/b, /a/b/c, so each parent exists before its child is made.
    QStringList missing;
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        // The root is its own parent, which ends the climb when nothing on the way exists.
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString& folder : missing) {
        // Made by another thread meanwhile is as good.
        if (!QDir().mkdir(folder, ownerOnlyFolder) && !QFileInfo(folder).isDir()) {
            setError(error, QStringLiteral("cannot create the folder %1").arg(folder));
            return false;
        }
    }
    if (!QFileInfo(path).isDir()) {
        setError(error, QStringLiteral("%1 is not a folder").arg(path));
        return false;
    }
    return true;
}

bool PrivateFile::restrictToOwner(const QString& path, QString* error) {
    if (!QFileInfo::exists(path))
        return true;
    if (!QFile::setPermissions(path, ownerOnly)) {
        setError(error, QStringLiteral("cannot make %1 private").arg(path));
        return false;
    }
    return true;
}

bool PrivateFile::restrictTreeToOwner(const QString& path, QString* error) {
#ifndef Q_OS_WIN
    const QFileInfo folder(path);
    TreeRestriction restriction;
    restriction.entry(AT_FDCWD, QFile::encodeName(folder.absoluteFilePath()).constData(),
                      folder.absoluteFilePath(), 0);
    if (restriction.failed()) {
        setError(error, restriction.firstFailure());
        return false;
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(error);
#endif
    return true;
}

// NewOnly refuses a file that is already there, so existing content is never emptied; such a file
// only gets its permissions set.
bool PrivateFile::ensureExists(const QString& path, QString* error) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return true;
    if (!QFileInfo::exists(path)) {
        setError(error, file.errorString());
        return false;
    }
    return restrictToOwner(path, error);
}

void PrivateFile::setFileSync(FileSync* sync) {
    replacedFileSync = sync;
}

// std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
bool PrivateFile::replace(const QString& source, const QString& target, QString* error) {
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), code);
    if (code) {
        setError(error, QString::fromStdString(code.message()));
        return false;
    }
    syncFolderOf(target);
    return true;
}

// The temporary file lies in the target's own folder, since a rename cannot cross file systems.
bool PrivateFile::writeAtomically(const QString& path, const QByteArray& content, QString* error) {
    const QString temporary = path + QStringLiteral(".tmp");
    if (!write(temporary, content, error)) {
        QFile::remove(temporary);
        return false;
    }
    if (!replace(temporary, path, error)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool PrivateFile::copy(const QString& source, const QString& target, QString* error) {
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        setError(error, input.errorString());
        return false;
    }
    // readAll returns what it got even when reading broke off, so the error state is checked
    // before `target` is touched.
    const QByteArray content = input.readAll();
    if (input.error() != QFileDevice::NoError) {
        setError(error, input.errorString());
        return false;
    }
    return write(target, content, error);
}

} // namespace quorvel
