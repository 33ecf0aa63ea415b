#pragma once

class QFile;

namespace quorvel {

// Pushes what was written to an open file through the system's cache to the disk. Without it a power cut
// soon after a rename can leave the renamed file empty, and the next start takes it for a corrupt one.
class FileSync {
public:
    virtual ~FileSync() = default;
    // True when the content written to `file` (open for writing, its own buffer flushed) is on the disk.
    virtual bool toDisk(QFile& file) = 0;
};

// fsync on POSIX systems; FlushFileBuffers on Windows.
class PlatformFileSync final : public FileSync {
public:
    bool toDisk(QFile& file) override;
};

} // namespace quorvel
