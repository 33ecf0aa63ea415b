/*
 * Builds the window icon from one resource loaded at four pixel sizes, skipping a size that fails
 * to load.
 */
#include "host/program_icon.h"

#ifdef Q_OS_WIN
#include <QImage>
#include <QPixmap>

#include <windows.h>
#endif

namespace quorvel {

#ifdef Q_OS_WIN
QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        const auto handle = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101),
                                                          IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (!handle)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
        // The pixmap holds its own copy, and a handle loaded without sharing must be destroyed
        // here.
        DestroyIcon(handle);
    }
    return icon;
}
#else
QIcon programIcon() {
    return {};
}
#endif

} // namespace quorvel
