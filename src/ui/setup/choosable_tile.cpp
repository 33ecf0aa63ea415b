/*
 * Sends a mouse release and the keyboard activation to one callback, and can claim the focus on
 * first being shown. An empty callback is allowed and makes the tile inert.
 */
#include "ui/setup/choosable_tile.h"

#include "ui/common/keyboard_activation.h"

#include <QMouseEvent>

namespace quorvel {

ChoosableTile::ChoosableTile(std::function<void()> onChoose, QWidget* parent)
    : QFrame(parent), _onChoose(std::move(onChoose)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    keyboard_activation::enable(*this, [this] {
        if (_onChoose)
            _onChoose();
    });
}

void ChoosableTile::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (_focusWhenShown && !_focusTaken) {
        // Marked before the focus check, so the tile tries just once, even when another widget
        // holds the focus.
        _focusTaken = true;
        if (QWidget* top = window(); top && top->focusWidget() == nullptr)
            setFocus(Qt::OtherFocusReason);
    }
}

void ChoosableTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Letting go outside the tile cancels the choice.
    if (_onChoose && rect().contains(event->position().toPoint()))
        _onChoose();
}

} // namespace quorvel
