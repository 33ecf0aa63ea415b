#pragma once

#include "core/application/http_client/api_client_settings.h"

#include <string>

namespace quorvel::test {

// Settings of the server client held in plain fields.
class FakeApiClientSettings final : public ApiClientSettings {
public:
    std::string host;
    std::string appInfo;
    bool allowBad = false;

    std::string accessControlApiHost() const override { return host; }
    std::string httpXAppInfo() const override { return appInfo; }
    bool allowBadCertificates() const override { return allowBad; }
};

} // namespace quorvel::test
