#pragma once

// What the demo server serves: a venue generated around the current hour, so that today's show can be
// entered now, the two demo accounts, and a few barcodes of the venue for each kind of scan decision.

#include "tests/support/fake_server/venue_generator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::demo {

using test::GeneratedVenue;
using test::Json;

struct DemoAccount {
    std::string email;
    std::string password;
    Json user; // as the login answers it
};

// The agent whose roles open every screen, then the one the login's role check refuses.
const DemoAccount& demoAgent();
const DemoAccount& refusedAgent();

struct DemoVenueOptions {
    std::uint64_t seed = 1;
    std::int64_t tickets = 20'000;
    int events = 3;
};

// The first show starts at the next full hour after `now` (at the current one in the day's last hour, so that
// it is today's); the other shows follow a day apart.
GeneratedVenue generateDemoVenue(const DemoVenueOptions& options, DateTime now);

// A barcode of the venue and what scanning it at the main zone should show.
struct SampleBarcode {
    std::string kind; // one of the kinds below
    std::string barcode;
    std::string note; // how to reach the case
};

namespace sample_kind {
inline const std::string valid = "valid";
inline const std::string survey = "needs a survey answer";
inline const std::string alreadyEntered = "already entered";
inline const std::string notValidToday = "not valid today";
inline const std::string otherZone = "other zone";
inline const std::string cancelledTicket = "cancelled";
inline const std::string cancelledBarcode = "cancelled barcode";
inline const std::string proof = "proof required";
inline const std::string subscription = "subscription";
inline const std::string external = "externally checked";
inline const std::string unknown = "unknown";
} // namespace sample_kind

// Up to `perKind` barcodes of each kind, in the order of the kinds above, chosen among the venue's tickets
// as they are at `now`.
std::vector<SampleBarcode> pickSampleBarcodes(const GeneratedVenue& venue, DateTime now, int perKind = 2);

} // namespace quorvel::demo
