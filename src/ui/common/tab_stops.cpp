#include "ui/common/tab_stops.h"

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

bool focusRebuiltControl(const QWidget& area, const QString& objectName) {
    const QList<QWidget*> stops = tabStopsIn(area);
    if (stops.isEmpty())
        return false;
    QWidget* target = stops.front();
    if (!objectName.isEmpty()) {
        for (QWidget* stop : stops) {
            if (stop->objectName() == objectName) {
                target = stop;
                break;
            }
        }
    }
    // Brought there by the keyboard's own action: with the focus mark.
    target->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace quorvel
