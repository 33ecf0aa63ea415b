#pragma once

#include "ui/common/text_entry_dialog_widget.h"

#include <functional>
#include <string>

class QToolButton;

namespace quorvel {

struct DeploymentConfig;

// An access lock: asks for a hidden text (with an eye button to show it) and calls `onSuccess` only when
// the text matches the bcrypt hash the configuration holds for this lock, read at each check. A mismatch,
// or a missing or malformed hash, closes the dialog and says so in a snack bar for 4 seconds.
class LockDialogWidget : public TextEntryDialogWidget {
    Q_OBJECT
public:
    // What one lock asks: the field's label and object name, the keypad on touch devices, which hash of the
    // configuration to verify against, the refusal's text and the start of the log lines.
    struct Lock {
        QString fieldLabel;
        QString fieldName; // object name of the field
        Qt::InputMethodHints keypad;
        std::function<std::string(const DeploymentConfig&)> hashOf;
        QString refusal; // the snack bar's text
        QString logName;
    };

    bool isTextVisible() const { return _visible; }

protected:
    LockDialogWidget(std::function<void()> onSuccess, const Lock& lock, QWidget* parent);

    QCoro::Task<bool> accepts(QString text) override;
    void onAccepted(const QString& text) override;
    void onRefused(QWidget* window) override;

private:
    void _setTextVisible(bool visible);

    std::function<void()> _onSuccess;
    std::function<std::string(const DeploymentConfig&)> _hashOf;
    QString _refusal;
    bool _visible = false;
    QToolButton* _visibilityButton = nullptr;
};

} // namespace quorvel
