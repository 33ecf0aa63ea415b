/*
 * Holds how far one download has come and converts that cursor to and from JSON. A missing time is
 * replaced in the constructor, which fromJson also goes through, so synchronizedAt has a value on
 * every path.
 */
#include "core/domain/model/synchronization.h"

#include "core/domain/value_object/resource_id.h"

namespace quorvel {

Synchronization::Synchronization(std::optional<Json> criteria, std::optional<std::string> lastId,
                                 std::optional<DateTime> synchronizedAt)
    : criteria(std::move(criteria)), lastId(std::move(lastId)),
      synchronizedAt(synchronizedAt.value_or(DateTime::fromMicros(0, false))) {}

// An id such as "/api/tickets/42" gives "42". The emptiness test comes first, so lastSegment is
// not called with "".
std::optional<std::string> Synchronization::toBareId(const std::optional<std::string>& id) {
    if (!id || id->empty())
        return std::nullopt;
    return resource_id::lastSegment(*id);
}

Synchronization Synchronization::fromJson(const Json& map) {
    const JsonReader in(map, "Synchronization");
    return {in.optionalObject("criteria"), in.optionalText("lastId"), in.optionalDateTime("synchronizedAt")};
}

Json Synchronization::toJson() const {
    Json map = json::object(3);
    map["lastId"] = json::value(lastId);
    map["synchronizedAt"] = json::value(synchronizedAt);
    map["criteria"] = json::value(criteria);
    return map;
}

} // namespace quorvel
