#include "infrastructure/persistence/file_sync.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDir>

#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quorvel {

#ifdef Q_OS_WIN
// QFile keeps its Windows handle to itself, so the file is opened a second time: the system caches a file's
// data once for all its handles, and flushing through any handle with write access writes all of it.
bool PlatformFileSync::toDisk(QFile& file) {
    const QString path = QDir::toNativeSeparators(file.fileName());
    const HANDLE handle = ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = ::FlushFileBuffers(handle) != 0;
    ::CloseHandle(handle);
    return flushed;
}
#else
bool PlatformFileSync::toDisk(QFile& file) {
    return ::fsync(file.handle()) == 0;
}
#endif

} // namespace quorvel
