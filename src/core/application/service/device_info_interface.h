#pragma once

#include "core/domain/json/record_json.h"

#include <string>

namespace quorvel {

// This computer as the device registration describes it.
class DeviceInfoInterface {
public:
    virtual ~DeviceInfoInterface() = default;
    // The platform's device information.
    virtual const Json& deviceInfo() const = 0;
    // The computer's name; "Unknown" when the platform gave none.
    virtual const std::string& modelName() const = 0;
    // The platform and its version, such as "linux-" + version.
    virtual const std::string& os() const = 0;
};

} // namespace quorvel
