/*
 * Opens the key-value store and reads the device information before any service is registered. The
 * store is recovered by deleting a damaged document and trying once more. The device information
 * is a race between the source's answer and a timer, which both report to one DeviceInfoOutcome;
 * the first one wins, and a failure or timeout ends in the fallback record. Both tasks write their
 * messages straight to standard output.
 */
#include "app/register_module.h"

#include "infrastructure/device_info/device_info.h"
#include "infrastructure/persistence/backup_manager.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "infrastructure/persistence/prefs_restore_pending.h"

#include <QObject>

#include <qcoro/qcorosignal.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace quorvel {

namespace {

// A plain line on standard output, never through the log printers.
void consoleLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    // Flushed at once, so the line is out even if the start ends right after it.
    std::fflush(stdout);
}

// The device information or its failure, whichever way the request ended.
struct DeviceInfoAnswer {
    // Empty when the request failed; failure then holds the reason.
    std::optional<Json> record;
    std::string failure;
};

// Turns an exception into an ordinary answer, so the waiting side has one path for success and
// failure. The source is taken by value: the coroutine keeps its own copy, which stays valid if
// the answer comes after the limit and the module is gone.
QCoro::Task<DeviceInfoAnswer> askDeviceInfoSource(DeviceInfoSource source) {
    try {
        // Called inside the try, so a source that throws before it returns a task is caught as
        // well.
        auto request = source();
        Json record = co_await request;
        co_return DeviceInfoAnswer{std::move(record), {}};
    } catch (const std::exception& error) {
        co_return DeviceInfoAnswer{std::nullopt, error.what()};
    } catch (...) {
        co_return DeviceInfoAnswer{std::nullopt, "unknown error"};
    }
}

// Settles once: with the platform's answer, or with none when the limit comes first.
class DeviceInfoOutcome final : public QObject {
    Q_OBJECT
public:
    void settle(DeviceInfoAnswer answer) {
        if (_settled)
            return;
        // Stored before the signal goes out, because the waiting coroutine may read the answer as
        // soon as it is resumed.
        _answer = std::move(answer);
        _settle();
    }
    // Leaves the answer empty, which is how deviceInfo() tells a timeout from a failed request.
    void settleTimedOut() {
        if (!_settled)
            _settle();
    }
    bool isSettled() const { return _settled; }
    const std::optional<DeviceInfoAnswer>& answer() const { return _answer; }

signals:
    void settled();

private:
    void _settle() {
        // Set before the signal, so a second result that arrives while it is being handled is
        // ignored.
        _settled = true;
        emit settled();
    }

    bool _settled = false;
    std::optional<DeviceInfoAnswer> _answer; // none: timed out
};

} // namespace

// An empty source is replaced here by the platform's, so deviceInfo() can call it without a check.
RegisterModule::RegisterModule(QString appSupportFolder, std::shared_ptr<const Clock> clock,
                               std::shared_ptr<TimerSource> timers, DeviceInfoSource deviceInfoSource)
    : _appSupportFolder(std::move(appSupportFolder)), _clock(std::move(clock)), _timers(std::move(timers)),
      _deviceInfoSource(deviceInfoSource ? std::move(deviceInfoSource)
                                         : DeviceInfoSource(&platformDeviceInfo)) {}

QCoro::Task<std::shared_ptr<KeyValueStore>> RegisterModule::prefs() {
    // Gets the clock as a plain pointer; this module holds the owner, so keep the module alive
    // until the task ends.
    BackupManager backups(_appSupportFolder, _clock.get());
    const QString document = backups.documentPath();
    std::string firstFailure;
    try {
        auto check = backups.isPrefsFileCorrupted();
        const bool corrupted = co_await check;
        if (corrupted) {
            consoleLine("WARNING: Key-value document is corrupted, it is deleted and the store starts empty");
            // Set before the deletion, so the mark stands even if deleting fails and control moves
            // to the second attempt below.
            prefsRestorePending = true;
            auto deletion = backups.deleteCorruptedFile();
            co_await deletion;
            consoleLine("INFO: Corrupted key-value document deleted");
        }
        co_return std::make_shared<KeyValueStore>(document);
    } catch (const std::exception& error) {
        // Only the text is kept: co_await is not allowed inside a catch block, so the second
        // attempt has to follow after it.
        firstFailure = error.what();
    }

    consoleLine("ERROR: Key-value store failed to initialize: " + firstFailure);
    // Reached when the check, the first deletion or the opening threw. The document is deleted
    // without another check, and the store is opened one last time.
    auto deletion = backups.deleteCorruptedFile();
    co_await deletion;
    prefsRestorePending = true;
    try {
        co_return std::make_shared<KeyValueStore>(document);
    } catch (const std::exception& error) {
        consoleLine(std::string("ERROR: Key-value store is beyond repair: ") + error.what());
        throw KeyValueStoreBeyondRepairError(
            "The key-value store cannot be opened even after deleting its document " +
            document.toStdString() + ": " + error.what());
    }
}

QCoro::Task<Json> RegisterModule::deviceInfo() {
    auto outcome = std::make_unique<DeviceInfoOutcome>();
    DeviceInfoOutcome* const waiting = outcome.get();
    // The request is not cancelled at the limit; a late answer finds no one waiting.
    auto request = askDeviceInfoSource(_deviceInfoSource);
    QCoro::connect(std::move(request), waiting,
                   [waiting](DeviceInfoAnswer answer) { waiting->settle(std::move(answer)); });
    auto limit = _timers->createTimer();
    QObject::connect(limit.get(), &Timer::timeout, waiting, [waiting] { waiting->settleTimedOut(); });
    limit->start(deviceInfoLimit, true);
    // A source that answers without suspending may have settled the outcome already. Its signal
    // would then be past, and waiting for it would never end.
    if (!waiting->isSettled())
        co_await qCoro(waiting, &DeviceInfoOutcome::settled);

    const std::optional<DeviceInfoAnswer>& answer = waiting->answer();
    if (!answer) {
        consoleLine("WARNING: Device info request timed out, using fallback");
        co_return fallbackDeviceInfo();
    }
    if (!answer->record) {
        consoleLine("WARNING: Failed to initialize device info: " + answer->failure);
        co_return fallbackDeviceInfo();
    }
    co_return *answer->record;
}

Json RegisterModule::fallbackDeviceInfo() {
    return Json{{"model", "Unknown"}};
}

// Has no point of suspension, so it is finished when the call returns; an exception is kept in the
// task and thrown where it is awaited.
QCoro::Task<Json> RegisterModule::platformDeviceInfo() {
    co_return DeviceInfo::readPlatformDeviceInfo();
}

} // namespace quorvel

#include "register_module.moc"
