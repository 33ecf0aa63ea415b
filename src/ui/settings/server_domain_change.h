#pragma once

#include "core/domain/model/environment_config.h"

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

namespace quorvel {

class SettingsManager;

// Moves the device to another server domain: the new environment, domain and host, the by-show default of
// the domain, then the login and set-up of the former server removed. The server client forgets its token
// first, so nothing of the former session reaches the new host.
class ServerDomainChange {
public:
    explicit ServerDomainChange(std::shared_ptr<SettingsManager> settings);

    // The two customer tenants whose downloads go by event.
    static bool isTenantWithoutShows(const std::string& domainLabel);

    // Stores `domain` of `environmentId` and removes the stored zone, user, token and gate, each awaited.
    QCoro::Task<> apply(std::string environmentId, ApiDomain domain);

private:
    std::shared_ptr<SettingsManager> _settings;
};

} // namespace quorvel
