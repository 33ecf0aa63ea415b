/*
 * Watches a widget and its current top-level window through one event filter. The widget's Show
 * and ParentChange events tell it when to look up the window again, and followWindow moves the
 * filter so that at most one window is followed.
 */
#include "ui/common/window_size_watch.h"

#include <QEvent>
#include <QResizeEvent>

namespace quorvel {

WindowSizeWatch::WindowSizeWatch(QWidget* widget, std::function<void()> onChange)
    : WindowSizeWatch(widget, onChange, [onChange](const QResizeEvent&) { onChange(); }) {}

WindowSizeWatch::WindowSizeWatch(QWidget* widget, std::function<void()> onPlaced,
                                 std::function<void(const QResizeEvent& resize)> onResized)
    : QObject(widget), _widget(widget), _onPlaced(std::move(onPlaced)), _onResized(std::move(onResized)) {
    widget->installEventFilter(this);
}

bool WindowSizeWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _widget && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        // Done before the callback, so a window resize that the callback causes is already
        // noticed.
        followWindow();
        _onPlaced();
    } else if (watched == _window && event->type() == QEvent::Resize) {
        _onResized(*static_cast<QResizeEvent*>(event));
    }
    return QObject::eventFilter(watched, event);
}

void WindowSizeWatch::followWindow() {
    QWidget* top = _widget->window();
    if (top == _window)
        return;
    // The QPointer is null once the old window is destroyed, so no dead window is touched.
    if (_window)
        _window->removeEventFilter(this);
    // A widget that is its own window has no other window to follow.
    _window = top != _widget ? top : nullptr;
    if (_window)
        _window->installEventFilter(this);
}

} // namespace quorvel
