/*
 * Asks the server about one barcode in two ways: a GET whose path carries the zone and the
 * barcode, and a POST that has the server verify it. Both go through the reconnecting requests of
 * AbstractRepository and end as a list of tickets. The lookup reads that list from the answer,
 * while the verification wraps its single ticket. The verification also learns from its
 * answersWithFallback override which status made the post fall back.
 */
#include "infrastructure/http_client/repository/ticket_lookup_repositories.h"

#include "core/domain/value_object/resource_id.h"
#include "core/platform/log.h"

namespace quorvel::api {

namespace {

// The server puts every ticket of the barcode's subscription in this group.
const std::string lookupGroup = "withSameSubNumber";

// Replaces the first occurrence only; a text without the marker stays as it is.
void replaceMarker(std::string& text, std::string_view marker, const std::string& value) {
    if (const auto at = text.find(marker); at != std::string::npos) {
        text.replace(at, marker.size(), value);
    }
}

} // namespace

TicketByBarcodeRepository::TicketByBarcodeRepository(std::shared_ptr<AccessControlApiClientInterface> client)
    : AbstractRepository(std::move(client), "/api/ticket/tickets/zone/{zone}/barcode/{barcode}",
                         &Ticket::fromJson) {}

std::string TicketByBarcodeRepository::lookupPath(const std::string& zone, const std::string& barcode) const {
    std::string path = endpoint();
    // The zone goes in first, yet a zone containing "{barcode}" cannot catch the next replacement:
    // pathSegment has already turned its braces into %7B and %7D.
    replaceMarker(path, "{zone}", pathSegment(resource_id::lastSegment(zone)));
    replaceMarker(path, "{barcode}", pathSegment(barcode));
    return path;
}

QCoro::Task<std::vector<Ticket>>
TicketByBarcodeRepository::findByZoneAndBarcode(std::string zone, std::string barcode, std::string group) {
    (void)group; // the server knows only this group
    QueryParameters query{{"group", lookupGroup}};
    const HttpAnswer answer =
        co_await getWithReconnectAt(lookupPath(zone, barcode), std::move(query), /*notFoundIsAnAnswer=*/true);
    co_return readMembers(answer.body);
}

ExternalScanRepository::ExternalScanRepository(std::shared_ptr<AccessControlApiClientInterface> client)
    : AbstractRepository(std::move(client), "/api/scan/external", &Ticket::fromJson) {}

QCoro::Task<std::vector<Ticket>>
ExternalScanRepository::verifyExternalByBarcode(ExternalCheckRequest request) {
    Json body = Json::object();
    // Copied before the next line moves it out of the request, because the warning after the post
    // still needs it.
    const std::string barcode = request.barcode;
    body["barcode"] = std::move(request.barcode);
    body["zone"] = std::move(request.zone);
    body["device"] = std::move(request.device);
    body["agent"] = std::move(request.agent);
    body["mode"] = std::move(request.mode);
    // Cleared so that a status left by an earlier post cannot raise the warning for this one.
    _fallbackStatus = 0;
    Ticket ticket = co_await postWithReconnect(std::move(body), Ticket::empty());
    if (_fallbackStatus == 599) {
        log::w("VerifyExternally - No answer from the server for barcode : " + barcode + " (599)");
    }
    std::vector<Ticket> tickets;
    tickets.push_back(std::move(ticket));
    co_return tickets;
}

// The base class decides and this override only records the decision. The method is const, hence
// the mutable field.
bool ExternalScanRepository::answersWithFallback(int status) const {
    const bool fallback = AbstractRepository::answersWithFallback(status);
    _fallbackStatus = fallback ? status : 0;
    return fallback;
}

} // namespace quorvel::api
