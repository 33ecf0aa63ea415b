#pragma once

#include "core/application/service/device_info_interface.h"

#include <string>

namespace quorvel {

// This computer's description, fixed at construction.
class DeviceInfo final : public DeviceInfoInterface {
public:
    // deviceInfo: the platform's device information; osVersion: the operating system's version text.
    DeviceInfo(Json deviceInfo, const std::string& osVersion);

    // The platform's device information as the registrations read it once per process.
    static Json readPlatformDeviceInfo();
    // The operating system's version text as the platform reports it.
    static std::string platformOsVersion();

    const Json& deviceInfo() const override { return _deviceInfo; }
    const std::string& modelName() const override { return _modelName; }
    const std::string& os() const override { return _os; }

private:
    Json _deviceInfo;
    std::string _modelName;
    std::string _os;
};

} // namespace quorvel
