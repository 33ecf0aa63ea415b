/*
 * Joins the built-in table of environments and domains with the hosts supplied at start-up, then
 * answers lookups on the result. The constructor walks the table once and groups its rows into
 * environments; the lookups scan those groups in table order and return copies, so the first match
 * wins.
 */
#include "core/domain/model/environment_config.h"

#include <stdexcept>

namespace quorvel {

namespace {

struct DomainRow {
    const char* environmentId;
    const char* environmentLabel;
    const char* domainId;
    const char* domainLabel;
};

// Order matters. Rows of one environment must stay together, because the constructor compares each
// row only with the last group: a production row after the staging rows would open a second
// production group, which getEnvironmentById would never reach. The first row also decides
// defaultHost.
constexpr DomainRow kTable[] = {
    {"production", "Production", "ovr_global_prod", "Global"},
    {"production", "Production", "ovr_korva_prod", "KORVA"},
    {"production", "Production", "ovr_talis_prod", "TALIS"},
    {"staging", "Staging", "ovr_global_staging", "Global"},
    {"staging", "Staging", "ovr_korva_staging", "KORVA"},
    {"staging", "Staging", "ovr_talis_staging", "TALIS"},
    {"test", "Test", "ovr_global_test", "Global"},
    {"test", "Test", "ovr_korva_test", "KORVA"},
    {"test", "Test", "ovr_talis_test", "TALIS"},
};

} // namespace

// Built on the first call and then shared, so the returned reference stays valid until the
// program's static objects are destroyed.
const std::vector<std::string>& EnvironmentConfig::domainIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> list;
        for (const auto& row : kTable)
            list.emplace_back(row.domainId);
        return list;
    }();
    return ids;
}

EnvironmentConfig::EnvironmentConfig(const std::map<std::string, std::string>& hostsByDomainId) {
    for (const auto& row : kTable) {
        if (_environments.empty() || _environments.back().id != row.environmentId)
            _environments.push_back({row.environmentId, row.environmentLabel, {}});
        const auto host = hostsByDomainId.find(row.domainId);
        // One missing host aborts construction, so an existing object has a host for each row.
        // Extra entries in the map are ignored.
        if (host == hostsByDomainId.end())
            throw std::invalid_argument(std::string("No host for the domain ") + row.domainId);
        _environments.back().domains.push_back({row.domainId, row.domainLabel, host->second});
    }
}

const std::string& EnvironmentConfig::defaultHost() const {
    // Calling front twice is sound because the table is not empty and a group is opened only to
    // receive a domain.
    return _environments.front().domains.front().host;
}

std::optional<ApiEnvironment> EnvironmentConfig::getEnvironmentById(const std::string& environmentId) const {
    for (const auto& environment : _environments)
        if (environment.id == environmentId)
            return environment;
    return std::nullopt;
}

std::optional<ApiDomain> EnvironmentConfig::getDomainById(const std::string& environmentId,
                                                          const std::string& domainId) const {
    const auto environment = getEnvironmentById(environmentId);
    if (!environment)
        return std::nullopt;
    // Both ids must fit: "staging" with "ovr_global_prod" gives nothing, although that domain
    // exists under production.
    for (const auto& domain : environment->domains)
        if (domain.id == domainId)
            return domain;
    return std::nullopt;
}

// If two domains share a host, the earlier row is returned, and getEnvironmentByHost settles it
// the same way.
std::optional<ApiDomain> EnvironmentConfig::getDomainByHost(const std::string& host) const {
    for (const auto& environment : _environments)
        for (const auto& domain : environment.domains)
            if (domain.host == host)
                return domain;
    return std::nullopt;
}

std::optional<ApiEnvironment> EnvironmentConfig::getEnvironmentByHost(const std::string& host) const {
    for (const auto& environment : _environments)
        for (const auto& domain : environment.domains)
            if (domain.host == host)
                return environment;
    return std::nullopt;
}

} // namespace quorvel
