#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::resource_id {

// The text after the last "/" of an identifier (empty when it ends with "/"), or the whole text without "/".
inline std::string lastSegment(std::string_view id) {
    const auto slash = id.rfind('/');
    return std::string(slash == std::string_view::npos ? id : id.substr(slash + 1));
}

} // namespace quorvel::resource_id
