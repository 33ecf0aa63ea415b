#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Where requests go: the server host setting may carry a path prefix ("host:port/api").
struct ApiAddress {
    std::string authority;  // host, optionally ":" port
    std::string pathPrefix; // empty, or starting with "/"

    // Splits at the first "/" when it stands at position 1 or later; otherwise the whole text is the
    // authority.
    static ApiAddress fromHost(std::string_view host);

    bool operator==(const ApiAddress&) const = default;
};

} // namespace quorvel
