#pragma once

#include "ui/setup/access_config_list_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// Route "/access_config_choice": the zone list in the frame, with the bottom bar and the bar actions.
class AccessConfigChoiceScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit AccessConfigChoiceScreen(AccessConfigListWidget::Services services, QWidget* parent = nullptr);

    AccessConfigListWidget* list() const;
};

} // namespace quorvel
