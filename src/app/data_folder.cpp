/*
 * Finds the folder of the application code by asking the platform's loader which loaded file
 * contains a function defined here, then cutting off the file name.
 */
#include "app/data_folder.h"

#include <QFileInfo>

#include <iterator>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quorvel {

namespace {

// The path of the file this library was loaded from: any address inside it names that file.
QString applicationCodeFile() {
    const auto* inside = reinterpret_cast<const void*>(&applicationDataFolder);
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    // With the unchanged-refcount flag the handle is only borrowed, so no FreeLibrary follows.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(inside), &module))
        return {};
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(module, path, DWORD(std::size(path)));
    // A path that does not fit is cut and the buffer size returned: with 1040 characters, a length
    // of 1040 means failure and 1039 is the longest accepted.
    if (length == 0 || length >= std::size(path))
        return {};
    return QString::fromWCharArray(path, int(length));
#else
    Dl_info info{};
    if (dladdr(inside, &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
#endif
}

} // namespace

QString applicationDataFolder() {
    const QString file = applicationCodeFile();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

} // namespace quorvel
