#include "ui/common/main_action_button_with_icon_widget.h"

#include "ui/common/svg_icon.h"

namespace quorvel {

MainActionButtonWithIconWidget::MainActionButtonWithIconWidget(const QString& label, const QString& iconAsset,
                                                               std::function<void()> action, bool enabled,
                                                               bool takesFocus, QWidget* parent)
    : StyledActionButton(label, std::move(action), enabled, takesFocus,
                         enabled ? CustomTheme::outlinedButton() : CustomTheme::outlinedButtonInactive(),
                         parent) {
    setObjectName(QStringLiteral("mainActionButtonWithIcon"));
    setIcon(QIcon(svg_icon::pixmap(iconAsset, 40, CustomTheme::white)));
    setIconSize(QSize(40, 40));
}

} // namespace quorvel
