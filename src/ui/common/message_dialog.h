#pragma once

#include <QList>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace quorvel {

enum class MessageButtonStyle { main, secondary, warning };

// When a press closes the message, around its action.
enum class MessageButtonClosing {
    beforeAction,
    // For a caller whose onClosed reads what the action decided.
    afterAction,
    // The message stays: the action ends what it is there for (the program, say).
    never,
};

// A button of a message. A press closes the message that holds it (only that one), then runs `action`; a
// message answers once.
struct MessageButton {
    QString label;
    MessageButtonStyle style = MessageButtonStyle::main;
    std::function<void()> action = {};
    // Empty: the style's usual name ("mainActionButton", "secondaryActionButton", "warningActionButton").
    QString objectName = {};
    MessageButtonClosing closing = MessageButtonClosing::beforeAction;
    // A button the caller styled itself, in place of the style's; the message owns it (deleted when nothing
    // opens).
    QPushButton* styled = nullptr;
    // The answer that changes nothing (a Cancel whose action only records that): Escape presses it. Without
    // one, the first secondary button that only closes the message, else the first that only closes it.
    bool wayOut = false;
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
    // For a confirmation whose every button writes: the focus starts on the way out (see DialogFrameWidget).
    bool focusStartsOnWayOut = false;
    // A notice only its own buttons answer: a scan's verdict sets it aside for a moment, never closes it (see
    // DialogFrameWidget::setMustStay).
    bool mustStay = false;
    // Runs once when the message closes, however it closes.
    std::function<void()> onClosed = {};
    // A message past which the program cannot go on: opened as DialogHost::openLastingDialog opens one (only
    // its buttons close it), even when the screen that asked for it is no longer shown.
    bool lasting = false;
    // Opens the built dialog for a screen that keeps count of its open dialogs; empty: the navigator opens
    // it.
    std::function<void(QWidget* dialog, bool closeOnOutsideTap, std::function<void()> onClosed)> open = {};
};

// Opens a message over the window of `from` (any widget of it) without blocking: the title, the text in the
// dialogs' text style and the buttons in their order. Returns the dialog, or null when `from` is in no window
// with a navigator, or speaks for a screen that is not the current one (left, or covered by a pushed
// screen): a late answer never opens over the screen shown now. A message of no screen (the window's own)
// always opens; see AskingScreen.
QWidget* showMessage(QWidget* from, const QString& title, const QString& text, QList<MessageButton> buttons,
                     MessageOptions options = {});
// The same with a content the caller styled itself; the message owns it (deleted when nothing opens).
QWidget* showMessage(QWidget* from, const QString& title, QWidget* content, QList<MessageButton> buttons,
                     MessageOptions options = {});

// A choice among the items of `content`: the title (no title row when empty), the subtitle under it, the
// content and the buttons, opened as showMessage opens a message ("choiceDialog" unless named).
QWidget* showChoice(QWidget* from, const QString& title, const QString& subtitle, QWidget* content,
                    QList<MessageButton> buttons, MessageOptions options = {});

// Asks for one line of text (see TextInputDialogWidget), closed by a tap outside; `onText` gets it after OK.
// Opens, or not, as showMessage does.
QWidget* askText(QWidget* from, const QString& title, const QString& label, const QString& hint,
                 const QString& initialText, std::function<void(const QString&)> onText);

} // namespace quorvel
