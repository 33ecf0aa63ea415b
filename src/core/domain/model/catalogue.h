#pragma once

// What the tickets are for and where they are controlled: events and shows, venues and promoters, zones with
// their zone events and gates, prices and the links that exclude a price, access rights.

#include "core/domain/json/record_json.h"
#include "core/domain/model/model_fwd.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct Venue {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> town;

    static Venue fromJson(Json map);
    static Venue read(Json map);
    Json toJson() const;
};

struct Promoter {
    std::string id;
    std::optional<std::string> name;

    static Promoter fromJson(Json map);
    static Promoter read(Json map);
    Json toJson() const;
};

// Figures shown when events are chosen.
struct EventStats {
    std::optional<std::int64_t> ticketNumber;
    std::optional<std::int64_t> showNumber;
    std::optional<DateTime> showFirstStartAt;
    std::optional<DateTime> showLastStartAt;
    std::optional<std::vector<std::string>> venueNames;

    static EventStats read(Json map);
    Json toJson() const;
};

struct Event {
    std::string id;
    std::optional<std::string> name;
    std::optional<ZoneEventList> zoneEvents;
    EventStatsPtr stats;
    std::optional<std::int64_t> type;

    static Event fromJson(Json map);
    static Event read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }
};

// A show (performance) of an event.
struct Show {
    std::string id;
    EventPtr event;
    VenuePtr venue;
    PromoterPtr promoter;
    std::optional<DateTime> startAt;
    std::optional<DateTime> endAt;
    std::optional<std::int64_t> status;
    std::optional<ZoneRuleList> zoneRules;
    std::optional<std::int64_t> nbTickets;
    std::optional<std::string> name;
    std::optional<std::int64_t> activationPeriodDay;
    std::optional<std::int64_t> validityPeriodDay;

    static Show fromJson(Json map);
    static Show read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }
};

// An access zone.
struct Zone {
    std::string id;
    std::optional<std::string> name;
    std::optional<bool> active;
    std::optional<std::string> image;
    std::optional<SurveyZoneList> surveyZones;
    std::optional<std::vector<std::string>> zoneEventsIri;

    static Zone fromJson(Json map);
    static Zone read(Json map);
    Json toJson() const;
};

// An event as seen from a zone.
struct ZoneEvent {
    std::string id;
    std::string zone; // IRI of the zone
    EventPtr event;   // never null once read
    ZoneRuleList zoneRules;
    bool isExternalCheck = false; // tickets of this event go to the server's external check

    static ZoneEvent fromJson(Json map);
    static ZoneEvent read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }
};

// A ticket price.
struct Price {
    std::string id;
    std::optional<std::int64_t> valueCents;
    std::optional<std::string> name;
    std::optional<std::string> currencyCode;
    std::optional<bool> isProofRequired;
    std::optional<std::string> proofDescription;
    SurveyPtr survey;
    std::optional<std::string> surveyMode;

    static Price fromJson(Json map);
    static Price read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }
};

// A link of a price to a gate; the scan excludes a ticket's price at the gate by it.
struct GatePrice {
    std::optional<std::string> id;
    std::optional<std::string> gate; // IRI of the gate
    PricePtr price;                  // never null once read
    std::int64_t type = 0;

    static GatePrice fromJson(Json map);
    static GatePrice read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }
};

// A link of a price to the zone, holding the price as its IRI.
struct ZonePrice {
    std::optional<std::string> id;
    std::string price; // IRI of the price
    std::int64_t type = 0;

    static ZonePrice fromJson(Json map);
    static ZonePrice read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }
};

// An entrance of a zone.
struct Gate {
    std::string id;
    std::optional<std::string> name;
    std::optional<bool> active;
    std::optional<GatePriceList> gatePrices;

    static Gate fromJson(Json map);
    static Gate read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }
};

// An access right of a zone for a show; no decision uses it.
struct AccessRight {
    std::string id;
    ZonePtr zone;
    ShowPtr show;
    std::optional<std::int64_t> passCount;
    std::optional<std::int64_t> passRemaining;
    std::optional<std::int64_t> status;
    std::optional<DateTime> startAt;
    std::optional<DateTime> endAt;

    static AccessRight fromJson(Json map);
    static AccessRight read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return std::nullopt; }
};

} // namespace quorvel
