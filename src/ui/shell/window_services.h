#pragma once

#include <memory>

namespace quorvel {

class Clock;
class PasswordHashVerifier;
class ScanReaderManager;
class TimerSource;
struct DeploymentConfig;

// What the widgets of a window share whatever the screen: its time, its timers, the scanner and the locked
// actions' password check. The start-up hands them to the window's navigator; a widget inside the window
// reads them there (Navigator::servicesOf), once it stands in the window.
struct WindowServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<ScanReaderManager> scanReader;
    std::shared_ptr<DeploymentConfig> deployment;
    std::shared_ptr<PasswordHashVerifier> passwordVerifier;
};

} // namespace quorvel
