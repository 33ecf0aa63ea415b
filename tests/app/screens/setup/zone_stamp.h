#pragma once

#include "core/domain/model/barcode_audit.h"

#include <cstdint>
#include <string>

namespace quorvel::test {

// A stamp made at gate 2 of zone 1, numbered `number`, in upload state `status`: what the setup screens
// must leave in place whatever they wipe.
inline BarcodeAudit zoneStamp(int number, std::int64_t status) {
    const std::string n = std::to_string(number);
    return BarcodeAudit::fromJson(Json{{"id", "local-" + n},
                                       {"ticket", "/api/ticket_optim/tickets/" + n},
                                       {"zoneRule", "/api/zone_rules/3"},
                                       {"device", "/api/scan/devices/9"},
                                       {"gate", "/api/gates/2"},
                                       {"zone", "/api/zones/1"},
                                       {"barcode", "QV" + n},
                                       {"type", 1},
                                       {"status", status},
                                       {"agent", "north_gate"},
                                       {"compostedAt", "2026-06-05T18:30:00Z"}});
}

} // namespace quorvel::test
