#pragma once

#include "ui/common/styled_action_button.h"

namespace quorvel {

// The secondary action (cancel, close, keep): white with a light grey outline.
class SecondaryActionButtonWidget : public StyledActionButton {
    Q_OBJECT
public:
    SecondaryActionButtonWidget(const QString& label, std::function<void()> action, bool enabled = true,
                                bool takesFocus = true, QWidget* parent = nullptr)
        : StyledActionButton(label, std::move(action), enabled, takesFocus,
                             CustomTheme::outlinedButtonSecondary(), parent) {
        setObjectName(QStringLiteral("secondaryActionButton"));
    }
};

} // namespace quorvel
