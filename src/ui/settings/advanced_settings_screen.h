#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class AdvancedSettingsWidget;

// Route "/advanced_settings": the advanced settings in the screen frame, with the bottom bar and the
// actions, no item of the bars marked.
class AdvancedSettingsScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit AdvancedSettingsScreen(QWidget* parent = nullptr);

    AdvancedSettingsWidget* page() const;
};

} // namespace quorvel
