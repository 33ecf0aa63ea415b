/*
 * Finds answer headers by walking the list in order, both lookups sharing one case-blind name
 * comparison.
 */
#include "core/application/http_client/http_answer.h"

#include <algorithm>
#include <cctype>

namespace quorvel {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for a negative char other than EOF.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string HttpAnswer::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    // An empty header value gives the same result; hasHeader tells the two apart.
    return {};
}

bool HttpAnswer::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& entry) { return sameName(entry.first, name); });
}

} // namespace quorvel
