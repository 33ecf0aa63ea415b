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

namespace {

// The nearest stop before `place` in the chain that is not `part`'s, or nothing.
QWidget* stopBefore(const QWidget& place, const QWidget& part, const QWidget* skipped) {
    QWidget* before = place.previousInFocusChain();
    while (before && before != &place &&
           (before->focusPolicy() == Qt::NoFocus || before == skipped ||
            (skipped && skipped->isAncestorOf(before)) || &part == before || part.isAncestorOf(before)))
        before = before->previousInFocusChain();
    return before == &place ? nullptr : before;
}

// Moves `part` and its stops, in their order, to just after `before`.
void moveStopsAfter(QWidget* before, QWidget& part) {
    // A part that hands its focus on to a control inside it (a search field's box) is where Tab enters that
    // control, so it moves too, with its stops after it, as the toolkit moves such a part; the toolkit moves
    // only a part that takes the focus itself, which it is for that moment.
    if (QWidget* inside = part.focusProxy();
        inside && part.isAncestorOf(inside) && part.focusPolicy() == Qt::NoFocus) {
        const Qt::FocusPolicy insidePolicy = inside->focusPolicy();
        part.setFocusPolicy(Qt::TabFocus); // handed on to `inside` too
        QWidget::setTabOrder(before, &part);
        part.setFocusPolicy(Qt::NoFocus);
        inside->setFocusPolicy(insidePolicy);
        return;
    }
    QList<QWidget*> moved;
    if (part.focusPolicy() != Qt::NoFocus)
        moved.append(&part);
    for (QWidget* next = part.nextInFocusChain(); next && next != &part; next = next->nextInFocusChain()) {
        if (part.isAncestorOf(next) && next->focusPolicy() != Qt::NoFocus)
            moved.append(next);
    }
    for (QWidget* stop : moved) {
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
}

} // namespace

void takeTabPlace(const QWidget& old, QWidget& replacement) {
    if (QWidget* before = stopBefore(tabPlaceOf(old), replacement, &old))
        moveStopsAfter(before, replacement);
}

void placeBeforeInTabChain(QWidget& part, const QWidget& next) {
    if (QWidget* before = stopBefore(tabPlaceOf(next), part, nullptr))
        moveStopsAfter(before, part);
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
