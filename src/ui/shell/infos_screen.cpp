#include "ui/shell/infos_screen.h"

#include "ui/shell/menu_infos_widget.h"

namespace quorvel {

InfosScreen::InfosScreen(QWidget* parent)
    : GlobalScreen(new MenuInfosWidget, true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("infosScreen"));
}

} // namespace quorvel
