#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// What the scan decision and the server checks read of the settings, at the moment of use.
class ScanSettings {
public:
    virtual ~ScanSettings() = default;
    virtual bool zoneAccessRightChoiceEnable() const = 0;
    virtual std::int64_t externalCheckLevel() const = 0;
    virtual std::int64_t pmpCheckLevel() const = 0;
    virtual std::int64_t vvtCheckLevel() const = 0;
    virtual bool downloadByShowEnable() const = 0;
};

} // namespace quorvel
