#include "ui/common/message_dialog.h"

#include "ui/common/action_button_widget.h"
#include "ui/common/dialog_text_label.h"
#include "ui/common/info_dialog_widget.h"
#include "ui/common/warning_dialog_widget.h"
#include "ui/shell/navigator.h"

#include <QPointer>

namespace quorvel {

namespace {

StyledActionButton* buttonOf(const MessageButton& button) {
    StyledActionButton* made = nullptr;
    switch (button.style) {
    case MessageButtonStyle::main:
        made = new MainActionButtonWidget(button.label, {});
        break;
    case MessageButtonStyle::secondary:
        made = new SecondaryActionButtonWidget(button.label, {});
        break;
    case MessageButtonStyle::warning:
        made = new WarningActionButtonWidget(button.label, {});
        break;
    }
    if (!button.objectName.isEmpty())
        made->setObjectName(button.objectName);
    // The button closes the dialog it sits in; a second press, once it is closed, answers nothing.
    QObject::connect(made, &QPushButton::clicked, made, [made, action = button.action] {
        Navigator* navigator = Navigator::of(made);
        if (!navigator || !navigator->closeDialog(made))
            return;
        if (action)
            action();
    });
    return made;
}

} // namespace

QWidget* showMessage(QWidget* from, const QString& title, const QString& text, QList<MessageButton> buttons,
                     MessageOptions options) {
    if (!Navigator::of(from))
        return nullptr;
    QWidget* label = dialogTextLabel(text, options.textObjectName);
    return showMessage(from, title, label, std::move(buttons), std::move(options));
}

QWidget* showMessage(QWidget* from, const QString& title, QWidget* content, QList<MessageButton> buttons,
                     MessageOptions options) {
    Navigator* navigator = Navigator::of(from);
    if (!navigator) {
        delete content;
        return nullptr;
    }
    QList<QWidget*> actions;
    StyledActionButton* wayOut = nullptr;
    for (const MessageButton& button : buttons) {
        actions.append(buttonOf(button));
        // A secondary button that only closes the message is its way out: Escape presses it.
        if (button.style == MessageButtonStyle::secondary && !button.action && !wayOut)
            wayOut = static_cast<StyledActionButton*>(actions.back());
    }
    DialogFrameWidget* dialog =
        options.warning ? static_cast<DialogFrameWidget*>(new WarningDialogWidget(actions, title, content))
                        : new InfoDialogWidget(actions, title, content);
    dialog->setWayOut(wayOut);
    if (!options.objectName.isEmpty())
        dialog->setObjectName(options.objectName);
    QPointer<QWidget> opened(dialog);
    if (options.open)
        options.open(dialog, options.closeOnOutsideTap, std::move(options.onClosed));
    else
        navigator->openDialog(dialog, options.closeOnOutsideTap, std::move(options.onClosed));
    return opened;
}

} // namespace quorvel
