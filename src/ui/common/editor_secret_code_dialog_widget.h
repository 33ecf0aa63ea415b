#pragma once

#include "ui/common/lock_dialog_widget.h"

#include <functional>

namespace quorvel {

// Asks for the secret code and calls `onSuccess` only when it matches the configured hash, after the dialog
// has closed and the short pause. A mismatch closes the dialog and says "Incorrect code" in a snack bar.
// Callers open it so that a tap outside does not close it.
class EditorSecretCodeDialogWidget : public LockDialogWidget {
    Q_OBJECT
public:
    explicit EditorSecretCodeDialogWidget(std::function<void()> onSuccess, QWidget* parent = nullptr);
};

} // namespace quorvel
