#include "app/data_folder.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace quorvel {

QString applicationDataFolder() {
    Dl_info info{};
    // Any address inside this library names the file it was loaded from.
    if (dladdr(reinterpret_cast<const void*>(&applicationDataFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace quorvel
