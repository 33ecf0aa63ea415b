/*
 * Creates the settings page from the given services, hands it to the screen frame as its content,
 * and gives it back typed through page().
 */
#include "ui/settings/advanced_settings_screen.h"

namespace quorvel {

AdvancedSettingsScreen::AdvancedSettingsScreen(AdvancedSettingsWidget::Services services, QWidget* parent)
    : GlobalScreen(new AdvancedSettingsWidget(std::move(services)), true, true, NavItem::none, parent) {
    setObjectName(QStringLiteral("advancedSettingsScreen"));
}

// The cast gives null if the content is not an AdvancedSettingsWidget.
AdvancedSettingsWidget* AdvancedSettingsScreen::page() const {
    return qobject_cast<AdvancedSettingsWidget*>(content());
}

} // namespace quorvel
