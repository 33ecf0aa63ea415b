/*
 * Builds the JSON body of a stamp post, in which each of six nested relations shrinks to its
 * identifier.
 */
#include "infrastructure/http_client/repository/barcode_audit_repository.h"

namespace quorvel::api {

Json BarcodeAuditRepository::postBody(const BarcodeAudit& stamp) {
    Json body = stamp.toJson();
    for (const char* relation : {"ticket", "zoneRule", "device", "gate", "surveyOption", "zone"}) {
        Json& related = body[relation];
        // {"id": "7"} becomes "7"; a numeric id, an empty one or a missing relation becomes null.
        const bool hasId = related.is_object() && related.contains("id") && related["id"].is_string() &&
                           !related["id"].get_ref<const std::string&>().empty();
        related = hasId ? Json(related["id"]) : Json(nullptr);
    }
    return body;
}

} // namespace quorvel::api
