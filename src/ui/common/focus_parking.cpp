#include "ui/common/focus_parking.h"

#include "ui/theme/focus_ring.h"

namespace quorvel {

FocusParking::FocusParking(QWidget& holder) : QObject(&holder), _holder(holder) {}

void FocusParking::setEnabled(QWidget& control, bool enabled) {
    if (!enabled && control.hasFocus()) {
        _parked = &control;
        _markShown = FocusRing::isShownOn(control);
        _holder.setFocus(Qt::OtherFocusReason);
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
