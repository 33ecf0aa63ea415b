#include "core/application/service/network_connection_manager.h"

#include "core/platform/log.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <optional>

namespace quorvel {

namespace {

// Settles once, with the health answer or with false when the limit comes first.
class CheckOutcome final : public QObject {
    Q_OBJECT
public:
    void settle(bool connected) {
        if (!result) {
            result = connected;
            emit settled();
        }
    }
    std::optional<bool> result;

signals:
    void settled();
};

} // namespace

NetworkConnectionManager::NetworkConnectionManager(std::shared_ptr<AccessControlApiClientInterface> client,
                                                   std::shared_ptr<TimerSource> timers)
    : _client(std::move(client)), _timers(std::move(timers)) {}

NetworkConnectionManager::~NetworkConnectionManager() = default;

void NetworkConnectionManager::startMonitoring() {
    if (_monitoring) {
        return;
    }
    _monitoring = true;
    auto first = checkInBackground();
    _periodic = _timers->createTimer();
    connect(_periodic.get(), &Timer::timeout, this, [this] { auto tick = checkInBackground(); });
    _periodic->start(checkInterval, false);
}

QCoro::Task<> NetworkConnectionManager::checkInBackground() {
    // Only the log line follows the await, and it needs nothing of the monitor.
    try {
        co_await checkConnection();
    } catch (const std::exception& error) {
        log::e("Connection check failed", error.what());
    }
}

QCoro::Task<> NetworkConnectionManager::checkConnection() {
    if (_checking) {
        co_return;
    }
    _checking = true;
    // The monitor may be gone when a late health answer resumes the check (the end of a test, the end of
    // the process): then nothing of it is touched.
    QPointer<NetworkConnectionManager> self(this);
    try {
        const bool connected = co_await testWithinLimit();
        if (!self)
            co_return;
        if (connected != _connected) {
            _connected = connected;
            emit isConnectedChanged(connected);
        }
    } catch (...) {
        if (!self)
            co_return;
        _checking = false;
        throw;
    }
    _checking = false;
}

QCoro::Task<bool> NetworkConnectionManager::testWithinLimit() {
    // The limit's timer belongs to its source: the source stays while this check waits, even when the
    // monitor is gone before the health answer comes.
    const std::shared_ptr<TimerSource> timers = _timers;
    auto outcome = std::make_unique<CheckOutcome>();
    CheckOutcome* const waiting = outcome.get();
    // The health request is not cancelled at the limit; its late answer finds no one waiting.
    auto health = _client->testConnection();
    QCoro::connect(std::move(health), waiting, [waiting](bool connected) { waiting->settle(connected); });
    auto limit = timers->createTimer();
    connect(limit.get(), &Timer::timeout, waiting, [waiting] { waiting->settle(false); });
    limit->start(checkLimit, true);
    if (!waiting->result) {
        co_await qCoro(waiting, &CheckOutcome::settled);
    }
    co_return *waiting->result;
}

} // namespace quorvel

#include "network_connection_manager.moc"
