/*
 * Makes a new MenuWidget the content of the GlobalScreen frame; menu() casts that same content
 * back to its type.
 */
#include "ui/shell/menu_screen.h"

#include <utility>

namespace quorvel {

MenuScreen::MenuScreen(MenuWidget::Services services, QWidget* parent)
    : GlobalScreen(new MenuWidget(std::move(services)), false, true, NavItem::home, parent) {
    setObjectName(QStringLiteral("menuScreen"));
}

MenuWidget* MenuScreen::menu() const {
    return qobject_cast<MenuWidget*>(content());
}

} // namespace quorvel
