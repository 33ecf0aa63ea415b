/*
 * Joins the venue's flat record lists once, in the constructor, so that a lookup needs only map
 * searches. Events and shows are copied because lists are added to them, while tickets and stamps
 * are kept as pointers into the venue. A find goes from the barcode to its ticket, builds the full
 * answer, then checks that the ticket's event takes place in the zone asked for.
 */
#include "tools/demo_server/online_ticket_lookup.h"

#include "core/domain/value_object/resource_id.h"

namespace quorvel::demo {

namespace endpoint = test::venue_endpoint;

OnlineTicketLookup::OnlineTicketLookup(const GeneratedVenue& venue) {
    for (const Json& event : venue.records(endpoint::events)) {
        // The event's own zoneEvents, if it has any, gives way to an empty list that the next loop
        // fills with the full records. Events therefore come first: at() throws for a zone event
        // whose event is unknown.
        Json& kept = _events[event.at("@id").get<std::string>()] = event;
        kept["zoneEvents"] = Json::array();
    }
    for (const Json& zoneEvent : venue.records(endpoint::zoneEvents)) {
        _events.at(zoneEvent.at("event").at("id").get<std::string>())["zoneEvents"].push_back(zoneEvent);
    }
    for (const Json& show : venue.records(endpoint::shows)) {
        Json& kept = _shows[show.at("@id").get<std::string>()] = show;
        kept["zoneRules"] = Json::array();
    }
    for (const Json& rule : venue.records(endpoint::zoneRules)) {
        // A rule without a show gives "" and is passed over, as is one whose show is unknown.
        if (const auto found = _shows.find(rule.value("show", "")); found != _shows.end()) {
            found->second["zoneRules"].push_back(rule);
        }
    }
    for (const Json& ticket : venue.records(endpoint::tickets)) {
        for (const std::string& barcode : test::barcodeValues(ticket)) {
            // A reprinted ticket is found by each of its barcodes; were two tickets to share one,
            // the later would win.
            _ticketOfBarcode[barcode] = &ticket;
        }
    }
    for (const Json& stamp : venue.records(endpoint::stamps)) {
        _stampsOfTicket[stamp.value("ticket", "")].push_back(&stamp);
    }
}

std::optional<std::vector<Json>> OnlineTicketLookup::find(const std::string& zoneId,
                                                          const std::string& barcode) const {
    const auto ticket = _ticketOfBarcode.find(barcode);
    if (ticket == _ticketOfBarcode.end()) {
        return std::nullopt;
    }
    Json found = answered(*ticket->second);
    // The server looks in the zone's events only.
    for (const Json& zoneEvent : found.at("show").at("event").at("zoneEvents")) {
        if (resource_id::lastSegment(zoneEvent.value("zone", "")) == zoneId) {
            // Moving found invalidates the list being looped over, which is harmless only because
            // the return leaves at once.
            return std::vector<Json>{std::move(found)};
        }
    }
    return std::nullopt;
}

Json OnlineTicketLookup::answered(const Json& ticket) const {
    Json answer = ticket;
    answer["show"] = _shows.at(ticket.at("showIri").get<std::string>());
    // The event id is read from the original ticket, as the answer's show has just been replaced.
    answer["show"]["event"] = _events.at(ticket.at("show").at("event").at("id").get<std::string>());
    answer["barcodeAudits"] = Json::array();
    if (const auto stamps = _stampsOfTicket.find(ticket.at("@id").get<std::string>());
        stamps != _stampsOfTicket.end()) {
        for (const Json* stamp : stamps->second) {
            answer["barcodeAudits"].push_back(*stamp);
        }
    }
    return answer;
}

} // namespace quorvel::demo
