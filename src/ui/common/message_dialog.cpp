/*
 * Turns button descriptions into wired widgets, puts them in a dialog frame and hands that to the
 * window's DialogHost. The message and choice openers look for the host before building anything,
 * so on failure only the caller's own widgets need deleting. buttonsOf then makes the buttons and
 * picks the one Escape presses, and open applies the options and chooses who opens the dialog. The
 * buttons of one message share a flag that lets a single closing answer through.
 */
#include "ui/common/message_dialog.h"

#include "ui/common/action_button_widget.h"
#include "ui/common/choice_dialog_widget.h"
#include "ui/common/dialog_host.h"
#include "ui/common/dialog_text_label.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/common/text_input_dialog_widget.h"
#include "ui/common/warning_dialog_widget.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

namespace quorvel {

namespace {

// The widgets get an empty action on purpose: buttonOf connects the click itself, so these buttons
// and those styled by the caller follow the same closing rules.
QPushButton* styledButtonOf(const MessageButton& button) {
    switch (button.style) {
    case MessageButtonStyle::main:
        return new MainActionButtonWidget(button.label, {});
    case MessageButtonStyle::secondary:
        return new SecondaryActionButtonWidget(button.label, {});
    case MessageButtonStyle::warning:
        return new WarningActionButtonWidget(button.label, {});
    }
    return nullptr;
}

// `answered` is shared by the buttons of one message.
QPushButton* buttonOf(const MessageButton& button, std::shared_ptr<bool> answered) {
    QPushButton* made = button.styled ? button.styled : styledButtonOf(button);
    if (!button.objectName.isEmpty())
        made->setObjectName(button.objectName);
    // The button is also the context object, so the connection ends with it. The action and
    // closing mode are copied into the lambda because the MessageButton does not outlive the call
    // that opens the message.
    QObject::connect(made, &QPushButton::clicked, made,
                     [made, answered, action = button.action, closing = button.closing] {
                         DialogHost* host = DialogHost::of(made);
                         if (!host)
                             return;
                         // This branch comes before the check of the shared flag and leaves the
                         // flag alone, so such a button can be pressed repeatedly and does not use
                         // up the message's one answer.
                         if (closing == MessageButtonClosing::never) {
                             // The message stays, so each press acts.
                             if (action)
                                 action();
                             return;
                         }
                         // A second press, once the message answered, answers nothing.
                         if (*answered)
                             return;
                         // When the host refuses to close, the flag is still false and the action
                         // has not run, so a later press can try again. The flag is set before the
                         // action, so a press that arrives while the action runs is ignored.
                         if (closing == MessageButtonClosing::beforeAction && !host->closeDialog(made))
                             return;
                         *answered = true;
                         // The action may delete the dialog and this button with it. The guarded
                         // pointer detects that, and the host is looked up again instead of
                         // reusing the one found before the action.
                         QPointer<QPushButton> alive(made);
                         if (action)
                             action();
                         if (closing == MessageButtonClosing::afterAction && alive)
                             if (DialogHost* open = DialogHost::of(alive))
                                 open->closeDialog(alive);
                     });
    return made;
}

// Builds the buttons in the given order and writes the way out to `wayOut`, which becomes null
// when no button qualifies.
QList<QWidget*> buttonsOf(const QList<MessageButton>& buttons, QAbstractButton** wayOut) {
    QList<QWidget*> made;
    auto answered = std::make_shared<bool>(false);
    QAbstractButton* named = nullptr;
    QAbstractButton* secondaryCloser = nullptr;
    QAbstractButton* closer = nullptr;
    for (const MessageButton& button : buttons) {
        QPushButton* one = buttonOf(button, answered);
        made.append(one);
        if (button.wayOut && !named)
            named = one;
        // A button that only closes the message changes nothing either; a secondary one first (a Cancel
        // beside an OK that only closes too).
        if (!button.styled && !button.action) {
            // For OK (main) then Cancel (secondary), both without an action, OK becomes `closer`
            // and Cancel `secondaryCloser`, so Cancel wins although it comes later. A button
            // marked wayOut beats both.
            if (button.style == MessageButtonStyle::secondary && !secondaryCloser)
                secondaryCloser = one;
            if (!closer)
                closer = one;
        }
    }
    // Escape presses it.
    *wayOut = named ? named : secondaryCloser ? secondaryCloser : closer;
    return made;
}

// Nothing opens: what the caller handed over goes.
QWidget* nothingOpens(QWidget* content, const QList<MessageButton>& buttons) {
    // Must run before buttonsOf: at that point the styled buttons are the only ones that exist.
    // Deleting null is harmless, so neither the content nor a missing styled button needs a check.
    delete content;
    for (const MessageButton& button : buttons)
        delete button.styled;
    return nullptr;
}

// Applies the options before the dialog opens. The way out is set first because startFocusOnWayOut
// refers to it.
QWidget* open(DialogHost* host, const QWidget* from, DialogFrameWidget* dialog, const QString& title,
              QAbstractButton* wayOut, MessageOptions options) {
    if (!options.objectName.isEmpty())
        dialog->setObjectName(options.objectName);
    dialog->setWayOut(wayOut);
    if (options.focusStartsOnWayOut)
        dialog->startFocusOnWayOut();
    if (options.mustStay)
        dialog->setMustStay();
    // An opener may delete a dialog it does not show; the guarded pointer then turns null, and so
    // does the result.
    QPointer<QWidget> opened(dialog);
    // A lasting dialog is no screen's: the program cannot go on past it. A screen's own opener opens it
    // for that screen, as openDialogFor does here.
    if (options.lasting)
        host->openLastingDialog(dialog, std::move(options.onClosed));
    else if (options.open)
        options.open(dialog, options.closeOnOutsideTap, std::move(options.onClosed));
    else
        host->openDialogFor(from, dialog, options.closeOnOutsideTap, std::move(options.onClosed), title);
    return opened;
}

} // namespace

QWidget* showMessage(QWidget* from, const QString& title, const QString& text, QList<MessageButton> buttons,
                     MessageOptions options) {
    // Checked here as well as in the other overload, so that no text label is built when there is
    // no host to show it.
    if (!DialogHost::of(from))
        return nothingOpens(nullptr, buttons);
    QWidget* label = dialogTextLabel(text, options.textObjectName);
    return showMessage(from, title, label, std::move(buttons), std::move(options));
}

QWidget* showMessage(QWidget* from, const QString& title, QWidget* content, QList<MessageButton> buttons,
                     MessageOptions options) {
    DialogHost* host = DialogHost::of(from);
    if (!host)
        return nothingOpens(content, buttons);
    QAbstractButton* wayOut = nullptr;
    QList<QWidget*> actions = buttonsOf(buttons, &wayOut);
    // The cast gives both branches of the conditional a common type, since the two dialog classes
    // are different pointer types.
    DialogFrameWidget* dialog =
        options.warning ? static_cast<DialogFrameWidget*>(new WarningDialogWidget(actions, title, content))
                        : new InfoDialogWidget(actions, title, content);
    return open(host, from, dialog, title, wayOut, std::move(options));
}

QWidget* showChoice(QWidget* from, const QString& title, const QString& subtitle, QWidget* content,
                    QList<MessageButton> buttons, MessageOptions options) {
    DialogHost* host = DialogHost::of(from);
    if (!host)
        return nothingOpens(content, buttons);
    QAbstractButton* wayOut = nullptr;
    QList<QWidget*> actions = buttonsOf(buttons, &wayOut);
    return open(host, from, new ChoiceDialogWidget(actions, title, subtitle, content), title, wayOut,
                std::move(options));
}

QWidget* askText(QWidget* from, const QString& title, const QString& label, const QString& hint,
                 const QString& initialText, std::function<void(const QString&)> onText) {
    DialogHost* host = DialogHost::of(from);
    // Nothing has been built yet and the caller handed over no widgets, so there is nothing to
    // delete.
    if (!host)
        return nullptr;
    auto* dialog = new TextInputDialogWidget(title, label, hint, initialText, std::move(onText));
    // The host's answer decides the result; the raw pointer is not touched after a refusal.
    return host->openDialogFor(from, dialog, true, {}, title) ? dialog : nullptr;
}

} // namespace quorvel
