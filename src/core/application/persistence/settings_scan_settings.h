/*
 * Gives the scan decision read-only access to its check levels and switches, by forwarding to the
 * shared settings manager.
 */
#pragma once

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/scan_settings.h"

#include <memory>
#include <utility>

namespace quorvel {

// The scan decision's view of the settings, read at each use.
class SettingsScanSettings final : public ScanSettings {
public:
    explicit SettingsScanSettings(std::shared_ptr<SettingsManager> settings)
        : _settings(std::move(settings)) {}

    bool zoneAccessRightChoiceEnable() const override { return _settings->getZoneAccessRightChoiceEnable(); }
    std::int64_t externalCheckLevel() const override { return _settings->getExternalCheckLevel(); }
    std::int64_t pmpCheckLevel() const override { return _settings->getPmpCheckLevel(); }
    std::int64_t vvtCheckLevel() const override { return _settings->getVvtCheckLevel(); }
    // While no choice is stored, the answer depends on the configured domain, so it can change
    // without this setting being written.
    bool downloadByShowEnable() const override { return _settings->getDownloadByShowEnable(); }

private:
    // Must not be null, since the getters dereference it unchecked.
    std::shared_ptr<SettingsManager> _settings;
};

} // namespace quorvel
