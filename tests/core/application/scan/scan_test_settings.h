#pragma once

#include "core/application/service/scan_settings.h"

namespace quorvel::test {

// Settings of the scan decision that a test sets by hand; the defaults are the shipped ones.
struct ScanTestSettings final : ScanSettings {
    bool accessRightChoice = false;
    std::int64_t externalLevel = 1;
    std::int64_t pmpLevel = 1;
    std::int64_t vvtLevel = 0;
    bool downloadByShow = false;

    bool zoneAccessRightChoiceEnable() const override { return accessRightChoice; }
    std::int64_t externalCheckLevel() const override { return externalLevel; }
    std::int64_t pmpCheckLevel() const override { return pmpLevel; }
    std::int64_t vvtCheckLevel() const override { return vvtLevel; }
    bool downloadByShowEnable() const override { return downloadByShow; }
};

} // namespace quorvel::test
