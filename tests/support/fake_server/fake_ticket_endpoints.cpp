/*
 * Answers ticket lookups and external verifications from tables that the add methods fill. The two
 * routes read the shared data at each request, so tickets added after construction count at once.
 * A lookup tries the added tickets first, then the callback, and ends in a 404 when neither gives
 * a list.
 */
#include "tests/support/fake_server/fake_ticket_endpoints.h"

namespace quorvel::test {

namespace {

constexpr char lookupPrefix[] = "/api/ticket/tickets/zone/";

FakeAnswer json(int status, const Json& body) {
    return FakeAnswer{status, QByteArray::fromStdString(body.dump()), "application/ld+json", {}};
}

} // namespace

FakeTicketEndpoints::FakeTicketEndpoints(FakeAccessControlServer& server) {
    server.addRoute([data = _data](const RecordedRequest& request) -> std::optional<FakeAnswer> {
        if (request.method != "GET") {
            return std::nullopt;
        }
        const auto segments = lookupSegments(request);
        if (!segments) {
            return std::nullopt;
        }
        std::optional<std::vector<Json>> tickets;
        // An added entry wins over the callback even when its list is empty; the answer is then a
        // 200 with no members.
        if (const auto found = data->online.find(*segments); found != data->online.end()) {
            tickets = found->second;
        } else if (data->answer) {
            tickets = data->answer(segments->first, segments->second);
        }
        if (!tickets) {
            return json(404, {{"hydra:description", "Not Found"}});
        }
        Json members(*tickets);
        return json(200, {{"hydra:member", members}, {"hydra:totalItems", members.size()}});
    });
    server.addRoute([data = _data](const RecordedRequest& request) -> std::optional<FakeAnswer> {
        if (request.method != "POST" || request.path != "/api/scan/external") {
            return std::nullopt;
        }
        // With exceptions turned off, a malformed body gives a discarded value, which is not an
        // object, so the lookup goes on with the fallback barcode.
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        const auto found = data->external.find(body.is_object() ? body.value("barcode", "") : "");
        if (found == data->external.end()) {
            return json(409, {{"status", 409}, {"detail", "This barcode is not checked externally"}});
        }
        return json(201, found->second);
    });
}

void FakeTicketEndpoints::addOnlineTickets(const std::string& zoneId, const std::string& barcode,
                                           std::vector<Json> tickets) {
    // Replaces the tickets added earlier for the same zone and barcode.
    _data->online[{zoneId, barcode}] = std::move(tickets);
}

void FakeTicketEndpoints::answerOnlineWith(OnlineAnswer answer) {
    _data->answer = std::move(answer);
}

void FakeTicketEndpoints::addExternalTicket(const std::string& barcode, Json ticket) {
    _data->external[barcode] = std::move(ticket);
}

std::optional<std::pair<std::string, std::string>>
FakeTicketEndpoints::lookupSegments(const RecordedRequest& request) {
    // The raw path, so an encoded "/" in the barcode stays inside its segment.
    const auto at = request.rawPath.indexOf(lookupPrefix);
    if (at < 0) {
        return std::nullopt;
    }
    // Splitting comes before decoding: "12/barcode/A%2FB" gives three parts and then the pair "12"
    // and "A/B". A bare "/" in the barcode would make four parts, and the path would not count as
    // a lookup. The - 1 leaves out the prefix's terminating zero.
    const QList<QByteArray> parts = request.rawPath.mid(at + qsizetype(sizeof(lookupPrefix) - 1)).split('/');
    if (parts.size() != 3 || parts[1] != "barcode") {
        return std::nullopt;
    }
    return std::pair{QByteArray::fromPercentEncoding(parts[0]).toStdString(),
                     QByteArray::fromPercentEncoding(parts[2]).toStdString()};
}

} // namespace quorvel::test
