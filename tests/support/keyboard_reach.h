#pragma once

#include "ui/theme/focus_ring.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace quorvel::test {

// Presses Tab from the focused control until `target` holds the focus, at most `steps` times; true when it
// was reached. The window must be active.
inline bool reachByTab(const QWidget& target, int steps = 40) {
    for (int step = 0; step <= steps; ++step) {
        if (target.hasFocus())
            return true;
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr)
            return false;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return target.hasFocus();
}

// Whether the control shows its focus ring now.
inline bool showsFocusRing(const QWidget& control) {
    const FocusRing* ring = FocusRing::of(control);
    return ring != nullptr && ring->isVisible() && ring->geometry() == control.rect();
}

} // namespace quorvel::test
