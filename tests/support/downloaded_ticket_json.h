#pragma once

#include "core/domain/json/record_json.h"

#include <string>
#include <vector>

namespace quorvel::test {

// The barcodes of a ticket as the ticket download receives them: "/api/barcodes/<ticket>-<i>", active.
inline Json downloadedBarcodesJson(const std::string& ticket, const std::vector<std::string>& values) {
    Json codes = Json::array();
    for (std::size_t i = 0; i < values.size(); ++i) {
        codes.push_back(Json{{"@id", "/api/barcodes/" + ticket + "-" + std::to_string(i)},
                             {"value", values[i]},
                             {"type", 1},
                             {"status", 0},
                             {"createdAt", "2025-11-01T09:00:00Z"}});
    }
    return codes;
}

} // namespace quorvel::test
