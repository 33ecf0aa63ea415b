#pragma once

#include <string>
#include <vector>

namespace quorvel::db {

// The list of zone-rule identifiers of a zone event, stored as a compact JSON array text.
class StringListConverter {
public:
    static std::string toSql(const std::vector<std::string>& list);
    // Never fails: anything but an array of texts gives an empty list.
    static std::vector<std::string> fromSql(const std::string& text);
};

} // namespace quorvel::db
