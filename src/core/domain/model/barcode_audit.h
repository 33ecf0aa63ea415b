#pragma once

#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/json/record_json.h"
#include "core/domain/model/model_fwd.h"

#include <optional>
#include <string>

namespace quorvel {

// The upload states of a stamp ("status").
namespace barcode_audit_status {
inline constexpr std::int64_t waiting = 0;  // made on the device, waiting for upload
inline constexpr std::int64_t sent = 1;     // accepted by the server
inline constexpr std::int64_t received = 2; // received from the server, never uploaded
inline constexpr std::int64_t blocked = 3;  // to be sent to the raw endpoint
inline constexpr std::int64_t sentRaw = 4;  // sent to the raw endpoint
} // namespace barcode_audit_status

// A stamp: one passage, refusal or other decision taken on a ticket at an entrance, with its upload state.
struct BarcodeAudit {
    std::string id;
    TicketPtr ticket;
    ZoneRulePtr zoneRule;
    DevicePtr device;
    std::optional<std::string> barcode;
    std::optional<std::int64_t> type;
    std::optional<std::int64_t> status;
    std::optional<std::string> agent;
    std::optional<DateTime> compostedAt;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;
    std::optional<std::string> cancelBarcodeAudit; // id of the linked stamp
    GatePtr gate;
    // Read from the map after construction: absent gives none; a stamp built in code starts at 0 attempts.
    std::optional<std::int64_t> nbPostHttp = 0;
    std::optional<std::int64_t> lastCodeHttp;
    std::optional<std::string> lastErrorHttp;
    std::optional<std::string> additionalInfo;
    SurveyOptionPtr surveyOption;
    ZonePtr zone;
    std::optional<std::int64_t> source;
    // The local row the stamp was read from for upload, which its write-back updates: the key columns cannot
    // find a row whose barcode is NULL. Never in the JSON.
    std::optional<std::int64_t> localRowId;

    static BarcodeAudit fromJson(Json map);
    static BarcodeAudit read(Json map);
    Json toJson() const;
    std::optional<DateTime> lastUpdate() const { return updatedAt ? updatedAt : createdAt; }
};

} // namespace quorvel
