#pragma once

#include "ui/settings/settings_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// Route "/settings": the settings page in the screen frame, with the bottom bar and the actions, no item
// of the bars marked.
class SettingsScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit SettingsScreen(SettingsWidget::Services services, QWidget* parent = nullptr);

    SettingsWidget* page() const;
};

} // namespace quorvel
