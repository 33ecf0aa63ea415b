/*
 * Puts a newly created settings widget into the common screen frame and finds it again by casting
 * the frame's content.
 */
#include "ui/settings/settings_screen.h"

namespace quorvel {

SettingsScreen::SettingsScreen(SettingsWidget::Services services, QWidget* parent)
    : GlobalScreen(new SettingsWidget(std::move(services)), true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("settingsScreen"));
}

SettingsWidget* SettingsScreen::page() const {
    return qobject_cast<SettingsWidget*>(content());
}

} // namespace quorvel
