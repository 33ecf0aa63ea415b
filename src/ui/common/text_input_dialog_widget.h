#pragma once

#include "ui/common/dialog_frame_widget.h"

#include <functional>

namespace quorvel {

// Asks for one line of text and hands it, unchanged, to its caller after OK (after the dialog closed and the
// short pause). A text read by the built-in reader replaces the field and confirms at once.
class TextInputDialogWidget : public DialogFrameWidget {
    Q_OBJECT
public:
    TextInputDialogWidget(const QString& title, const QString& label, const QString& hint,
                          const QString& initialText, std::function<void(const QString&)> onText,
                          QWidget* parent = nullptr);
};

} // namespace quorvel
