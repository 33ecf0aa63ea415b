/*
 * Moves the keyboard focus among the buttons of a group with the arrow keys, through one event
 * filter installed on each button. The filter is a child of the group and is deleted with it.
 */
#include "ui/common/choice_arrows.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>

namespace quorvel {

ChoiceArrows::ChoiceArrows(QButtonGroup& group) : QObject(&group), _group(group) {}

void ChoiceArrows::apply(QButtonGroup& group) {
    auto* arrows = new ChoiceArrows(group);
    // Only the buttons in the group at this moment are watched, so call this after adding them.
    for (QAbstractButton* option : group.buttons())
        option->installEventFilter(arrows);
}

void ChoiceArrows::focusChosen(const QButtonGroup& group) {
    QAbstractButton* chosen = group.checkedButton();
    if (!chosen && !group.buttons().isEmpty())
        chosen = group.buttons().front();
    if (chosen)
        chosen->setFocus(Qt::OtherFocusReason);
}

bool ChoiceArrows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
        step = 1;
    else if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
        step = -1;
    // Arrows on the numeric keypad carry KeypadModifier and still count; with Shift, Ctrl or Alt
    // held the key goes on to the button.
    if (step == 0 || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const QList<QAbstractButton*> options = _group.buttons();
    const qsizetype at = options.indexOf(qobject_cast<QAbstractButton*>(watched));
    if (at < 0)
        return false;
    // Past the first or the last option, the focus stays.
    for (qsizetype next = at + step; next >= 0 && next < options.size(); next += step) {
        QAbstractButton* option = options.at(next);
        // Hidden and disabled options are stepped over: from option 1 with option 2 disabled, Down
        // lands on option 3.
        if (option->isVisible() && option->isEnabled()) {
            option->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    // Taken even when the focus stayed, or the button would handle the arrow itself and could
    // click a neighbour.
    return true;
}

} // namespace quorvel
