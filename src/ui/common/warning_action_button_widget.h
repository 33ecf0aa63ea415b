#pragma once

#include "ui/common/styled_action_button.h"

namespace quorvel {

// The warning action (delete): red.
class WarningActionButtonWidget : public StyledActionButton {
    Q_OBJECT
public:
    WarningActionButtonWidget(const QString& label, std::function<void()> action, bool enabled = true,
                              bool takesFocus = true, QWidget* parent = nullptr)
        : StyledActionButton(label, std::move(action), enabled, takesFocus,
                             CustomTheme::outlinedButtonAlert(), parent) {
        setObjectName(QStringLiteral("warningActionButton"));
    }
};

} // namespace quorvel
