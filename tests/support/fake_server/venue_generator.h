#pragma once

// A realistic venue as the access-control server holds it, for the fake server, the demo server and the
// benchmarks: zones, events with their shows, zone events and zone rules, prices with the zone and gate
// exclusions, gates, surveys, partners, tickets with their parts, and the stamps already made. Every record
// is the server's JSON-LD form of a domain record ("@id" and the relations the list filters follow), and the
// same seed and size always give the same venue.

#include "core/domain/value_object/date_time.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvel::test {

using Json = nlohmann::ordered_json;

class FakeAccessControlServer;

// Where each resource is listed on the server.
namespace venue_endpoint {
inline const QString tickets = "/api/ticket_optim/tickets";
inline const QString stamps = "/api/scan/barcode_audits";
inline const QString partners = "/api/partners";
inline const QString events = "/api/events";
inline const QString shows = "/api/catalog/shows";
inline const QString zones = "/api/zones";
inline const QString zoneEvents = "/api/zone_events";
inline const QString zoneRules = "/api/zone_rules";
inline const QString gates = "/api/gates";
inline const QString gatePrices = "/api/gate_prices";
inline const QString zonePrices = "/api/zone_prices";
inline const QString prices = "/api/catalog_optim/prices";
inline const QString surveys = "/api/surveys";
} // namespace venue_endpoint

struct VenueOptions {
    std::uint64_t seed = 1;
    std::int64_t tickets = 1000;
    int events = 3; // the last one is checked externally at the main zone when there are at least 3
    int showsPerEvent = 2;
    int pricesPerShow = 3;
    int gates = 3;          // of the main zone; the last one is inactive
    int stampsPercent = 20; // share of tickets already stamped once
    // The externally checked event's shows start on the first show's day, as the first event's do, rather
    // than after every other event's.
    bool externalEventFirst = false;
    // Update times of the records spread over the 30 days from here.
    DateTime updatedFrom = DateTime::parse("2026-04-01T00:00:00Z");
    DateTime firstShowAt = DateTime::parse("2026-06-05T18:00:00Z");
};

struct GeneratedVenue {
    // Endpoint -> records, in ascending id order.
    std::map<QString, std::vector<Json>> collections;
    std::string mainZone; // IRI of the zone the device controls
    std::string otherZone;

    const std::vector<Json>& records(const QString& endpoint) const { return collections.at(endpoint); }

    // Puts every collection on the server.
    void serveOn(FakeAccessControlServer& server) const;
};

GeneratedVenue generateVenue(const VenueOptions& options = {});

// The barcode values of a generated ticket record.
std::vector<std::string> barcodeValues(const Json& ticket);

} // namespace quorvel::test
