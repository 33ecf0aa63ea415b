#pragma once

#include "core/application/service/device_info_interface.h"
#include "core/domain/repository/repository_interfaces.h"

#include <memory>

namespace quorvel {

struct CurrentDeviceOptions {
    bool reset = false;             // ask for a new registration
    bool withExternalCheck = false; // the server may be asked; without it nothing is sent
    // A newly registered device becomes the current one at once; the login keeps it itself, once it knows
    // that no later session took over while the server answered.
    bool keepRegistered = true;
};

// The device this computer stamps and verifies as: the stored registered device, one newly registered on
// the server, or, when the server may not be asked, the placeholder "unknown" device.
class CurrentDeviceManager {
public:
    using Options = CurrentDeviceOptions;

    CurrentDeviceManager(std::shared_ptr<DeviceRepositoryInterface> storedDevices,
                         std::shared_ptr<DeviceRepositoryInterface> serverDevices,
                         std::shared_ptr<DeviceInfoInterface> deviceInfo);

    QCoro::Task<Device> getCurrentDevice(Options options = {});

    // Stores the device as the current one, not waited for.
    void keep(const Device& device);

    // Cuts a text longer than 255 characters to its first 250 followed by " ...".
    static std::string shortened(const std::string& text);

private:
    QCoro::Task<Device> registerThisComputer(bool keepRegistered);

    std::shared_ptr<DeviceRepositoryInterface> _stored;
    std::shared_ptr<DeviceRepositoryInterface> _server;
    std::shared_ptr<DeviceInfoInterface> _info;
};

} // namespace quorvel
