#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace quorvel {

// The frame every dialog shares: a title band with rounded upper corners, the content at 70 % of the window's
// width inset 30, and the action row inset 10, aligned to the right. The dialog never closes itself: the
// actions its caller gives close it.
class DialogFrameWidget : public QWidget {
    Q_OBJECT
public:
    enum class Tone { info, warning };
    // Where the action row puts its buttons.
    enum class ActionsPlacement { end, centre, spread };

    // What differs between the dialogs built on the frame.
    struct Look {
        Tone tone = Tone::info;
        QColor titleColor;           // invalid: by tone (dark grey, white in a warning)
        QString subtitle;            // under the title in the band; nothing when empty
        bool hideEmptyTitle = false; // an empty title takes no space
        int titleInset = 20;
        int contentInset = 30;
        // The content's width as a share of the window's; 0: as wide as the dialog may be in the window.
        qreal contentShareOfWindow = 0.7;
        ActionsPlacement actions = ActionsPlacement::end;
    };

    // Takes ownership of the actions and the content.
    DialogFrameWidget(QList<QWidget*> actions, const QString& title, QWidget* content, Tone tone,
                      QWidget* parent = nullptr);
    DialogFrameWidget(QList<QWidget*> actions, const QString& title, QWidget* content, const Look& look,
                      QWidget* parent = nullptr);

    // The width the content takes in `window` when it follows the window.
    int contentWidthIn(const QWidget* window) const;
    // How far a dialog keeps from the window's left and right edges at most.
    static constexpr int kWindowSideMargin = 40;

    Tone tone() const { return _tone; }
    QWidget* content() const { return _content; }
    QWidget* titleBand() const { return _band; }
    QString title() const;

    // The button that closes the dialog and changes nothing (a Cancel): Escape presses it when the dialog
    // does not close by itself.
    void setWayOut(QAbstractButton* button);
    QAbstractButton* wayOut() const;
    // A confirmation that writes a stamp starts with the focus on its way out, or on itself when closing it
    // is its only way out: a stray Enter then answers nothing.
    void startFocusOnWayOut() { _focusStartsOnWayOut = true; }
    bool focusStartsOnWayOut() const { return _focusStartsOnWayOut; }
    // A question whose first control is an answer that deletes or resets starts on its keeping answer.
    void startFocusOn(QWidget* answer) { _firstFocus = answer; }
    // Where the focus opens: the answer named, else the way out (or the dialog) when asked; none: on the
    // first control.
    QWidget* firstFocus() const;
    // A question with no answer that changes nothing (each button acts): Escape closes it unanswered, and
    // the screen under it stays as it was.
    void closeOnEscape() { _closesOnEscape = true; }
    bool closesOnEscape() const { return _closesOnEscape; }
    // A notice the agent must answer (the session ended, say): what must be seen at once (a scan's verdict)
    // sets it aside for a moment, and it comes back (see Navigator::giveWay).
    void setMustStay() { _mustStay = true; }
    bool mustStay() const { return _mustStay; }

    // The height the wrapped texts take at the preferred width, not at a guessed one.
    QSize sizeHint() const override;

protected:
    // Runs when the dialog has found its window and whenever the window changes size.
    virtual void windowSizeChanged(const QSize& windowSize) { Q_UNUSED(windowSize); }

    void paintEvent(QPaintEvent* event) override;

private:
    void fitContentToWindow();

    Tone _tone;
    Look _look;
    QWidget* _band;
    QLabel* _title;
    QPointer<QWidget> _content;
    QPointer<QAbstractButton> _wayOut;
    QPointer<QWidget> _firstFocus;
    bool _focusStartsOnWayOut = false;
    bool _closesOnEscape = false;
    bool _mustStay = false;
};

} // namespace quorvel
