/*
 * Tests three service slots one by one and fills those still empty, so an implementation the
 * caller put in before the call is kept.
 */
#include "ui/shell/platform_defaults.h"

#include "ui/common/window_services.h"
#include "ui/settings/process_exit.h"
#include "ui/shell/desktop_vibration.h"
#include "ui/shell/qt_alert_sound_player.h"

namespace quorvel {

void addPlatformDefaults(WindowServices& services) {
    if (!services.alertSound)
        services.alertSound = std::make_shared<QtAlertSoundPlayer>();
    if (!services.vibration)
        services.vibration = std::make_shared<DesktopVibration>();
    if (!services.processExit)
        services.processExit = ProcessExit::eventLoopExit();
}

} // namespace quorvel
