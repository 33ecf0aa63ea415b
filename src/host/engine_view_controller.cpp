/*
 * Loads the application library, resolves its two entry symbols, runs the first on a fresh view
 * and keeps the second for the end. Every check in start() returns its message early, so a
 * controller exists only for an application whose entry call gave 0. The view and the release
 * function then travel together until release().
 */
#include "host/engine_view_controller.h"

#include <QFileInfo>
#include <QLibrary>

#include <vector>

namespace quorvel {

std::variant<std::unique_ptr<EngineViewController>, QString>
EngineViewController::start(const EngineProject& project, QWidget* parent, QSize size) {
    const QString& path = project.appLibrary;
    if (!QFileInfo(path).isFile())
        return QStringLiteral("quorvel: the application library is missing: %1").arg(path);

    // Never unloaded: the library's own objects outlive the window until the process ends.
    QLibrary library(path);
    if (!library.load())
        return QStringLiteral("quorvel: cannot load the application library %1: %2")
            .arg(path, library.errorString());
    const QByteArray entryName = project.entryPoint.empty() ? QByteArray(QUORVEL_APP_ENTRY_SYMBOL)
                                                            : QByteArray::fromStdString(project.entryPoint);
    auto entry = reinterpret_cast<QuorvelAppEntry>(library.resolve(entryName.constData()));
    if (!entry)
        return QStringLiteral("quorvel: the application library %1 has no entry point %2")
            .arg(path, QString::fromLatin1(entryName));
    // Resolved before the entry runs, so a library that could not be released later is never
    // started.
    auto release = reinterpret_cast<QuorvelAppRelease>(library.resolve(QUORVEL_APP_RELEASE_SYMBOL));
    if (!release)
        return QStringLiteral("quorvel: the application library %1 has no release call %2")
            .arg(path, QStringLiteral(QUORVEL_APP_RELEASE_SYMBOL));

    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("appView"));
    view->resize(size);
    std::vector<const char*> argv;
    for (const std::string& argument : project.entryArguments)
        argv.push_back(argument.c_str());
    // The null end marker is not counted in the size passed to the entry; the array itself lasts
    // only until start() returns.
    argv.push_back(nullptr);
    const int result = entry(view, int(project.entryArguments.size()), argv.data());
    if (result != 0) {
        // The application said it did not start; what it built is not kept.
        delete view;
        return QStringLiteral("quorvel: the application library %1 failed to start (code %2)")
            .arg(path)
            .arg(result);
    }
    return std::unique_ptr<EngineViewController>(new EngineViewController(view, release));
}

EngineViewController::EngineViewController(QWidget* view, QuorvelAppRelease release)
    : _view(view), _release(release) {}

EngineViewController::~EngineViewController() {
    release();
}

void EngineViewController::release() {
    if (_released)
        return;
    // Set before the calls below, so a nested release() returns at once.
    _released = true;
    _release(_view.data());
    // The QPointer reads null if the view is already gone, and deleting null does nothing.
    delete _view.data();
}

} // namespace quorvel
