#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct ApiDomain {
    std::string id;
    std::string label;
    // Host name, optionally followed by a path prefix beginning with "/".
    std::string host;

    bool operator==(const ApiDomain&) const = default;
};

struct ApiEnvironment {
    std::string id;
    std::string label;
    std::vector<ApiDomain> domains;

    bool operator==(const ApiEnvironment&) const = default;
};

// The fixed table of server environments and their domains. Ids and labels are the application's own; the
// hosts come from the deployment configuration, keyed by domain id. Every lookup compares whole texts
// exactly.
class EnvironmentConfig {
public:
    // The nine domain ids, in table order.
    static const std::vector<std::string>& domainIds();

    // `hostsByDomainId` must hold a host for each of domainIds(); DeploymentConfig checks that on load.
    explicit EnvironmentConfig(const std::map<std::string, std::string>& hostsByDomainId);

    const std::vector<ApiEnvironment>& environments() const { return _environments; }
    // The host of the production "Global" domain: the server host used when none is stored.
    const std::string& defaultHost() const;

    std::optional<ApiEnvironment> getEnvironmentById(const std::string& environmentId) const;
    std::optional<ApiDomain> getDomainById(const std::string& environmentId,
                                           const std::string& domainId) const;
    std::optional<ApiDomain> getDomainByHost(const std::string& host) const;
    std::optional<ApiEnvironment> getEnvironmentByHost(const std::string& host) const;

private:
    std::vector<ApiEnvironment> _environments;
};

} // namespace quorvel
