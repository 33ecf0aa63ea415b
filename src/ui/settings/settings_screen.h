#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class SettingsWidget;

// Route "/settings": the settings page in the screen frame, with the bottom bar and the actions, no item
// of the bars marked.
class SettingsScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    SettingsWidget* page() const;
};

} // namespace quorvel
