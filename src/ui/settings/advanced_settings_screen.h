#pragma once

#include "ui/settings/advanced_settings_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// Route "/advanced_settings": the advanced settings in the screen frame, with the bottom bar and the
// actions, no item of the bars marked.
class AdvancedSettingsScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit AdvancedSettingsScreen(AdvancedSettingsWidget::Services services, QWidget* parent = nullptr);

    AdvancedSettingsWidget* page() const;
};

} // namespace quorvel
