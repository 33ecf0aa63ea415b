#pragma once

#include "core/domain/json/record_json.h"

#include <QDate>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// What one ticket download is about: the zone, the chosen events or shows and the period.
struct DownloadScope {
    std::string zoneId;                // the zone's identifier as stored (its full IRI)
    std::vector<std::string> eventIds; // the selected events' identifiers
    std::vector<std::string> showIds;  // the selected shows' identifiers (by show)
    bool allEvents = false;            // no event filter at all
    bool byShow = false;               // shows, tickets, stamps and prices filtered by show
    std::optional<QDate> firstDay;     // the period counts only with both days
    std::optional<QDate> lastDay;
};

// The criteria each download of the ticket download screen sends to the server.
namespace download_criteria {

// The text after the last "/" (the whole text without one).
std::string bareId(const std::string& id);
// A survey's id with a leading "/api/…/" removed.
std::string surveyId(const std::string& id);

Json events(const DownloadScope& scope);
Json zoneEvents(const DownloadScope& scope);
Json shows(const DownloadScope& scope);
Json zoneRules(const DownloadScope& scope);
Json tickets(const DownloadScope& scope);
Json barcodeAudits(const DownloadScope& scope);
Json zonePrices(const DownloadScope& scope);
Json prices(const DownloadScope& scope);
Json surveys(const std::vector<std::string>& surveyIds);
Json partners();
Json gatePrices(const DownloadScope& scope);

} // namespace download_criteria
} // namespace quorvel
