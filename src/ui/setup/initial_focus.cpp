#include "ui/setup/initial_focus.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace quorvel {

void giveInitialFocus(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
    QPointer<QWidget> target(control);
    QMetaObject::invokeMethod(
        control,
        [target] {
            if (!target || !target->isVisible())
                return;
            QWidget* focused = target->window()->focusWidget();
            // Nowhere, or on the screen around the control: nothing took it on purpose.
            if (!focused || focused->isAncestorOf(target))
                target->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
