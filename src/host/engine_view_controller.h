#pragma once

#include "engine/app_entry.h"
#include "host/engine_project.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <variant>

namespace quorvel {

// The application library running in a view: loads the library of a project, starts its entry point in a
// new view and, once, releases it again. Releasing deletes the view; the library itself stays loaded for
// the life of the process, as objects of its own may still be destroyed at exit.
class EngineViewController {
public:
    // The controller of the started application, or the reason it did not start (the library is missing,
    // cannot be loaded, lacks its entry point or its release call, or its entry point reported failure).
    static std::variant<std::unique_ptr<EngineViewController>, QString> start(const EngineProject& project,
                                                                              QWidget* parent, QSize size);

    ~EngineViewController();
    EngineViewController(const EngineViewController&) = delete;
    EngineViewController& operator=(const EngineViewController&) = delete;

    QWidget* view() const { return _view; }

    // Lets the application dispose of what it built, then deletes the view. Later calls do nothing.
    void release();

private:
    EngineViewController(QWidget* view, QuorvelAppRelease release);

    QPointer<QWidget> _view;
    QuorvelAppRelease _release;
    bool _released = false;
};

} // namespace quorvel
