#include "ui/common/tab_stops.h"

#include <QLineEdit>
#include <QWidget>

namespace quorvel {

QList<QWidget*> tabStopsIn(const QWidget& area) {
    QList<QWidget*> stops;
    for (QWidget* next = area.nextInFocusChain(); next && next != &area; next = next->nextInFocusChain()) {
        if (area.isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy() &&
            next->isEnabled() && next->isVisibleTo(&area))
            stops.append(next);
    }
    return stops;
}

namespace {

// Where `part` stands in the Tab chain: its first stop as Tab goes from the window, else the part itself. A
// part that took another's place keeps its own place where it was made (at the end of the chain): only its
// stops were moved.
const QWidget& tabPlaceOf(const QWidget& part) {
    const QWidget* window = part.window();
    for (const QWidget* next = window->nextInFocusChain(); next && next != window;
         next = next->nextInFocusChain()) {
        if (next->focusPolicy() != Qt::NoFocus && (next == &part || part.isAncestorOf(next)))
            return *next;
    }
    return part;
}

} // namespace

void takeTabPlace(const QWidget& old, QWidget& replacement) {
    const QWidget& place = tabPlaceOf(old);
    QWidget* before = place.previousInFocusChain();
    while (before && before != &place &&
           (before->focusPolicy() == Qt::NoFocus || before == &old || old.isAncestorOf(before) ||
            &replacement == before || replacement.isAncestorOf(before)))
        before = before->previousInFocusChain();
    if (!before || before == &place)
        return;
    QList<QWidget*> moved;
    if (replacement.focusPolicy() != Qt::NoFocus)
        moved.append(&replacement);
    for (QWidget* next = replacement.nextInFocusChain(); next && next != &replacement;
         next = next->nextInFocusChain()) {
        if (replacement.isAncestorOf(next) && next->focusPolicy() != Qt::NoFocus)
            moved.append(next);
    }
    for (QWidget* stop : moved) {
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
}

FocusAcrossRebuild::FocusAcrossRebuild(const QWidget* old) {
    // The window's own focus, which it gets back when it is activated: a window resized while another one
    // is active keeps where its keys will go.
    const QWidget* focused = old ? old->window()->focusWidget() : nullptr;
    _held = old && focused && old->isAncestorOf(focused);
    if (_held)
        _name = focused->objectName();
}

void FocusAcrossRebuild::giveTo(QWidget& rebuilt) const {
    if (!_held)
        return;
    // A control the new part took over from the old one may hold it still.
    if (const QWidget* focused = rebuilt.window()->focusWidget(); focused && rebuilt.isAncestorOf(focused))
        return;
    rebuilt.show();
    const QList<QWidget*> stops = tabStopsIn(rebuilt);
    if (stops.isEmpty())
        return;
    QWidget* target = stops.front();
    if (!_name.isEmpty()) {
        for (QWidget* stop : stops) {
            if (stop->objectName() == _name) {
                target = stop;
                break;
            }
        }
    }
    // Brought there by the keyboard's own action: with the focus mark. A field's text stays as it was, its
    // cursor where it was: a focus by Tab selects it all, and the agent's next key would replace it.
    auto* field = qobject_cast<QLineEdit*>(target);
    const int cursor = field ? field->cursorPosition() : 0;
    target->setFocus(Qt::TabFocusReason);
    if (field) {
        field->deselect();
        field->setCursorPosition(cursor);
    }
}

} // namespace quorvel
