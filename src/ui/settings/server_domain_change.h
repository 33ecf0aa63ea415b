#pragma once

#include "core/domain/model/environment_config.h"

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

namespace quorvel {

class AccessControlApiClientInterface;
class GateRepositoryInterface;
class SettingsManager;
class TokenRepositoryInterface;
class UserRepositoryInterface;
class ZoneRepositoryInterface;

// Moves the device to another server domain: the new environment, domain and host, the by-show default of
// the domain, then the login and set-up of the former server removed. The server client forgets its token
// first, so nothing of the former session reaches the new host.
class ServerDomainChange {
public:
    // What the change writes and removes; the stored records are the device's own (the key-value ones).
    struct Services {
        std::shared_ptr<SettingsManager> settings;
        // Made to forget its token; none, nothing to forget.
        std::shared_ptr<AccessControlApiClientInterface> apiClient;
        std::shared_ptr<ZoneRepositoryInterface> chosenZone;
        std::shared_ptr<UserRepositoryInterface> signedInUser;
        std::shared_ptr<TokenRepositoryInterface> storedToken;
        std::shared_ptr<GateRepositoryInterface> chosenGate;
    };

    explicit ServerDomainChange(Services services);

    // The two customer tenants whose downloads go by event.
    static bool isTenantWithoutShows(const std::string& domainLabel);

    // Stores `domain` of `environmentId` and removes the stored zone, user, token and gate, each awaited.
    QCoro::Task<> apply(std::string environmentId, ApiDomain domain);

private:
    Services _services;
};

} // namespace quorvel
