#include "ui/common/text_input_dialog_widget.h"

#include "ui/common/ui_pause.h"
#include "ui/shell/navigator.h"

#include <QLineEdit>
#include <QPointer>

namespace quorvel {

namespace {
QLineEdit* textInputField(const QString& label, const QString& hint, const QString& initialText) {
    auto* field = new QLineEdit(initialText);
    field->setObjectName(QStringLiteral("textInputField"));
    field->setPlaceholderText(label);
    field->setToolTip(hint);
    return field;
}
} // namespace

// A first version: field, Cancel and OK. The reader, the hint line and the pause come with the full dialog.
TextInputDialogWidget::TextInputDialogWidget(const QString& title, const QString& label, const QString& hint,
                                             const QString& initialText,
                                             std::function<void(const QString&)> onText, QWidget* parent)
    : DialogFrameWidget({}, title, textInputField(label, hint, initialText), Tone::info, parent) {
    setObjectName(QStringLiteral("textInputDialog"));
    auto* field = findChild<QLineEdit*>(QStringLiteral("textInputField"));
    QPointer<TextInputDialogWidget> self(this);
    auto confirm = [self, field, onText] {
        if (!self)
            return;
        const QString text = field->text();
        if (Navigator* navigator = Navigator::of(self))
            navigator->closeDialog(self);
        pauseWithoutEvents();
        if (onText)
            onText(text);
    };
    connect(field, &QLineEdit::returnPressed, this, confirm);
}

} // namespace quorvel
