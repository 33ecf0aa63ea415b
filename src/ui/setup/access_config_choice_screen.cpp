/*
 * Wraps a newly built zone list in the common screen frame and gives that list back by casting the
 * frame's content.
 */
#include "ui/setup/access_config_choice_screen.h"

namespace quorvel {

AccessConfigChoiceScreen::AccessConfigChoiceScreen(AccessConfigListWidget::Services services, QWidget* parent)
    : GlobalScreen(new AccessConfigListWidget(std::move(services)), true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("accessConfigChoiceScreen"));
}

AccessConfigListWidget* AccessConfigChoiceScreen::list() const {
    return qobject_cast<AccessConfigListWidget*>(content());
}

} // namespace quorvel
