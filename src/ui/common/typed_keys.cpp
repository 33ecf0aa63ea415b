/*
 * Classifies a key and its receiver from the event, the widget's type and the application's
 * current focus, keeping no state of its own.
 */
#include "ui/common/typed_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace quorvel {

bool isTypedCharacter(const QKeyEvent& key) {
    const QString text = key.text();
    // Shift alone gives an empty text and Enter a control character, so both fail here; Shift with
    // a letter passes.
    return text.size() == 1 && text.front().isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool takesTypedText(const QWidget& widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        return !line->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(&widget)) {
        return !text->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
        return !plain->isReadOnly();
    }
    return qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr;
}

bool isFirstReceiverOfKeys(const QObject* watched) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QWidget* focused = popup->focusWidget();
        // An open popup gets the keys even while a control elsewhere has the focus, so it is asked
        // first.
        return watched == (focused ? focused : popup);
    }
    if (QWidget* focused = QApplication::focusWidget()) {
        return watched == focused;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget && widget->isWindow();
}

} // namespace quorvel
