#include "ui/setup/access_config_choice_screen.h"

#include "ui/setup/access_config_list_widget.h"

namespace quorvel {

AccessConfigChoiceScreen::AccessConfigChoiceScreen(QWidget* parent)
    : GlobalScreen(new AccessConfigListWidget, true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("accessConfigChoiceScreen"));
}

AccessConfigListWidget* AccessConfigChoiceScreen::list() const {
    return qobject_cast<AccessConfigListWidget*>(content());
}

} // namespace quorvel
