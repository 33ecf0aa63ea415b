#include "ui/shell/menu_screen.h"

#include "ui/shell/menu_widget.h"

namespace quorvel {

MenuScreen::MenuScreen(QWidget* parent) : GlobalScreen(new MenuWidget, false, true, NavItem::home, parent) {
    setObjectName(QStringLiteral("menuScreen"));
}

MenuWidget* MenuScreen::menu() const {
    return qobject_cast<MenuWidget*>(content());
}

} // namespace quorvel
