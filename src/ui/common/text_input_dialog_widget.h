#pragma once

#include "ui/common/text_entry_dialog_widget.h"

#include <functional>

class QLabel;

namespace quorvel {

// Asks for one line of text and hands it, unchanged (possibly empty), to its caller after OK, once the dialog
// has closed and paused. Under the field a hint shows while the field is empty. A text read by the built-in
// reader replaces the field and confirms at once. Open it with Navigator::openDialog.
class TextInputDialogWidget : public TextEntryDialogWidget {
    Q_OBJECT
public:
    TextInputDialogWidget(const QString& title, const QString& label, const QString& hint,
                          const QString& initialText, std::function<void(const QString&)> onText,
                          QWidget* parent = nullptr);

    // The hint line's text: the hint while the field is empty, else nothing.
    QString shownHint() const;

protected:
    QCoro::Task<bool> accepts(QString text) override;
    void onAccepted(const QString& text) override;
    void fieldFocused() override;

private:
    void _onChangeText(const QString& text);

    QString _hint;
    QString _initialText;
    std::function<void(const QString&)> _onText;
    QLabel* _hintLine = nullptr;
};

} // namespace quorvel
