/*
 * Frames a new information widget, built from the moved services, with bottom bar and actions
 * enabled.
 */
#include "ui/shell/infos_screen.h"

#include <utility>

namespace quorvel {

InfosScreen::InfosScreen(MenuInfosWidget::Services services, QWidget* parent)
    : GlobalScreen(new MenuInfosWidget(std::move(services)), true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("infosScreen"));
}

} // namespace quorvel
