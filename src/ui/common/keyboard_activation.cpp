/*
 * Lets the keyboard run a widget's action through an event filter owned by that widget, so the
 * filter goes when the widget does. Keys it does not act on pass through untouched.
 */
#include "ui/common/keyboard_activation.h"

#include "ui/theme/focus_ring.h"

#include <QKeyEvent>
#include <QWidget>

namespace quorvel::keyboard_activation {

namespace {

class KeyActivationFilter : public QObject {
public:
    KeyActivationFilter(QWidget& control, std::function<void()> activate)
        : QObject(&control), _activate(std::move(activate)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool activating =
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // The keypad's Enter carries KeypadModifier, so that flag is ignored; Ctrl+Enter still has
        // a modifier left and goes on to the control.
        if (!activating || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        key->accept();
        // Repeats of a held key are swallowed too, so one long press runs the action once.
        if (!key->isAutoRepeat() && _activate) {
            // A copy: the action may replace the screen, and the control with it.
            auto activate = _activate;
            activate();
        }
        return true;
    }

private:
    std::function<void()> _activate;
};

} // namespace

void enable(QWidget& control, std::function<void()> activate) {
    if (control.focusPolicy() == Qt::NoFocus || control.focusPolicy() == Qt::ClickFocus)
        control.setFocusPolicy(control.focusPolicy() == Qt::ClickFocus ? Qt::StrongFocus : Qt::TabFocus);
    control.installEventFilter(new KeyActivationFilter(control, std::move(activate)));
    FocusRing::attach(control);
}

} // namespace quorvel::keyboard_activation
