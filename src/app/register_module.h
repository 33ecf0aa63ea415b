#pragma once

#include "core/domain/json/record_json.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quorvel {

class KeyValueStore;

// The key-value store could not be opened even after its document was deleted.
class KeyValueStoreBeyondRepairError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's device information, as read once at start (or the fallback).
struct PlatformDeviceInfo {
    Json record;
};

// Asks the platform for its device information; may fail or never answer.
using DeviceInfoSource = std::function<QCoro::Task<Json>()>;

// The two objects the start waits for before any registration: the key-value store, recovered from a corrupt
// document, and the device information, never waited for longer than 2 seconds. What they report goes to
// the console only: the log printers are not theirs to use this early.
class RegisterModule {
public:
    static constexpr std::chrono::seconds deviceInfoLimit{2};

    // appSupportFolder holds the key-value document; the device information is waited for on `timers`.
    RegisterModule(QString appSupportFolder, std::shared_ptr<const Clock> clock,
                   std::shared_ptr<TimerSource> timers, DeviceInfoSource deviceInfoSource);

    // The opened store. A corrupt or unreadable document is deleted and the store starts empty, with
    // prefsRestorePending set; throws KeyValueStoreBeyondRepairError when even the empty store cannot open.
    QCoro::Task<std::shared_ptr<KeyValueStore>> prefs();

    // The platform's record, or {"model": "Unknown"} when it fails or takes longer than 2 seconds.
    QCoro::Task<Json> deviceInfo();

    // The record used when the platform gives none in time.
    static Json fallbackDeviceInfo();
    // The platform's own device information.
    static QCoro::Task<Json> platformDeviceInfo();

private:
    QString _appSupportFolder;
    std::shared_ptr<const Clock> _clock;
    std::shared_ptr<TimerSource> _timers;
    DeviceInfoSource _deviceInfoSource;
};

} // namespace quorvel
