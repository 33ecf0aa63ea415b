#include "host/host_window.h"

#include "host/window_placement.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace quorvel {

HostWindow::HostWindow(EngineProject project) : _project(std::move(project)) {
    setObjectName(QStringLiteral("hostWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

HostWindow::~HostWindow() {
    releaseApplication();
}

bool HostWindow::create(const QString& title, QPoint origin, QSize size) {
    releaseApplication();
    _failure.clear();
    setWindowTitle(title);
    place(origin, size);

    auto started = EngineViewController::start(_project, this, contentsRect().size());
    if (auto* failure = std::get_if<QString>(&started)) {
        _failure = *failure;
        return false;
    }
    _viewController = std::move(std::get<std::unique_ptr<EngineViewController>>(started));
    layout()->addWidget(_viewController->view());
    show();
    focusApplication();
    return true;
}

void HostWindow::place(QPoint origin, QSize size) {
    // The frame margins are known once the platform window exists; Qt places the client area.
    winId();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect outer = outerRectForDpi(origin, size, monitorDpiAt(origin));
    setGeometry(clientGeometryFor(outer, devicePixelRatioAt(origin), frame));
}

void HostWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Released here, not after the loop: the application still writes what it holds on the running loop.
    if (event->isAccepted())
        releaseApplication();
}

void HostWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        focusApplication();
}

void HostWindow::focusApplication() {
    QWidget* view = this->view();
    if (!view)
        return;
    // Keyboard scanners type into whatever has the focus: the application's own control keeps it, and
    // without one the view takes it.
    QWidget* focused = focusWidget();
    if (focused && view->isAncestorOf(focused))
        focused->setFocus(Qt::ActiveWindowFocusReason);
    else
        view->setFocus(Qt::ActiveWindowFocusReason);
}

void HostWindow::releaseApplication() {
    if (!_viewController)
        return;
    // Moved out first: whatever the release sets off finds no application left to release again.
    auto controller = std::move(_viewController);
    controller->release();
}

} // namespace quorvel
