/*
 * Holds a saved and a chosen pair of environment and domain ids, which start out equal. Later
 * choices alter only the chosen pair, and the comparison of the two tells whether anything
 * changed. Domain positions refer to the list of the chosen environment, so the environment has to
 * be picked before the domain.
 */
#include "ui/settings/server_configuration_choice.h"

namespace quorvel {

ServerConfigurationChoice::ServerConfigurationChoice(EnvironmentConfig environments,
                                                     const std::string& storedEnvironmentId,
                                                     const std::string& storedDomainId,
                                                     const std::string& storedHost)
    : _environments(std::move(environments)) {
    // One stored id without the other is ignored and the host decides. A full pair is kept even if
    // the table lacks its environment; the domain list then stays empty.
    if (!storedEnvironmentId.empty() && !storedDomainId.empty()) {
        _chosenEnvironmentId = _savedEnvironmentId = storedEnvironmentId;
        _chosenDomainId = _savedDomainId = storedDomainId;
        if (auto environment = _environments.getEnvironmentById(storedEnvironmentId))
            _domains = environment->domains;
        return;
    }
    std::optional<ApiEnvironment> environment = _environments.getEnvironmentByHost(storedHost);
    if (!environment && !_environments.environments().empty())
        environment = _environments.environments().front();
    if (!environment)
        return;
    _chosenEnvironmentId = _savedEnvironmentId = environment->id;
    _domains = environment->domains;
    if (_domains.empty())
        return;
    const std::optional<ApiDomain> domain = _environments.getDomainByHost(storedHost);
    // A host that matches no domain falls back to the first one of the environment found above.
    const std::string domainId = domain ? domain->id : _domains.front().id;
    _chosenDomainId = _savedDomainId = domainId;
}

int ServerConfigurationChoice::chosenEnvironmentIndex() const {
    const auto& all = environments();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == _chosenEnvironmentId)
            return int(i);
    }
    return 0;
}

int ServerConfigurationChoice::chosenDomainIndex() const {
    for (std::size_t i = 0; i < _domains.size(); ++i) {
        if (_chosenDomainId && _domains[i].id == *_chosenDomainId)
            return int(i);
    }
    // Also returned for an empty list, so 0 is not proof that a domain exists there.
    return 0;
}

void ServerConfigurationChoice::chooseEnvironment(int index) {
    const auto& all = environments();
    if (index < 0 || index >= int(all.size()))
        return;
    _chosenEnvironmentId = all[std::size_t(index)].id;
    _domains = all[std::size_t(index)].domains;
    // The former domain id belongs to the former list, so it is replaced. From a saved pair A/A2,
    // picking B gives B/B1, and going back to A gives A/A1, which still counts as changed until A2
    // is picked again.
    _chosenDomainId = _domains.empty() ? std::nullopt : std::optional<std::string>(_domains.front().id);
}

void ServerConfigurationChoice::chooseDomain(int index) {
    if (index < 0 || index >= int(_domains.size()))
        return;
    _chosenDomainId = _domains[std::size_t(index)].id;
}

bool ServerConfigurationChoice::hasConfigurationChanged() const {
    return _chosenEnvironmentId != _savedEnvironmentId || _chosenDomainId != _savedDomainId;
}

std::optional<ApiDomain> ServerConfigurationChoice::chosenDomain() const {
    if (!_chosenDomainId)
        return std::nullopt;
    return _environments.getDomainById(_chosenEnvironmentId, *_chosenDomainId);
}

} // namespace quorvel
