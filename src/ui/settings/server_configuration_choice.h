#pragma once

#include "core/domain/model/environment_config.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The server environment and domain the advanced settings show: what the device used when the page opened
// (saved) and what the agent picked since (chosen). Nothing is stored here.
class ServerConfigurationChoice {
public:
    // From the stored ids when both are set, else from the stored host (else the first environment).
    ServerConfigurationChoice(EnvironmentConfig environments, const std::string& storedEnvironmentId,
                              const std::string& storedDomainId, const std::string& storedHost);

    const std::vector<ApiEnvironment>& environments() const { return _environments.environments(); }
    const std::vector<ApiDomain>& domains() const { return _domains; }
    const std::string& chosenEnvironmentId() const { return _chosenEnvironmentId; }
    const std::optional<std::string>& chosenDomainId() const { return _chosenDomainId; }

    // Position of the chosen environment (0 when none matches), and of the chosen domain in the list.
    int chosenEnvironmentIndex() const;
    int chosenDomainIndex() const;

    // Out-of-range positions are ignored. A new environment brings its first domain (or none).
    void chooseEnvironment(int index);
    void chooseDomain(int index);
    bool hasConfigurationChanged() const;
    // The chosen pair in the table, or none.
    std::optional<ApiDomain> chosenDomain() const;

private:
    EnvironmentConfig _environments;
    std::string _chosenEnvironmentId;
    std::optional<std::string> _chosenDomainId;
    std::string _savedEnvironmentId;
    std::optional<std::string> _savedDomainId;
    std::vector<ApiDomain> _domains;
};

} // namespace quorvel
