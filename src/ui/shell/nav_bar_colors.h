#pragma once

#include "ui/shell/nav_bar_action_button_widget.h"
#include "ui/theme/custom_theme.h"

#include <QColor>

#include <optional>

namespace quorvel::nav_bar_colors {

// The colours of the navigation bars' items and background, by whether the item is the screen's own and
// whether the server can be reached.
inline QColor itemBackground(bool current, bool online) {
    if (!current)
        return QColor(Qt::transparent);
    return online ? CustomTheme::teal : CustomTheme::red;
}

inline QColor itemIcon(bool current, bool online) {
    if (current)
        return online ? CustomTheme::white : CustomTheme::amber;
    return online ? CustomTheme::textDark : CustomTheme::red;
}

// Offline every item is outlined in red; online the item derives its border from its other colours.
inline std::optional<QColor> itemBorder(bool online) {
    return online ? std::nullopt : std::optional<QColor>(CustomTheme::red);
}

inline QColor barBackground(bool online) {
    return online ? CustomTheme::white : CustomTheme::orange;
}

// Gives an item the colours of its place and of the online state.
inline void applyTo(NavBarActionButtonWidget& item, bool current, bool online) {
    item.setColors(itemBackground(current, online), itemIcon(current, online), itemBorder(online));
}

} // namespace quorvel::nav_bar_colors
