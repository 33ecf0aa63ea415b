#pragma once

#include "core/domain/model/environment_config.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {

// A deployment configuration that cannot be used; the message names the file and the fault.
class DeploymentConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The developers' tests page's own values, each optional: a test account for "Connect", the barcode of the
// test stamp and the device and zone of the external check. A deployment without them leaves those buttons
// idle.
struct TestPageConfig {
    std::string login;
    std::string password; // never logged
    std::string stampBarcode;
    std::string deviceId;
    std::string zoneId;

    bool hasAccount() const { return !login.empty() && !password.empty(); }
};

// What differs from one deployment to the next: the server hosts, the bcrypt hashes of the access locks and
// extra root certificates. Shipped as "deployment.json" in the data folder, chosen when the build is
// configured.
struct DeploymentConfig {
    static constexpr const char* kFileName = "deployment.json";

    std::map<std::string, std::string> hostsByDomainId; // the nine domains of EnvironmentConfig
    std::string classicPasswordHash;
    std::string advancedPasswordHash;
    std::string secretCodeHash;
    std::vector<std::string> extraRootCertificates; // PEM texts
    TestPageConfig testPage;                        // "testPage", optional

    // Throws DeploymentConfigError for a missing, unreadable or malformed file.
    static DeploymentConfig load(const std::string& path);
    // `source` names the document in error messages.
    static DeploymentConfig parse(const std::string& text, const std::string& source);

    EnvironmentConfig environmentConfig() const { return EnvironmentConfig(hostsByDomainId); }
};

} // namespace quorvel
