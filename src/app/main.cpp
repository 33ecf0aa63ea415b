#include "app/app_start.h"
#include "app/data_folder.h"
#include "app/injection.h"
#include "core/platform/large_list.h"
#include "engine/app_entry.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>

namespace {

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
    quorvel::large_list::tuneAllocator();
    const bool started = quorvel::startApplication(
        view, quorvel::applicationDataFolder(), [] { return quorvel::configureDependencies(); }, failStart);
    entryReturned = true;
    return started ? 0 : 1;
}

extern "C" __attribute__((visibility("default"))) void quorvel_app_release(QWidget* view) {
    quorvel::releaseApplication(view);
}
