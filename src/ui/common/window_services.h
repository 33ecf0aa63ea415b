#pragma once

#include <functional>
#include <memory>

namespace quorvel {

class AccessControlApiClientInterface;
class AlertSoundPlayer;
class Clock;
class GateRepositoryInterface;
class NetworkConnectionManager;
class PasswordHashVerifier;
class ProcessExit;
class ScanReaderManager;
class SettingsManager;
class SynchronizationManager;
class TicketRepositoryInterface;
class TimerSource;
class TokenRepositoryInterface;
class UserRepositoryInterface;
class Vibration;
class ZoneRepositoryInterface;
struct DeploymentConfig;

// What the widgets of a window share whatever the screen: its time and timers, the scanner, the sound and
// the vibrator, the locked actions' password check, the way out of the program, and what the frame around
// every screen shows (the settings, the connection, the signed-in agent). The start-up hands them to the
// window's navigator; a widget reads them there (DialogHost::servicesOf) once it stands in the window. What a
// screen's own content uses comes with the screen instead.
struct WindowServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<ScanReaderManager> scanReader;
    std::shared_ptr<DeploymentConfig> deployment;
    std::shared_ptr<PasswordHashVerifier> passwordVerifier;
    std::shared_ptr<AlertSoundPlayer> alertSound;
    std::shared_ptr<Vibration> vibration;
    std::shared_ptr<ProcessExit> processExit;
    std::shared_ptr<SettingsManager> settings;
    std::shared_ptr<NetworkConnectionManager> network;
    // The agent signed in on this device (the user kept in the key-value store).
    std::shared_ptr<UserRepositoryInterface> signedInUser;
    // What the side bar's log-out uploads through and forgets besides: an upload of its own for each bar
    // (each uploads when it is set up), the session's token, the chosen gate, and the server client (none
    // where the program has none).
    std::function<std::shared_ptr<SynchronizationManager>()> newSynchronization;
    std::shared_ptr<TokenRepositoryInterface> sessionToken;
    std::shared_ptr<GateRepositoryInterface> chosenGate;
    std::shared_ptr<AccessControlApiClientInterface> server;
    // What the bars' gauge counts besides the chosen gate: the chosen zone and the local tickets.
    std::shared_ptr<ZoneRepositoryInterface> chosenZone;
    std::shared_ptr<TicketRepositoryInterface> localTickets;
};

} // namespace quorvel
