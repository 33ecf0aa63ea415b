#pragma once

#include "ui/common/styled_action_button.h"

namespace quorvel {

// The main action with an icon: the icon in the first tenth of the width, the label centred in the rest;
// teal while enabled, pale teal while not. It fills the width its caller gives it.
class MainActionButtonWithIconWidget : public StyledActionButton {
    Q_OBJECT
public:
    MainActionButtonWithIconWidget(const QString& label, const QString& iconAsset,
                                   std::function<void()> action, bool enabled = true, bool takesFocus = true,
                                   QWidget* parent = nullptr);
};

} // namespace quorvel
