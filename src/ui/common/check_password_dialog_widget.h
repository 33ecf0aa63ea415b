#pragma once

#include "ui/common/dialog_frame_widget.h"
#include "ui/common/password_level.h"

#include <qcoro/qcorotask.h>

#include <functional>

class QLineEdit;
class QToolButton;

namespace quorvel {

// Asks for the password of a level and calls `onSuccess` only when it matches the configured hash, after the
// dialog has closed and the short pause. A mismatch closes the dialog and says so in a snack bar. A text read
// by the built-in reader replaces the field and confirms at once. Open it with Navigator::openDialog.
class CheckPasswordDialogWidget : public DialogFrameWidget {
    Q_OBJECT
public:
    CheckPasswordDialogWidget(std::function<void()> onSuccess, PasswordLevel level,
                              QWidget* parent = nullptr);

    PasswordLevel level() const { return _level; }
    bool isTextVisible() const { return _visible; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<> _onTapOk();
    void _onBarcodeRead(const QString& text);
    void _initBarcodeReader();
    void _showIncorrectPasswordSnackBar(QWidget* window);
    void _closeSelf();
    void _setTextVisible(bool visible);
    QCoro::Task<bool> _matches(std::string text) const;

    std::function<void()> _onSuccess;
    PasswordLevel _level;
    bool _visible = false;
    bool _checking = false;
    bool _focusGiven = false;
    bool _subscribed = false;
    QLineEdit* _field = nullptr;
    QToolButton* _visibilityButton = nullptr;
    QList<QMetaObject::Connection> _readerConnections;
};

} // namespace quorvel
