#include "host/com_apartment.h"
#include "host/console_attachment.h"
#include "host/engine_project.h"
#include "host/entry_arguments.h"
#include "host/host_window.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    using namespace quorvel;
    attachConsole();
    const ComApartment apartment;
    // Taken before the toolkit removes its own options from argv.
    std::vector<std::string> arguments = processEntryArguments(argc, argv);

    QApplication application(argc, argv);
    // The application-support folder is named after the organisation and the application; the application
    // takes its version and build number from the version.
    QCoreApplication::setOrganizationName(QStringLiteral(QUORVEL_ORGANIZATION));
    QCoreApplication::setApplicationName(QStringLiteral(QUORVEL_APPLICATION));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    HostWindow window(EngineProject::forDataFolder(QString::fromLatin1(EngineProject::dataFolderName),
                                                   std::move(arguments)));
    if (!window.create(QStringLiteral("quorvel"), QPoint(10, 10), QSize(1280, 720))) {
        std::fprintf(stderr, "%s\n", window.failure().toLocal8Bit().constData());
        return 1;
    }
    return application.exec() == 0 ? 0 : 1;
}
