#pragma once

#include "ui/common/styled_action_button.h"

namespace quorvel {

// The main action: teal while enabled; pale teal with regular-weight text, the same size, while not, and then
// a press does nothing.
class MainActionButtonWidget : public StyledActionButton {
    Q_OBJECT
public:
    MainActionButtonWidget(const QString& label, std::function<void()> action, bool enabled = true,
                           bool takesFocus = true, QWidget* parent = nullptr)
        : StyledActionButton(label, std::move(action), enabled, takesFocus,
                             enabled ? CustomTheme::outlinedButton() : CustomTheme::outlinedButtonInactive(),
                             parent) {
        setObjectName(QStringLiteral("mainActionButton"));
    }
};

} // namespace quorvel
