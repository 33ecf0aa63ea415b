#pragma once

#include "ui/setup/access_config_list_widget.h"
#include "ui/setup/event_list_widget.h"
#include "ui/setup/gate_list_widget.h"

namespace quorvel {

// What the choice screens use, resolved from the start-up's registrations each time a screen is built (the
// downloaders are made anew for each).
AccessConfigListWidget::Services zoneChoiceServices();
EventListWidget::Services eventChoiceServices();
GateListWidget::Services gateChoiceServices();

} // namespace quorvel
