/*
 * Guards a folder with a QLockFile and turns that file's error state into an outcome and a
 * readable reason. A take makes the folder and tries the lock once; the failure text is then built
 * from the error that try left behind, so it has a meaning only after a take.
 */
#include "infrastructure/persistence/home_lock.h"

#include "infrastructure/persistence/private_file.h"

#include <QDir>

#include <utility>

namespace quorvel {

// The lock path is built from the member, not from the moved-out parameter, which works because
// _folder is declared before _file.
HomeLock::HomeLock(QString folder)
    : _folder(std::move(folder)), _file(QDir(_folder).filePath(QString::fromLatin1(fileName))) {
    // Only a holder that is gone makes a lock stale: the age of the file says nothing of a program that runs
    // for days.
    _file.setStaleLockTime(0);
}

HomeLock::Outcome HomeLock::take() {
    if (_file.isLocked())
        return Outcome::taken;
    PrivateFile::makeFolder(_folder);
    // A timeout of 0 makes a single attempt, so a second program learns of the holder without
    // waiting.
    if (_file.tryLock(0)) {
        PrivateFile::restrictToOwner(_file.fileName());
        return Outcome::taken;
    }
    return _file.error() == QLockFile::LockFailedError ? Outcome::heldByAnother : Outcome::unavailable;
}

QString HomeLock::failure() const {
    switch (_file.error()) {
    case QLockFile::NoError:
        return {};
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host;
        QString program;
        if (_file.getLockInfo(&pid, &host, &program))
            return QStringLiteral("%1 is held by %2 (process %3 on %4)")
                .arg(_file.fileName(), program)
                .arg(pid)
                .arg(host);
        return QStringLiteral("%1 is held by another program").arg(_file.fileName());
    }
    case QLockFile::PermissionError:
        return QStringLiteral("%1 cannot be created: no permission").arg(_file.fileName());
    case QLockFile::UnknownError:
        break;
    }
    return QStringLiteral("%1 cannot be created or written").arg(_file.fileName());
}

} // namespace quorvel
