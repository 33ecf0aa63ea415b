#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class AccessConfigListWidget;

// Route "/access_config_choice": the zone list in the frame, with the bottom bar and the bar actions.
class AccessConfigChoiceScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit AccessConfigChoiceScreen(QWidget* parent = nullptr);

    AccessConfigListWidget* list() const;
};

} // namespace quorvel
