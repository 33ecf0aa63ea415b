#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvel {

// A dialog shown over the whole window: a dimmed backdrop that follows the window's size, with the dialog
// centred on it. A press on the backdrop outside the dialog, or Escape, closes it when its caller allowed
// that: the way out that changes nothing. (Enter is the dialog's main action: see StyledActionButton.)
class DialogOverlay : public QWidget {
    Q_OBJECT
public:
    DialogOverlay(QWidget* window, QWidget* dialog, bool closeOnOutsideTap, std::function<void()> onClosed);
    ~DialogOverlay() override;

    QWidget* dialog() const { return _dialog; }
    bool closesOnOutsideTap() const { return _closeOnOutsideTap; }
    bool isClosed() const { return _closed; }

    // Hides and deletes the overlay later; runs the caller's onClosed once.
    void close();

signals:
    void closed(quorvel::DialogOverlay* overlay);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> _dialog;
    bool _closeOnOutsideTap;
    std::function<void()> _onClosed;
    bool _closed = false;
};

} // namespace quorvel
