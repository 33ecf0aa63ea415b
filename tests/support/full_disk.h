#pragma once

namespace quorvel::test {

// SQLite's file layer in the tests: the default one, passed through, except that while the disk is said to be
// full every write of a file fails as a full disk fails it (SQLITE_FULL). Reads, syncs, truncations and the
// shared memory of a write-ahead log go through as they are. No tmpfs or root is needed.
class RefusingDisk {
public:
    // Becomes SQLite's default file layer, once per process and for good: the connections opened from then on
    // go through it, those opened before do not.
    static void install();
    // While full, every write fails; the count of refused writes goes on across calls.
    static void setFull(bool full);
    static bool isFull();
    static int refusedWrites();
};

// The disk is full while it lives (installing the layer when needed), and has room again after.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

} // namespace quorvel::test
