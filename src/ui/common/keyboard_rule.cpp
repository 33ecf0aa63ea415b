#include "ui/common/keyboard_rule.h"

#include "ui/theme/focus_ring.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace quorvel {

namespace {

bool isUnmodifiedEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           !(key.modifiers() & ~Qt::KeypadModifier);
}

// A field that takes text draws its own focus mark, its border.
bool marksItself(const QWidget& control) {
    return qobject_cast<const QLineEdit*>(&control) || qobject_cast<const QTextEdit*>(&control) ||
           qobject_cast<const QPlainTextEdit*>(&control) || qobject_cast<const QAbstractSpinBox*>(&control);
}

bool isTabStop(const QWidget& control) {
    return (control.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Where the system sends a key: an open popup's (a sheet's) focused control, else the focused control.
const QWidget* firstReceiverOfKeys() {
    if (const QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

} // namespace

void KeyboardRule::apply() {
    static QPointer<KeyboardRule> applied;
    if (applied || !qApp)
        return;
    applied = new KeyboardRule(qApp);
    qApp->installEventFilter(applied);
}

bool KeyboardRule::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Only the key's first receiver, the focused control; a key travelling up from it is not read again.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (!button || button != firstReceiverOfKeys() || !isUnmodifiedEnter(key))
            return false;
        if (!key.isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }
    case QEvent::FocusIn: {
        auto* control = qobject_cast<QWidget*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (control && reason != Qt::MouseFocusReason && isTabStop(*control) && !marksItself(*control) &&
            !FocusRing::of(*control))
            FocusRing::attach(*control);
        return false;
    }
    default:
        return false;
    }
}

} // namespace quorvel
