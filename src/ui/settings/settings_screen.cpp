#include "ui/settings/settings_screen.h"

#include "ui/settings/settings_widget.h"

namespace quorvel {

SettingsScreen::SettingsScreen(QWidget* parent)
    : GlobalScreen(new SettingsWidget, true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("settingsScreen"));
}

SettingsWidget* SettingsScreen::page() const {
    return qobject_cast<SettingsWidget*>(content());
}

} // namespace quorvel
