#pragma once

#include "core/application/http_client/api_client_settings.h"
#include "core/application/persistence/settings_manager.h"

#include <memory>
#include <utility>

namespace quorvel {

// The server client's view of the settings: the host and the x-app-info text are read at each request, while
// whether bad certificates are allowed is read once, when the client is built at start, so a change of
// ALLOW_BAD_CERTIFICATES takes effect at the next start.
class StartApiClientSettings final : public ApiClientSettings {
public:
    explicit StartApiClientSettings(std::shared_ptr<SettingsManager> settings)
        : _settings(std::move(settings)), _allowBadCertificates(_settings->getAllowBadCertificates()) {}

    std::string accessControlApiHost() const override { return _settings->getAccessControlApiHost(); }
    std::string httpXAppInfo() const override { return _settings->getHttpXAppInfo(); }
    bool allowBadCertificates() const override { return _allowBadCertificates; }

private:
    std::shared_ptr<SettingsManager> _settings;
    bool _allowBadCertificates;
};

} // namespace quorvel
