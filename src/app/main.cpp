#include "app/app_start.h"
#include "app/injection.h"
#include "engine/app_entry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>

#include <dlfcn.h>

namespace {

// The folder this library was loaded from: the data folder beside the program.
QString libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

bool entryReturned = false;

// A start that cannot go on: the reason on stderr; after the entry point returned, the program's event loop
// ends with 1 (before, the entry point's own result says so).
void failStart(const QString& reason) {
    std::fprintf(stderr, "quorvel: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stderr);
    QCoreApplication* application = QCoreApplication::instance();
    if (entryReturned && application)
        QMetaObject::invokeMethod(
            application, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int quorvel_app_main(QWidget* view, int argc,
                                                                       const char* const* argv) {
    // The application takes no arguments.
    (void)argc;
    (void)argv;
    if (!view)
        return 1;
    const bool started = quorvel::startApplication(
        view, libraryFolder(), [] { return quorvel::configureDependencies(); }, failStart);
    entryReturned = true;
    return started ? 0 : 1;
}
