#pragma once

#include "infrastructure/persistence/file_sync.h"
#include "infrastructure/persistence/private_file.h"

#include <QFile>

namespace quorvel::test {

// The files written through PrivateFile (the key-value document, its backups) on a disk without room: while
// it lives, every file written fails at its sync as a full disk fails it, so the file it was to replace stays
// as it was. The disk has room again after.
class FullFileDisk final : public FileSync {
public:
    FullFileDisk() { PrivateFile::setFileSync(this); }
    ~FullFileDisk() override { PrivateFile::setFileSync(nullptr); }
    FullFileDisk(const FullFileDisk&) = delete;
    FullFileDisk& operator=(const FullFileDisk&) = delete;

    bool toDisk(QFile&) override {
        ++_refused;
        return false;
    }
    int refusedWrites() const { return _refused; }

private:
    int _refused = 0;
};

} // namespace quorvel::test
