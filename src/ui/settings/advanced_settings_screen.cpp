#include "ui/settings/advanced_settings_screen.h"

#include "ui/settings/advanced_settings_widget.h"

namespace quorvel {

AdvancedSettingsScreen::AdvancedSettingsScreen(QWidget* parent)
    : GlobalScreen(new AdvancedSettingsWidget, true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("advancedSettingsScreen"));
}

AdvancedSettingsWidget* AdvancedSettingsScreen::page() const {
    return qobject_cast<AdvancedSettingsWidget*>(content());
}

} // namespace quorvel
