#include "ui/common/window_size_watch.h"

#include <QEvent>

namespace quorvel {

WindowSizeWatch::WindowSizeWatch(QWidget* widget, std::function<void()> onChange)
    : QObject(widget), _widget(widget), _onChange(std::move(onChange)) {
    widget->installEventFilter(this);
}

bool WindowSizeWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _widget && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        QWidget* top = _widget->window();
        if (top != _widget && top != _window) {
            if (_window)
                _window->removeEventFilter(this);
            _window = top;
            top->installEventFilter(this);
        }
        _onChange();
    } else if (watched == _window && event->type() == QEvent::Resize) {
        _onChange();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
