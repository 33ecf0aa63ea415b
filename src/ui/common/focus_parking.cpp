#include "ui/common/focus_parking.h"

#include "ui/theme/focus_ring.h"

#include <QLineEdit>

namespace quorvel {

namespace {

// A field draws its own mark (its border) whenever it holds the focus.
bool showsMark(const QWidget& control) {
    return FocusRing::isShownOn(control) || qobject_cast<const QLineEdit*>(&control);
}

} // namespace

FocusParking::FocusParking(QWidget& holder) : QObject(&holder), _holder(holder) {}

void FocusParking::setEnabled(QWidget& control, bool enabled) {
    if (!enabled && control.hasFocus()) {
        _parked = &control;
        _markShown = FocusRing::isShownOn(control);
        // The mark waits with the focus: the agent still sees where the keys go.
        FocusRing::attach(_holder);
        _holder.setFocus(showsMark(control) ? Qt::OtherFocusReason : Qt::MouseFocusReason);
    }
    control.setEnabled(enabled);
    if (enabled && _parked == &control) {
        _parked = nullptr;
        // Back as it was: with its mark when the keyboard had brought it there.
        if (_holder.hasFocus())
            control.setFocus(_markShown ? Qt::TabFocusReason : Qt::MouseFocusReason);
    }
}

} // namespace quorvel
