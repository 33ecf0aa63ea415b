#pragma once

// The server's online lookup of a barcode over the demo venue: every ticket of the venue is found, as the
// real server finds it, whether or not a device downloaded it (the externally checked event's tickets are
// never downloaded). Each answer carries what the program judges a ticket by: its show's rules, its event's
// zone events with theirs, and its stamps.

#include "tests/support/fake_server/venue_generator.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::demo {

using test::GeneratedVenue;
using test::Json;

class OnlineTicketLookup {
public:
    // Reads the venue, which must outlive the lookup.
    explicit OnlineTicketLookup(const GeneratedVenue& venue);

    // The tickets of the barcode in the zone of this bare id, or nothing when the venue has none there.
    std::optional<std::vector<Json>> find(const std::string& zoneId, const std::string& barcode) const;

private:
    Json answered(const Json& ticket) const;

    std::map<std::string, const Json*> _ticketOfBarcode;
    std::map<std::string, Json> _shows;  // id -> the show with its rules
    std::map<std::string, Json> _events; // id -> the event with its zone events and their rules
    std::map<std::string, std::vector<const Json*>> _stampsOfTicket;
};

} // namespace quorvel::demo
