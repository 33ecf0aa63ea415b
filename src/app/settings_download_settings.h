#pragma once

#include "core/application/downloader/download_settings.h"
#include "core/application/persistence/settings_manager.h"

#include <memory>
#include <utility>

namespace quorvel {

// The downloaders' view of the settings, read at the start of each download.
class SettingsDownloadSettings final : public DownloadSettings {
public:
    explicit SettingsDownloadSettings(std::shared_ptr<SettingsManager> settings)
        : _settings(std::move(settings)) {}

    std::int64_t accessControlApiPageSize() const override {
        return _settings->getAccessControlApiPageSize();
    }
    bool downloadOnlyValidTicketsEnable() const override {
        return _settings->getDownloadOnlyValidTicketsEnable();
    }

private:
    std::shared_ptr<SettingsManager> _settings;
};

} // namespace quorvel
