#pragma once

#include <string>

namespace quorvel {

// What the server client reads from the settings at each request, so a change of server or agent
// applies to the next request.
class ApiClientSettings {
public:
    virtual ~ApiClientSettings() = default;
    // The server host, optionally followed by a path prefix; empty for the default host.
    virtual std::string accessControlApiHost() const = 0;
    // The "x-app-info" header text.
    virtual std::string httpXAppInfo() const = 0;
    // Trust a server certificate that fails verification when it is the one first seen for its host.
    virtual bool allowBadCertificates() const = 0;
};

} // namespace quorvel
