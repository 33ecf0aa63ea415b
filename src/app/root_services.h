#pragma once

#include "ui/common/window_services.h"
#include "ui/shell/my_app.h"

namespace quorvel {

// What the program's window shares, resolved from the service locator; what the platform provides itself
// fills what was not registered.
WindowServices lookUpWindowServices();
// What the root screen's start-up uses besides, resolved from the service locator.
MyApp::Services lookUpRootServices();

} // namespace quorvel
