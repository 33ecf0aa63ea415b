#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

enum class MessageButtonStyle { main, secondary, warning };

// A button of a message. A press closes the message that holds it (only that one), then runs `action`.
struct MessageButton {
    QString label;
    MessageButtonStyle style = MessageButtonStyle::main;
    std::function<void()> action = {};
    // Empty: the style's usual name ("mainActionButton", "secondaryActionButton", "warningActionButton").
    QString objectName = {};
};

// What sets one message apart besides its title, text and buttons.
struct MessageOptions {
    // The alarm dialog (red band, orange body) instead of the neutral one.
    bool warning = false;
    // Empty: "infoDialog", or "warningDialog" for the alarm.
    QString objectName = {};
    // The name of the text's label, for the text form.
    QString textObjectName = {};
    bool closeOnOutsideTap = true;
    // Runs once when the message closes, however it closes.
    std::function<void()> onClosed = {};
    // Opens the built dialog for a screen that keeps count of its open dialogs; empty: the navigator opens
    // it.
    std::function<void(QWidget* dialog, bool closeOnOutsideTap, std::function<void()> onClosed)> open = {};
};

// Opens a message over the window of `from` (any widget of it) without blocking: the title, the text in the
// dialogs' text style and the buttons in their order. Returns the dialog, or null when `from` is in no window
// with a navigator.
QWidget* showMessage(QWidget* from, const QString& title, const QString& text, QList<MessageButton> buttons,
                     MessageOptions options = {});
// The same with a content the caller styled itself; the message owns it (deleted when nothing opens).
QWidget* showMessage(QWidget* from, const QString& title, QWidget* content, QList<MessageButton> buttons,
                     MessageOptions options = {});

} // namespace quorvel
