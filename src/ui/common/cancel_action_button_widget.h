#pragma once

#include "ui/common/styled_action_button.h"

namespace quorvel {

// The cancel action of a screen (the download's cancel): dark grey. It never takes the focus when shown,
// so that Enter keeps going to the screen's main action.
class CancelActionButtonWidget : public StyledActionButton {
    Q_OBJECT
public:
    CancelActionButtonWidget(const QString& label, std::function<void()> action, bool enabled = true,
                             QWidget* parent = nullptr)
        : StyledActionButton(label, std::move(action), enabled, false, CustomTheme::outlinedButtonCancel(),
                             parent) {
        setObjectName(QStringLiteral("cancelActionButton"));
    }
};

} // namespace quorvel
