#pragma once

#include "ui/settings/advanced_settings_widget.h"
#include "ui/settings/settings_widget.h"

namespace quorvel {

// What the settings pages use, resolved from the service locator.
SettingsWidget::Services settingsServices();
AdvancedSettingsWidget::Services advancedSettingsServices();

} // namespace quorvel
