#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace quorvel::test {

// The file's permission bits (e.g. 0600), or -1 when it cannot be read.
inline int fileMode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Sets the process's file-creation mask for the object's life.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : _previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t _previous;
};

} // namespace quorvel::test
