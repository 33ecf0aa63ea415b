#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvel {

// Calls back when `widget` is shown or moved under another window, and whenever its window changes size: the
// settings rows and pages follow the window, not their own place. Belongs to `widget`.
class WindowSizeWatch : public QObject {
    Q_OBJECT
public:
    WindowSizeWatch(QWidget* widget, std::function<void()> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _widget;
    QPointer<QWidget> _window;
    std::function<void()> _onChange;
};

} // namespace quorvel
