#include "ui/setup/choosable_tile.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quorvel {

ChoosableTile::ChoosableTile(std::function<void()> onChoose, QWidget* parent)
    : QFrame(parent), _onChoose(std::move(onChoose)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ChoosableTile::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (_focusWhenShown && !_focusTaken) {
        _focusTaken = true;
        if (QWidget* top = window(); top && top->focusWidget() == nullptr)
            setFocus(Qt::OtherFocusReason);
    }
}

void ChoosableTile::keyPressEvent(QKeyEvent* event) {
    if (_onChoose &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        _onChoose();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ChoosableTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (_onChoose && rect().contains(event->position().toPoint()))
        _onChoose();
}

} // namespace quorvel
