#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QResizeEvent;

namespace quorvel {

// Calls back when `widget` is shown or moved under another window, and whenever its window changes size: what
// follows the window's size (a layout, a dialog's width), not the widget's own place. Belongs to `widget`.
class WindowSizeWatch : public QObject {
    Q_OBJECT
public:
    WindowSizeWatch(QWidget* widget, std::function<void()> onChange);
    // `onPlaced` when the widget is shown or moved under another window, `onResized` at each resize of the
    // window.
    WindowSizeWatch(QWidget* widget, std::function<void()> onPlaced,
                    std::function<void(const QResizeEvent& resize)> onResized);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followWindow();

    QWidget* _widget;
    QPointer<QWidget> _window;
    std::function<void()> _onPlaced;
    std::function<void(const QResizeEvent&)> _onResized;
};

} // namespace quorvel
