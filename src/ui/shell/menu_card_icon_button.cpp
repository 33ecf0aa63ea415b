/*
 * Builds a fixed-size icon button whose click runs the action handed to it, and lets its owner
 * swap the icon later through setIconAsset().
 */
#include "ui/shell/menu_card_icon_button.h"

#include "ui/common/svg_icon.h"
#include "ui/theme/custom_theme.h"

namespace quorvel {

namespace {
constexpr int kMenuCardButtonSide = 40;
constexpr int kMenuCardButtonIcon = 24;
} // namespace

MenuCardIconButton::MenuCardIconButton(const QString& iconAsset, std::function<void()> action,
                                       QWidget* parent)
    : QToolButton(parent) {
    setFixedSize(kMenuCardButtonSide, kMenuCardButtonSide);
    setCursor(Qt::PointingHandCursor);
    // The button takes no keyboard focus, so tabbing passes it by; the agent and events cards
    // offer the same action through keyboard_activation.
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(kMenuCardButtonIcon, kMenuCardButtonIcon));
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; }"
                                 "QToolButton:pressed { background: %2; }")
                      .arg(CustomTheme::teal.name(), CustomTheme::teal.darker(120).name()));
    setIconAsset(iconAsset);
    // An empty std::function throws when called, so without an action the click is left
    // unconnected.
    if (action) {
        connect(this, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
    }
}

void MenuCardIconButton::setIconAsset(const QString& iconAsset) {
    _iconAsset = iconAsset;
    setIcon(QIcon(svg_icon::pixmap(iconAsset, kMenuCardButtonIcon, CustomTheme::white, devicePixelRatioF())));
}

} // namespace quorvel
