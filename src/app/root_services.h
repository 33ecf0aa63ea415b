#pragma once

#include "ui/shell/my_app.h"
#include "ui/shell/window_services.h"

namespace quorvel {

// What the program's window shares, resolved from the service locator; what the platform provides itself
// fills what was not registered.
WindowServices lookUpWindowServices();
// What the root screen's start-up uses besides, resolved from the service locator.
MyApp::Services lookUpRootServices();

} // namespace quorvel
