#pragma once

#include "ui/common/styled_action_button.h"

namespace quorvel {

// The warning action (delete): red. It deletes or resets, so it does not ask for the focus as it is shown: a
// dialog never opens with one Enter away from a wipe.
class WarningActionButtonWidget : public StyledActionButton {
    Q_OBJECT
public:
    WarningActionButtonWidget(const QString& label, std::function<void()> action, bool enabled = true,
                              bool takesFocus = false, QWidget* parent = nullptr)
        : StyledActionButton(label, std::move(action), enabled, takesFocus,
                             CustomTheme::outlinedButtonAlert(), parent) {
        setObjectName(QStringLiteral("warningActionButton"));
    }
};

} // namespace quorvel
