/*
 * Asks for one line of text, leaving the confirming, closing and pausing to the base class. A free
 * function builds the content first, because the base constructor needs it; the constructor then
 * looks up the hint line in it by object name. Each change of the field's text goes through
 * _onChangeText, which shows or blanks the hint. The initial text goes in when the field gets the
 * focus, and the confirmed text reaches the caller's function without a check.
 */
#include "ui/common/text_input_dialog_widget.h"

#include "ui/common/plain_label.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kTextInputBoxHeight = 85;

// The box with the field and its label, then the hint line under it.
QWidget* buildTextInputContent(const QString& label) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("textInputContent"));

    auto* box = new QWidget(content);
    box->setObjectName(QStringLiteral("textInputBox"));
    box->setFixedHeight(kTextInputBoxHeight);
    auto* labelLine = new PlainLabel(label, box);
    labelLine->setObjectName(QStringLiteral("textInputLabel"));
    labelLine->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(CustomTheme::hintGrey.name()));
    auto* field = new QLineEdit(box);
    field->setObjectName(QStringLiteral("textInputField"));
    field->setInputMethodHints(Qt::ImhNone);
    field->setMinimumHeight(48);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(4);
    boxLayout->addWidget(labelLine);
    boxLayout->addWidget(field);
    // Takes the height left over in the box's fixed 85, so the label and the field stay together
    // at the top.
    boxLayout->addStretch(1);

    auto* hint = new PlainLabel(content);
    hint->setObjectName(QStringLiteral("textInputHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(CustomTheme::hintGrey.name()));

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(box);
    layout->addWidget(hint);
    return content;
}

DialogFrameWidget::Look textInputLook() {
    DialogFrameWidget::Look look;
    look.contentInset = 20;
    return look;
}

} // namespace

TextInputDialogWidget::TextInputDialogWidget(const QString& title, const QString& label, const QString& hint,
                                             const QString& initialText,
                                             std::function<void(const QString&)> onText, QWidget* parent)
    : TextEntryDialogWidget(title, buildTextInputContent(label), QStringLiteral("TextInputDialog"),
                            textInputLook(), parent),
      _hint(hint), _initialText(initialText), _onText(std::move(onText)) {
    setObjectName(QStringLiteral("textInputDialog"));
    // The name must match the one set in buildTextInputContent: findChild gives null otherwise,
    // and _onChangeText uses the pointer without a test.
    _hintLine = content()->findChild<QLabel*>(QStringLiteral("textInputHint"));
    connect(field(), &QLineEdit::textChanged, this, [this](const QString& text) { _onChangeText(text); });
    // textChanged reports changes alone, so the hint for the field's first state is set by hand.
    _onChangeText(field()->text());
}

QString TextInputDialogWidget::shownHint() const {
    return _hintLine->text();
}

void TextInputDialogWidget::_onChangeText(const QString& text) {
    // A single space counts as text and blanks the hint.
    _hintLine->setText(text.isEmpty() ? _hint : QString());
}

void TextInputDialogWidget::fieldFocused() {
    // Replaces what the field holds. A non-empty initial text then hides the hint through
    // textChanged; an empty one leaves it showing.
    field()->setText(_initialText);
}

QCoro::Task<bool> TextInputDialogWidget::accepts(QString) {
    co_return true;
}

void TextInputDialogWidget::onAccepted(const QString& text) {
    // A copy, so the function outlives the call even if it destroys this dialog and the member
    // with it.
    const auto onText = _onText;
    if (onText)
        onText(text);
}

} // namespace quorvel
