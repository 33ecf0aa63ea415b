#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// Query parameters in the order they are sent; a name may repeat ("groups[]").
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// One answer of the access-control server.
struct HttpAnswer {
    int status = 0;
    // Header names in lower case. Several "set-cookie" lines of one answer are one entry, joined by ",".
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The header's value, or "" when absent; the name is compared without regard to case.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

} // namespace quorvel
