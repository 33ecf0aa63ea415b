/*
 * Puts a thin SQLite VFS over the default one and makes it the new default, so that a process-wide
 * switch can have file writes refused. Opening a file places the lower layer's file object behind
 * the layer's own, in the one buffer SQLite allocates, and the I/O methods find it there and hand
 * their calls on. Only the write method looks at the switch. Installing comes first: the switch
 * has no effect on connections opened before it.
 */
#include "tests/support/full_disk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <mutex>

namespace quorvel::test {

namespace {

// Atomic, like the count below, because connections on different threads share them.
std::atomic<bool> full{false};
std::atomic<int> refused{0};
// Set in install before the layer is registered, so the functions that forward to it need no null
// check.
sqlite3_vfs* below = nullptr;
// SQLite keeps the pointers to this and to the method table, so both need static storage.
sqlite3_vfs layer;
sqlite3_io_methods methods;

// Each file of the layer holds the file of the layer below right after it.
struct LayerFile {
    // Has to come first: SQLite's pointer to its file is cast to a LayerFile.
    sqlite3_file base;
    // Points into the same allocation, layerFileSize bytes past the start, so it is not freed on
    // its own.
    sqlite3_file* real;
};
// Padded to keep the file below aligned as SQLite aligns its own.
constexpr std::size_t layerFileSize = (sizeof(LayerFile) + 7) / 8 * 8;

sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<LayerFile*>(file)->real;
}

const sqlite3_io_methods& realMethods(sqlite3_file* file) {
    return *realOf(file)->pMethods;
}

int close(sqlite3_file* file) {
    return realMethods(file).xClose(realOf(file));
}

int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return realMethods(file).xRead(realOf(file), buffer, amount, offset);
}

int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    // Tested before anything is handed down, so a refused write leaves no part of its bytes in the
    // file.
    if (full) {
        ++refused;
        return SQLITE_FULL;
    }
    return realMethods(file).xWrite(realOf(file), buffer, amount, offset);
}

int truncate(sqlite3_file* file, sqlite3_int64 size) {
    return realMethods(file).xTruncate(realOf(file), size);
}

int sync(sqlite3_file* file, int flags) {
    return realMethods(file).xSync(realOf(file), flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realMethods(file).xFileSize(realOf(file), size);
}

int lock(sqlite3_file* file, int level) {
    return realMethods(file).xLock(realOf(file), level);
}

int unlock(sqlite3_file* file, int level) {
    return realMethods(file).xUnlock(realOf(file), level);
}

int checkReservedLock(sqlite3_file* file, int* reserved) {
    return realMethods(file).xCheckReservedLock(realOf(file), reserved);
}

int fileControl(sqlite3_file* file, int op, void* argument) {
    return realMethods(file).xFileControl(realOf(file), op, argument);
}

int sectorSize(sqlite3_file* file) {
    return realMethods(file).xSectorSize(realOf(file));
}

int deviceCharacteristics(sqlite3_file* file) {
    return realMethods(file).xDeviceCharacteristics(realOf(file));
}

// The layer announces version 3 whatever lies below, so the version below is checked before
// calling a method its table may not have. Shared memory comes with version 2, fetch and unfetch
// with version 3.
int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    if (realMethods(file).iVersion < 2) {
        return SQLITE_IOERR;
    }
    return realMethods(file).xShmMap(realOf(file), region, size, extend, memory);
}

int shmLock(sqlite3_file* file, int offset, int count, int flags) {
    if (realMethods(file).iVersion < 2) {
        return SQLITE_IOERR;
    }
    return realMethods(file).xShmLock(realOf(file), offset, count, flags);
}

void shmBarrier(sqlite3_file* file) {
    if (realMethods(file).iVersion >= 2) {
        realMethods(file).xShmBarrier(realOf(file));
    }
}

int shmUnmap(sqlite3_file* file, int deleteFlag) {
    // Without shmMap nothing was mapped, so there is nothing to undo and this succeeds.
    if (realMethods(file).iVersion < 2) {
        return SQLITE_OK;
    }
    return realMethods(file).xShmUnmap(realOf(file), deleteFlag);
}

int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages) {
    if (realMethods(file).iVersion < 3) {
        *pages = nullptr;
        // Success with a null page makes SQLite fall back to an ordinary read.
        return SQLITE_OK;
    }
    return realMethods(file).xFetch(realOf(file), offset, amount, pages);
}

int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pages) {
    if (realMethods(file).iVersion < 3) {
        return SQLITE_OK;
    }
    return realMethods(file).xUnfetch(realOf(file), offset, pages);
}

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* layered = reinterpret_cast<LayerFile*>(file);
    layered->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + layerFileSize);
    // Cleared beforehand, so that after a failed open the test below sees whether the lower layer
    // set its methods, not leftover memory.
    layered->real->pMethods = nullptr;
    const int rc = below->xOpen(below, name, layered->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    file->pMethods = layered->real->pMethods ? &methods : nullptr;
    return rc;
}

int remove(sqlite3_vfs*, const char* name, int syncDirectory) {
    return below->xDelete(below, name, syncDirectory);
}

int access(sqlite3_vfs*, const char* name, int flags, int* result) {
    return below->xAccess(below, name, flags, result);
}

int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return below->xFullPathname(below, name, size, out);
}

} // namespace

void RefusingDisk::install() {
    static std::once_flag installed;
    // A second run would find the layer itself as the default and make it forward to itself
    // without end.
    std::call_once(installed, [] {
        below = sqlite3_vfs_find(nullptr);
        // The copy keeps the functions not replaced below, such as those for time and randomness,
        // along with the application data they may use.
        layer = *below;
        layer.zName = "quorvel-refusing-disk";
        layer.pNext = nullptr;
        // SQLite allocates this many bytes for a file, enough for both objects. With a 16-byte
        // LayerFile and 120 bytes below, it is 136.
        layer.szOsFile = static_cast<int>(layerFileSize) + below->szOsFile;
        layer.xOpen = &open;
        layer.xDelete = &remove;
        layer.xAccess = &access;
        layer.xFullPathname = &fullPathname;
        methods = sqlite3_io_methods{3,
                                     &close,
                                     &read,
                                     &write,
                                     &truncate,
                                     &sync,
                                     &fileSize,
                                     &lock,
                                     &unlock,
                                     &checkReservedLock,
                                     &fileControl,
                                     &sectorSize,
                                     &deviceCharacteristics,
                                     &shmMap,
                                     &shmLock,
                                     &shmBarrier,
                                     &shmUnmap,
                                     &fetch,
                                     &unfetch};
        // The 1 makes it the default, used by connections that name no VFS.
        sqlite3_vfs_register(&layer, 1);
    });
}

void RefusingDisk::setFull(bool isFull) {
    full = isFull;
}

bool RefusingDisk::isFull() {
    return full;
}

int RefusingDisk::refusedWrites() {
    return refused;
}

FullDisk::FullDisk() {
    RefusingDisk::install();
    RefusingDisk::setFull(true);
}

FullDisk::~FullDisk() {
    // The switch is a flag, not a count: of two nested objects, the first to end gives the room
    // back.
    RefusingDisk::setFull(false);
}

} // namespace quorvel::test
