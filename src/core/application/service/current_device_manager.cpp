/*
 * Settles which device this computer acts as, from the stored record, the server and the caller's
 * options. getCurrentDevice prefers the server's copy of a stored registration, registers anew
 * when the server gives none, and falls back on the stored device when that fails too.
 */
#include "core/application/service/current_device_manager.h"

#include "core/domain/value_object/resource_id.h"
#include "core/platform/log.h"

#include <QString>

namespace quorvel {

namespace {

const std::string unknown = "unknown";

} // namespace

CurrentDeviceManager::CurrentDeviceManager(std::shared_ptr<DeviceRepositoryInterface> storedDevices,
                                           std::shared_ptr<DeviceRepositoryInterface> serverDevices,
                                           std::shared_ptr<DeviceInfoInterface> deviceInfo)
    : _stored(std::move(storedDevices)), _server(std::move(serverDevices)), _info(std::move(deviceInfo)) {}

std::string CurrentDeviceManager::shortened(const std::string& text) {
    // Counted in UTF-16 units, as the server's other length limits are.
    QString value = QString::fromStdString(text);
    // A text of 255 units stays whole; one of 256 becomes 250 plus the 4 of " ...", so 254.
    if (value.size() > 255) {
        value = value.left(250) + QStringLiteral(" ...");
    }
    return value.toStdString();
}

QCoro::Task<Device> CurrentDeviceManager::getCurrentDevice(Options options) {
    const std::optional<Device> stored = co_await _stored->findOne("id");
    // A device without an IRI was never registered (a placeholder): ask for a registration.
    const bool registered = stored && stored->id.find('/') != std::string::npos;
    // A reset that may not ask the server gives the placeholder, even if a registered device is
    // stored.
    if (options.reset || !registered) {
        if (!options.withExternalCheck) {
            co_return Device{unknown, unknown, unknown};
        }
        // Outside the try blocks below: a failed registration throws to the caller here.
        co_return co_await registerThisComputer(options.keepRegistered);
    }
    if (!options.withExternalCheck) {
        co_return *stored;
    }
    std::optional<Device> found;
    try {
        found = co_await _server->findOne(resource_id::lastSegment(stored->id));
    } catch (const std::exception& error) {
        // A failed lookup is handled like a device the server does not know: registration follows.
        log::e(std::string("Get Current Device API error : ") + error.what());
    }
    if (found && !found->id.empty()) {
        co_return *found;
    }
    try {
        co_return co_await registerThisComputer(options.keepRegistered);
    } catch (const std::exception& error) {
        log::e(std::string("Post Current Device API error : ") + error.what());
    }
    co_return *stored;
}

QCoro::Task<Device> CurrentDeviceManager::registerThisComputer(bool keepRegistered) {
    // "id" is never sent: the server gives the identifier.
    const Device thisComputer{"id", shortened(_info->modelName()), shortened(_info->os())};
    Device device = co_await _server->insert(thisComputer);
    // Reached only once the server has answered, so a failed registration leaves the stored device
    // as it was.
    if (keepRegistered) {
        keep(device);
    }
    co_return device;
}

void CurrentDeviceManager::keep(const Device& device) {
    auto storing = _stored->insert(device); // not waited for
}

} // namespace quorvel
