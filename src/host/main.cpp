#include "host/host_window.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The application-support folder is named after the organisation and the application; the application
    // takes its version and build number from the version.
    QCoreApplication::setOrganizationName(QStringLiteral(QUORVEL_ORGANIZATION));
    QCoreApplication::setApplicationName(QStringLiteral(QUORVEL_APPLICATION));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    // Every argument but the program path goes to the application, as UTF-8.
    std::vector<QByteArray> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(all[i].toUtf8());

    HostWindow window;
    const QString error = startApplication(window, arguments);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    window.show();
    return application.exec() == 0 ? 0 : 1;
}
