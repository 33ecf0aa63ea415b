#pragma once

#include "core/domain/json/record_json.h"

#include <optional>
#include <string>

namespace quorvel {

// The download cursor of one kind of resource.
class Synchronization {
public:
    // Without a time the cursor starts at the epoch, held as local time.
    Synchronization(std::optional<Json> criteria, std::optional<std::string> lastId,
                    std::optional<DateTime> synchronizedAt = std::nullopt);

    std::optional<Json> criteria;
    std::optional<std::string> lastId;
    DateTime synchronizedAt;

    // None or "" give none; otherwise the text after the last "/".
    static std::optional<std::string> toBareId(const std::optional<std::string>& id);

    static Synchronization fromJson(const Json& map);
    Json toJson() const;

    bool operator==(const Synchronization&) const = default;
};

} // namespace quorvel
