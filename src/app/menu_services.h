#pragma once

#include "ui/shell/logout_flow.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/menu_infos_widget.h"
#include "ui/shell/menu_widget.h"

namespace quorvel {

// The services of the menu and the information page, resolved from the start-up's registrations each time a
// screen is built.
MenuWidget::Services menuServices();
MenuInfosWidget::Services infosServices();

// What the menu's parts take on their own: the chosen events card, and the log-out.
MenuEventsWidget::Services chosenEventsServices();
LogoutFlow::Services logoutServices();

} // namespace quorvel
