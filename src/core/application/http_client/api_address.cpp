/*
 * Cuts a host setting in two without checking either part.
 */
#include "core/application/http_client/api_address.h"

namespace quorvel {

ApiAddress ApiAddress::fromHost(std::string_view host) {
    const auto slash = host.find('/');
    if (slash == std::string_view::npos || slash == 0) {
        return {std::string(host), {}};
    }
    // The slash stays with the prefix: "host:80/api" gives "host:80" and "/api".
    return {std::string(host.substr(0, slash)), std::string(host.substr(slash))};
}

} // namespace quorvel
