#pragma once

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/platform/timer_source.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace quorvel {

// Keeps the online flag: true at start, then the result of the last health check. The navigation bars
// and the scan screen follow it; while it is false the scan works in degraded mode.
class NetworkConnectionManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds checkInterval{30'000};
    static constexpr std::chrono::milliseconds checkLimit{5'000};

    NetworkConnectionManager(std::shared_ptr<AccessControlApiClientInterface> client,
                             std::shared_ptr<TimerSource> timers);
    ~NetworkConnectionManager() override;

    // Starts the checks once for the process: one at once, then one every 30 s. Later calls do nothing.
    void startMonitoring();

    // One check: the health request, given up as false after 5 s. Checks never overlap: a call while one
    // is under way returns at once. The flag's listeners are called only when it changes.
    QCoro::Task<> checkConnection();

    bool isConnected() const { return _connected; }
    bool isDegradedMode() const { return !_connected; }

signals:
    void isConnectedChanged(bool connected);

private:
    QCoro::Task<bool> testWithinLimit();
    // A check started by the timer or by startMonitoring: its failure is logged, never thrown.
    QCoro::Task<> checkInBackground();

    std::shared_ptr<AccessControlApiClientInterface> _client;
    std::shared_ptr<TimerSource> _timers;
    std::unique_ptr<Timer> _periodic;
    bool _connected = true;
    bool _checking = false;
    bool _monitoring = false;
};

} // namespace quorvel
