/*
 * Forwards its three getters to the shared settings manager and keeps no copy, so a value set
 * there is what the next call returns.
 */
#pragma once

#include "core/application/http_client/api_client_settings.h"
#include "core/application/persistence/settings_manager.h"

#include <memory>
#include <utility>

namespace quorvel {

// The server client's view of the settings, read at each request.
class SettingsApiClientSettings final : public ApiClientSettings {
public:
    explicit SettingsApiClientSettings(std::shared_ptr<SettingsManager> settings)
        : _settings(std::move(settings)) {}

    std::string accessControlApiHost() const override { return _settings->getAccessControlApiHost(); }
    std::string httpXAppInfo() const override { return _settings->getHttpXAppInfo(); }
    bool allowBadCertificates() const override { return _settings->getAllowBadCertificates(); }

private:
    // Must not be null, as each getter goes through it.
    std::shared_ptr<SettingsManager> _settings;
};

} // namespace quorvel
