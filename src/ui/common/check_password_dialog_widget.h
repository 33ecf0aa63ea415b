#pragma once

#include "ui/common/lock_dialog_widget.h"
#include "ui/common/password_level.h"

#include <functional>

namespace quorvel {

// Asks for the password of a level and calls `onSuccess` only when it matches the configured hash of that
// level (the other level's hash is never tried), after the dialog has closed and the short pause. A mismatch
// closes the dialog and says "Incorrect password" in a snack bar. Open it with openPasswordDialog.
class CheckPasswordDialogWidget : public LockDialogWidget {
    Q_OBJECT
public:
    CheckPasswordDialogWidget(std::function<void()> onSuccess, PasswordLevel level,
                              QWidget* parent = nullptr);

    PasswordLevel level() const { return _level; }

private:
    PasswordLevel _level;
};

// Opens the password check of `level` over the window of `from` (a tap outside closes it); `onValid` runs
// once the password matched. `onClosed` runs once it closed, however it closed. Returns the dialog, or null
// when `from` is in no window with a navigator.
QWidget* openPasswordDialog(QWidget* from, PasswordLevel level, std::function<void()> onValid,
                            std::function<void()> onClosed = {});

} // namespace quorvel
