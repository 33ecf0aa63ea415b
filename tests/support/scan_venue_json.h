#pragma once

#include "core/domain/model/barcode_audit.h"
#include "tests/support/downloaded_ticket_json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::test {

// The records of the scan tests' venue as the download writes them: shows of event 1 on 2026-01-01, open
// from 10:00 to 20:00, their WINDOW rules, and their tickets at price 1.
struct ScanVenueJson {
    static Json showJson(const std::string& n) {
        return Json{{"@id", "/api/shows/" + n},
                    {"event", Json{{"@id", "/api/events/1"}, {"name", "Fair"}}},
                    {"startAt", "2026-01-01T10:00:00Z"},
                    {"endAt", "2026-01-01T20:00:00Z"},
                    {"status", 1}};
    }
    static Json ruleJson(const std::string& id, const std::string& show, const std::string& from,
                         const std::string& to, std::int64_t allowed) {
        return Json{{"@id", id},
                    {"eventIri", "/api/events/1"},
                    {"show", "/api/shows/" + show},
                    {"type", "WINDOW"},
                    {"active", true},
                    {"allowedPassages", allowed},
                    {"startDate", from},
                    {"endDate", to}};
    }
    static Json ticketJson(const std::string& n, const std::vector<std::string>& barcodes,
                           const std::string& show = "1", std::int64_t status = 0) {
        return Json{{"@id", "/api/tickets/" + n},
                    {"show", showJson(show)},
                    {"showIri", "/api/shows/" + show},
                    {"status", status},
                    {"purchasedAt", "2025-11-01T09:00:00Z"},
                    {"barcodes", downloadedBarcodesJson(n, barcodes)},
                    {"seats", {Json{{"@id", "/api/seats/" + n}, {"priceIri", "/api/prices/1"}}}}};
    }
    // Tickets 30 ("SUB-OLD", valid to 10 January) and 31 ("SUB-NEW", to 1 February) of subscription SUB-7:
    // the newer one scanned controls the older one, still valid.
    static std::vector<Json> subscriptionOfTwoTicketsJson() {
        Json older = ticketJson("30", {"SUB-OLD"});
        older["subNumber"] = "SUB-7";
        older["validityEndAt"] = "2026-01-10T12:00:00Z";
        Json newer = ticketJson("31", {"SUB-NEW"});
        newer["subNumber"] = "SUB-7";
        newer["validityEndAt"] = "2026-02-01T12:00:00Z";
        return {older, newer};
    }
    // Ticket 20 ("INVITED-A") at price 9, whose survey "/api/surveys/P" ("Free entry?", with `options`)
    // holds the entry until it is answered.
    struct HeldBySurveyJson {
        Json survey;
        Json price;
        Json ticket;
    };
    static HeldBySurveyJson heldBySurveyJson(const Json& options) {
        Json ticket = ticketJson("20", {"INVITED-A"});
        ticket["seats"][0]["priceIri"] = "/api/prices/9";
        return {Json{{"@id", "/api/surveys/P"},
                     {"name", "Free entry?"},
                     {"title", "Free entry?"},
                     {"surveyOptions", options}},
                Json{{"@id", "/api/prices/9"},
                     {"name", "Invited"},
                     {"survey", Json{{"@id", "/api/surveys/P"}}},
                     {"surveyMode", "CANCEL"}},
                ticket};
    }
    // An entry of ticket 1 on rule 1 made on another device and accepted by the server.
    static BarcodeAudit entryFromAnotherDevice(const std::string& id = "/api/barcode_audits/70") {
        return BarcodeAudit::fromJson(Json{{"id", id},
                                           {"ticket", "/api/tickets/1"},
                                           {"zoneRule", "/api/zone_rules/1"},
                                           {"device", "/api/scan/devices/9"},
                                           {"barcode", "VALID-1"},
                                           {"type", 1},
                                           {"status", 1},
                                           {"compostedAt", "2025-12-31T22:00:00Z"}});
    }
};

} // namespace quorvel::test
