#pragma once

#include "core/domain/json/record_json.h"

#include <bit>
#include <cstdint>

namespace quorvel::test {

// Whether two values are the same document, kinds included: json's == takes 1, 1u and 1.0 for one another,
// which a reader that tells integers from numbers with a fraction does not.
inline bool sameJson(const Json& a, const Json& b) {
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    switch (a.type()) {
    case Json::value_t::object:
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (x.key() != y.key() || !sameJson(*x, *y)) {
                return false;
            }
        }
        return true;
    case Json::value_t::array:
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameJson(a[i], b[i])) {
                return false;
            }
        }
        return true;
    case Json::value_t::number_float:
        // -0.0 is not 0.0 once written.
        return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    default:
        return a == b;
    }
}

} // namespace quorvel::test
