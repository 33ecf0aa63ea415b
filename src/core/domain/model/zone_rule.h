#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/model/model_fwd.h"

#include <optional>
#include <string>

namespace quorvel {

class Clock;

// An access rule of a zone for an event or a show, and the passage tests that the scan asks it.
struct ZoneRule {
    std::string id;
    std::string zoneEvent; // IRI of the zone event; empty when not given
    std::string eventIri;
    std::string show;                 // IRI of the show
    std::string type;                 // "WINDOW" (fixed dates) or "DELTA" (around the show)
    std::int64_t allowedPassages = 0; // 0 or less: no limit
    std::int64_t passRemaining = 0;
    std::optional<DateTime> startDate;
    std::optional<DateTime> endDate;
    // ISO 8601 durations such as PT30M, parsed at each test.
    std::optional<std::string> deltaStartAt;
    std::optional<std::string> deltaEndAt;
    std::optional<std::string> minInterval;
    std::optional<std::int64_t> warningPassages;
    std::optional<std::string> warningDelayInterval;
    bool active = true;

    static ZoneRule fromJson(Json map);
    static ZoneRule read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }

    // The last segment of an identifier, for comparing an IRI with a bare key.
    static std::string resourceKey(const std::string& id);
};

} // namespace quorvel
