#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvel {

// A dialog shown over the whole window: a dimmed backdrop that follows the window's size, with the dialog
// centred on it. The keyboard follows the desktop's rule: Enter presses the focused button, and in a text
// field it is the dialog's main action; Escape is the way out that changes nothing (what a press on the
// backdrop does when the caller allowed it, else the dialog's way out); Tab goes round the dialog's
// controls and never behind it. Once closed, the focus goes back to the control that held it when the dialog
// opened, so that the next Tab goes on from there.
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

    // Out of sight and out of the keys' way, still open: what must be seen at once lies under it.
    void stepAside();
    // Back in sight: just under `under` (a dialog opened meanwhile), or with none on top, the focus back in
    // it.
    void comeBack(QWidget* under);
    bool isAside() const { return _aside; }

signals:
    void closed(quorvel::DialogOverlay* overlay);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void _placeFirstFocus();
    // The dialog's controls that Tab stops at, in the order of the focus chain.
    QList<QWidget*> _tabStops() const;
    void _pressOnEnter();
    void _leaveOnEscape();
    // The focus never stays behind the top dialog: a screen built under it, or a timer that refocuses a
    // field, would take keys meant for the dialog.
    void _keepFocusInside(QWidget* now);
    bool _isTopDialog() const;
    void _giveFocusBack();

    QPointer<QWidget> _dialog;
    QPointer<QWidget> _lastFocused; // the dialog's control that held the focus last
    QPointer<QWidget> _opener;      // the control that held the focus when the dialog opened
    bool _openerMarked = false;     // and showed the focus mark then
    QMetaObject::Connection _focusWatch;
    bool _closeOnOutsideTap;
    std::function<void()> _onClosed;
    bool _closed = false;
    bool _aside = false;
};

} // namespace quorvel
