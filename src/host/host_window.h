#pragma once

#include "host/engine_project.h"
#include "host/engine_view_controller.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace quorvel {

// The program's main window: placed by the DPI of its monitor, it starts the application of its project in
// a view that fills its client area, and releases the application when it closes, while the event loop
// still runs.
class HostWindow : public QWidget {
public:
    explicit HostWindow(EngineProject project);
    ~HostWindow() override;

    // Titles and places the window (origin and size in 96-DPI units), starts the application and shows the
    // window. False when the application did not start: `failure()` says why and the window stays hidden.
    bool create(const QString& title, QPoint origin, QSize size);
    const QString& failure() const { return _failure; }

    const EngineProject& project() const { return _project; }
    QWidget* view() const { return _viewController ? _viewController->view() : nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place(QPoint origin, QSize size);
    void focusApplication();
    void releaseApplication();

    EngineProject _project;
    std::unique_ptr<EngineViewController> _viewController;
    QString _failure;
};

} // namespace quorvel
