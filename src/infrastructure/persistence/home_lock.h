#pragma once

#include <QLockFile>
#include <QString>

namespace quorvel {

// One program per home: a lock file in the application-support folder, taken before anything else of the
// home is read or written, and held while the process runs. Each program reads the key-value document once
// and rewrites it whole from its own copy, so a second one on the same home would undo the first one's
// changes. A lock left by a program that ended without letting it go (killed, crashed) is taken over: the
// file names its process, which is gone. A running program's lock is never broken, however old.
class HomeLock {
public:
    static constexpr const char* fileName = "quorvel.lock";

    enum class Outcome {
        taken,
        heldByAnother, // a program runs on this home
        unavailable,   // the lock file cannot be made here (no permission, no room)
    };

    explicit HomeLock(QString folder);
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    // Takes the lock, unless this object holds it already.
    Outcome take();
    bool isHeld() const { return _file.isLocked(); }
    const QString& folder() const { return _folder; }
    // Why the last take did not succeed, with the holder's process when another holds it.
    QString failure() const;

private:
    QString _folder;
    QLockFile _file;
};

} // namespace quorvel
