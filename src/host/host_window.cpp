#include "host/host_window.h"

#include "engine/app_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QVBoxLayout>

HostWindow::HostWindow() : _view(new QWidget(this)) {
    setWindowTitle(QStringLiteral("quorvel"));
    // Qt scales logical pixels to the monitor itself, so 96-DPI units are used as they are.
    setGeometry(10, 10, 1280, 720);
    _view->setObjectName(QStringLiteral("appView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
    _view->setFocus();
}

QString startApplication(HostWindow& window, const std::vector<QByteArray>& arguments) {
    // The data folder lies beside the program, wherever the program was started from.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
    if (!QFileInfo::exists(path))
        return QStringLiteral("quorvel: the application library is missing: %1").arg(path);

    // The library stays loaded for the life of the process.
    auto* library = new QLibrary(path, &window);
    if (!library->load())
        return QStringLiteral("quorvel: cannot load %1: %2").arg(path, library->errorString());
    auto entry = reinterpret_cast<QuorvelAppEntry>(library->resolve(QUORVEL_APP_ENTRY_SYMBOL));
    if (!entry)
        return QStringLiteral("quorvel: %1 has no entry point %2").arg(path, QUORVEL_APP_ENTRY_SYMBOL);

    std::vector<const char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(argument.constData());
    const int result = entry(window.view(), int(argv.size()), argv.data());
    if (result != 0)
        return QStringLiteral("quorvel: the application failed to start (code %1)").arg(result);
    return {};
}
