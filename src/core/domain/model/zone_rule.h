#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/model/model_fwd.h"

#include <optional>
#include <string>

namespace quorvel {

class Clock;

// The window of a rule as shown to the agent.
struct DateTimeInterval {
    DateTime startDate;
    DateTime endDate;

    bool operator==(const DateTimeInterval&) const = default;
};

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

    // Passage tests. None changes the rule, the ticket or its stamps; each answers a fixed default when a
    // duration text cannot be read.
    // `t` lies inside the rule's window, both ends included (false on failure).
    bool matchTime(const DateTime& t, const Ticket& ticket) const;
    // The stamp was made under this rule (an IRI and its bare key belong together).
    bool matchesAudit(const BarcodeAudit& audit) const;
    // `t` is strictly after the first counted passage plus the minimum interval (true on failure).
    bool matchMinInterval(const DateTime& t, const Ticket& ticket) const;
    // Entries minus cancellations under this rule are below the allowed passages (0 or less: no limit).
    bool matchAllowedPassages(const Ticket& ticket) const;
    // The number of passages within the warning delay before `t`, when it reaches the threshold; else 0.
    std::int64_t getWarningPassagesCount(const DateTime& t, const Ticket& ticket) const;
    // The window to show; missing times are now (local time of `clock`), (now, now) on failure.
    DateTimeInterval getDateTimeInterval(const Ticket& ticket, const Clock& clock) const;

private:
    // A stamp of this rule with an upload state, an entry type and a time; throws for one without a type.
    bool countsAsPassage(const BarcodeAudit& audit) const;
};

} // namespace quorvel
