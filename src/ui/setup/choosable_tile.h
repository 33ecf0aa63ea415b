#pragma once

#include <QFrame>

#include <functional>

namespace quorvel {

// A tile the agent chooses by a tap, or by Enter or Space while it has the keyboard focus.
class ChoosableTile : public QFrame {
    Q_OBJECT
public:
    explicit ChoosableTile(std::function<void()> onChoose, QWidget* parent = nullptr);

    // The first such tile shown takes the focus when nothing else holds it, so that a list can be chosen
    // from at the keyboard at once.
    void setFocusWhenShown(bool focus) { _focusWhenShown = focus; }

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onChoose;
    bool _focusWhenShown = false;
    bool _focusTaken = false;
};

} // namespace quorvel
