#pragma once

#include "ui/common/lock_dialog_widget.h"
#include "ui/common/password_level.h"

#include <functional>

namespace quorvel {

// Asks for the password of a level and calls `onSuccess` only when it matches the configured hash of that
// level (the other level's hash is never tried), after the dialog has closed and the short pause. A mismatch
// closes the dialog and says "Incorrect password" in a snack bar. Open it with Navigator::openDialog.
class CheckPasswordDialogWidget : public LockDialogWidget {
    Q_OBJECT
public:
    CheckPasswordDialogWidget(std::function<void()> onSuccess, PasswordLevel level,
                              QWidget* parent = nullptr);

    PasswordLevel level() const { return _level; }

private:
    PasswordLevel _level;
};

} // namespace quorvel
