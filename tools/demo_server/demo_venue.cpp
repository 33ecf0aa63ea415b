#include "tools/demo_server/demo_venue.h"

#include "core/domain/value_object/resource_id.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace quorvel::demo {

namespace {

namespace endpoint = test::venue_endpoint;

// What the samples are chosen by: the relations of a ticket, read once from the venue.
class DemoVenueFacts {
public:
    explicit DemoVenueFacts(const GeneratedVenue& venue) {
        for (const Json& zoneEvent : venue.records(endpoint::zoneEvents)) {
            if (zoneEvent.value("zone", "") == venue.mainZone && zoneEvent.value("isExternalCheck", false)) {
                _externalEvents.insert(zoneEvent.at("event").at("id").get<std::string>());
            }
        }
        for (const Json& zonePrice : venue.records(endpoint::zonePrices)) {
            if (zonePrice.value("zone", "") == venue.mainZone) {
                const Json& price = zonePrice.at("price");
                _excludedAtMainZone.insert(price.is_object() ? price.at("id").get<std::string>()
                                                             : price.get<std::string>());
            }
        }
        for (const Json& price : venue.records(endpoint::prices)) {
            const std::string id = price.at("@id").get<std::string>();
            if (price.value("isProofRequired", false)) {
                _proofPrices.insert(id);
            }
            if (price.contains("survey")) {
                _surveyPrices.insert(id);
            }
        }
        for (const Json& stamp : venue.records(endpoint::stamps)) {
            _stampedBarcodes.insert(stamp.value("barcode", ""));
        }
        // The shows of the venue's first day, today's: those the default period (today) downloads, and the
        // externally checked one.
        std::optional<DateTime> firstDay;
        for (const Json& show : venue.records(endpoint::shows)) {
            const auto start = DateTime::tryParse(show.value("startAt", ""));
            if (start && (!firstDay || start->isBefore(*firstDay))) {
                firstDay = start;
            }
        }
        for (const Json& show : venue.records(endpoint::shows)) {
            const auto start = DateTime::tryParse(show.value("startAt", ""));
            if (start && firstDay && !start->isAfter(*firstDay)) {
                _firstDayShows.insert(show.at("@id").get<std::string>());
            }
        }
    }

    bool isExternal(const Json& ticket) const {
        return _externalEvents.count(ticket.at("show").at("event").at("id").get<std::string>()) > 0;
    }
    bool isOfFirstDay(const Json& ticket) const {
        return _firstDayShows.count(ticket.value("showIri", "")) > 0;
    }
    bool isStamped(const std::string& barcode) const { return _stampedBarcodes.count(barcode) > 0; }
    // Entered with nothing in the way: one barcode, not cancelled, never stamped, no subscription, and no
    // price that is excluded, asks a proof or asks a survey.
    bool isPlain(const Json& ticket) const {
        const Json& barcodes = ticket.at("barcodes");
        return ticket.value("status", 0) == 0 && barcodes.size() == 1 &&
               !isStamped(barcodes.front().at("value").get<std::string>()) && !ticket.contains("subNumber") &&
               !anyPriceIn(ticket, _excludedAtMainZone) && !anyPriceIn(ticket, _proofPrices) &&
               !anyPriceIn(ticket, _surveyPrices);
    }
    bool anyPriceIn(const Json& ticket, const std::set<std::string>& prices) const {
        for (const Json& seat : ticket.value("seats", Json::array())) {
            if (prices.count(seat.value("priceIri", "")) > 0) {
                return true;
            }
        }
        return false;
    }
    const std::set<std::string>& excludedAtMainZone() const { return _excludedAtMainZone; }
    const std::set<std::string>& proofPrices() const { return _proofPrices; }
    const std::set<std::string>& surveyPrices() const { return _surveyPrices; }

private:
    std::set<std::string> _externalEvents;
    std::set<std::string> _excludedAtMainZone;
    std::set<std::string> _proofPrices;
    std::set<std::string> _surveyPrices;
    std::set<std::string> _stampedBarcodes;
    std::set<std::string> _firstDayShows;
};

bool coversNow(const Json& ticket, DateTime now) {
    const auto start = DateTime::tryParse(ticket.value("validityStartAt", ""));
    const auto end = DateTime::tryParse(ticket.value("validityEndAt", ""));
    return start && end && !now.isBefore(*start) && !now.isAfter(*end);
}

// The kind a ticket's barcode stands for at the main zone, or "" when it shows nothing worth a sample. Every
// sample is of today's shows: the default road downloads them, and the server checks the external one.
std::string kindOf(const DemoVenueFacts& facts, const Json& ticket, const Json& barcode, DateTime now) {
    if (!facts.isOfFirstDay(ticket)) {
        return "";
    }
    if (facts.isExternal(ticket)) {
        // Found online and judged like a downloaded ticket: one that enters now, at any gate.
        return facts.isPlain(ticket) && coversNow(ticket, now) ? sample_kind::external : "";
    }
    if (!coversNow(ticket, now)) {
        return facts.isPlain(ticket) ? sample_kind::notValidToday : "";
    }
    const bool reprinted = ticket.at("barcodes").size() > 1;
    if (ticket.value("status", 0) != 0) {
        return reprinted ? "" : sample_kind::cancelledTicket;
    }
    if (barcode.value("status", 0) != 0) {
        return sample_kind::cancelledBarcode;
    }
    if (reprinted) {
        return "";
    }
    const bool excluded = facts.anyPriceIn(ticket, facts.excludedAtMainZone());
    const bool proof = facts.anyPriceIn(ticket, facts.proofPrices());
    const bool survey = facts.anyPriceIn(ticket, facts.surveyPrices());
    const bool stamped = facts.isStamped(barcode.at("value").get<std::string>());
    if (excluded) {
        return stamped ? "" : sample_kind::otherZone;
    }
    if (stamped) {
        return sample_kind::alreadyEntered;
    }
    if (ticket.contains("subNumber")) {
        // Meant to enter at once: a reduced price would warn for its proof, a price's survey would hold it.
        return proof || survey ? "" : sample_kind::subscription;
    }
    if (proof) {
        return sample_kind::proof;
    }
    return survey ? sample_kind::survey : sample_kind::valid;
}

std::string noteOf(const std::string& kind) {
    static const std::map<std::string, std::string> notes{
        {sample_kind::valid, "enters once; a second scan says already entered"},
        {sample_kind::survey, "its price asks a survey, which holds the entry until it is answered"},
        {sample_kind::alreadyEntered, "entered earlier at Gate A as often as its show's rule allows"},
        {sample_kind::notValidToday, "of today's show, but its validity starts tomorrow"},
        {sample_kind::otherZone, "its price is not sold at the main zone"},
        {sample_kind::cancelledTicket, "the ticket was cancelled"},
        {sample_kind::cancelledBarcode, "replaced by a reprint of the ticket"},
        {sample_kind::proof, "reduced price: proof asked at Gate A, refused at Gate B"},
        {sample_kind::subscription, "holds a subscription number"},
        {sample_kind::external, "of the event the server checks: not downloaded, found by the online lookup"},
        {sample_kind::unknown, "not a barcode of the venue"},
    };
    return notes.at(kind);
}

// A ticket is judged by its show's rules when the show has any: the venue's stamps go on the main zone's
// rule of the ticket's show, each ticket entered as often as that rule allows, so that a stamped ticket is
// refused as already entered rather than let in again. Every entry lies before `now`: the stamp download
// stops at the server's date, and an entry still to come would be left out of the count.
void enterStampedTicketsToTheLimit(GeneratedVenue& venue, DateTime now) {
    std::map<std::string, std::string> mainZoneEventOf; // event -> its zone event at the main zone
    for (const Json& zoneEvent : venue.records(endpoint::zoneEvents)) {
        if (zoneEvent.value("zone", "") == venue.mainZone) {
            mainZoneEventOf[zoneEvent.at("event").at("id").get<std::string>()] =
                zoneEvent.at("@id").get<std::string>();
        }
    }
    std::map<std::pair<std::string, std::string>, const Json*> ruleOf; // (zone event, show) -> rule
    for (const Json& rule : venue.records(endpoint::zoneRules)) {
        if (rule.contains("show")) {
            ruleOf[{rule.value("zoneEvent", ""), rule.value("show", "")}] = &rule;
        }
    }
    std::map<std::string, const Json*> ticketOf;
    for (const Json& ticket : venue.records(endpoint::tickets)) {
        ticketOf[ticket.at("@id").get<std::string>()] = &ticket;
    }
    std::vector<Json>& stamps = venue.collections.at(endpoint::stamps);
    std::int64_t lastId = 0;
    for (const Json& stamp : stamps) {
        lastId = std::max<std::int64_t>(
            lastId, std::stoll(resource_id::lastSegment(stamp.at("@id").get<std::string>())));
    }
    const DateTime latestEntry = now.toUtc().subtract(std::chrono::minutes(1));
    std::vector<Json> earlier;
    for (Json& stamp : stamps) {
        const Json& ticket = *ticketOf.at(stamp.at("ticket").get<std::string>());
        const std::string event = ticket.at("show").at("event").at("id").get<std::string>();
        const Json& rule = *ruleOf.at({mainZoneEventOf.at(event), ticket.at("showIri").get<std::string>()});
        stamp["zoneRule"] = rule.at("@id");
        DateTime last = DateTime::parse(stamp.at("compostedAt").get<std::string>());
        if (last.isAfter(latestEntry)) {
            last = latestEntry;
            const std::string at = last.toIso8601String();
            stamp["compostedAt"] = at;
            stamp["createdAt"] = at;
            stamp["updatedAt"] = at;
        }
        for (std::int64_t entry = 1; entry < rule.value("allowedPassages", 1); ++entry) {
            Json before = stamp;
            const std::string at = last.subtract(std::chrono::minutes(20 * entry)).toIso8601String();
            before["@id"] = endpoint::stamps.toStdString() + "/" + std::to_string(++lastId);
            before["compostedAt"] = at;
            before["createdAt"] = at;
            before["updatedAt"] = at;
            earlier.push_back(std::move(before));
        }
    }
    stamps.insert(stamps.end(), std::make_move_iterator(earlier.begin()),
                  std::make_move_iterator(earlier.end()));
}

// The venue's tickets are all valid around their own show. Some of today's tickets are made valid only from
// tomorrow on, so that the default period (today) downloads tickets its scans refuse as not valid today: one
// plain ticket in four of today's downloaded show.
void makeSomeOfTodaysTicketsValidFromTomorrow(GeneratedVenue& venue) {
    const DemoVenueFacts facts(venue);
    const std::chrono::hours day(24);
    int plain = 0;
    for (Json& ticket : venue.collections.at(endpoint::tickets)) {
        if (!facts.isOfFirstDay(ticket) || facts.isExternal(ticket) || !facts.isPlain(ticket) ||
            ++plain % 4 != 0) {
            continue;
        }
        for (const char* bound : {"validityStartAt", "validityEndAt"}) {
            ticket[bound] = DateTime::parse(ticket.at(bound).get<std::string>()).add(day).toIso8601String();
        }
    }
}

} // namespace

const DemoAccount& demoAgent() {
    static const DemoAccount account{
        "agent@demo.quorvel.invalid", "demo-agent",
        Json{{"@id", "/api/users/1"},
             {"email", "agent@demo.quorvel.invalid"},
             {"username", "Demo agent"},
             {"active", true},
             {"roles",
              {"ROLE_SCAN_BASIC", "ROLE_SCAN_MARK_DOWN", "ROLE_SCAN_UPDATE_SETTINGS",
               "ROLE_SCAN_UPDATE_ADVANCED_SETTINGS"}}}};
    return account;
}

const DemoAccount& refusedAgent() {
    static const DemoAccount account{"box-office@demo.quorvel.invalid", "demo-refused",
                                     Json{{"@id", "/api/users/2"},
                                          {"email", "box-office@demo.quorvel.invalid"},
                                          {"username", "Box office"},
                                          {"active", true},
                                          {"roles", {"ROLE_USER", "ROLE_BOX_OFFICE"}}}};
    return account;
}

GeneratedVenue generateDemoVenue(const DemoVenueOptions& options, DateTime now) {
    using std::chrono::hours;
    constexpr std::int64_t hourMicros = 3'600'000'000;
    const std::int64_t hour = now.microsecondsSinceEpoch() / hourMicros * hourMicros;
    test::VenueOptions venue;
    venue.seed = options.seed;
    venue.tickets = options.tickets;
    venue.events = options.events;
    // A price of each kind: with a survey, not sold at the main zone, plain, and reduced with a proof.
    venue.pricesPerShow = 4;
    // At the next full hour, unless that is tomorrow already: a device choosing "today to tomorrow" must find
    // both days' shows whatever the hour the demo starts at, so a start in the day's last hour keeps its
    // hour.
    const auto localDay = [](std::int64_t micros) {
        return QDateTime::fromMSecsSinceEpoch(micros / 1000).toLocalTime().date();
    };
    const bool nextHourIsTomorrow = localDay(hour + hourMicros) != localDay(now.microsecondsSinceEpoch());
    venue.firstShowAt = DateTime::fromMicros(nextHourIsTomorrow ? hour : hour + hourMicros, true);
    // Every record was last changed in the past 30 days, so the first download takes them all.
    venue.updatedFrom = DateTime::fromMicros(hour, true).subtract(hours(24 * 30));
    // Its externally checked sample can be let in today.
    venue.externalEventFirst = true;
    GeneratedVenue generated = test::generateVenue(venue);
    enterStampedTicketsToTheLimit(generated, now);
    makeSomeOfTodaysTicketsValidFromTomorrow(generated);
    return generated;
}

std::vector<SampleBarcode> pickSampleBarcodes(const GeneratedVenue& venue, DateTime now, int perKind) {
    const DemoVenueFacts facts(venue);
    const std::vector<std::string> kinds{sample_kind::valid,
                                         sample_kind::survey,
                                         sample_kind::alreadyEntered,
                                         sample_kind::notValidToday,
                                         sample_kind::otherZone,
                                         sample_kind::cancelledTicket,
                                         sample_kind::cancelledBarcode,
                                         sample_kind::proof,
                                         sample_kind::subscription,
                                         sample_kind::external};
    std::map<std::string, std::vector<std::string>> found;
    for (const Json& ticket : venue.records(endpoint::tickets)) {
        for (const Json& barcode : ticket.value("barcodes", Json::array())) {
            const std::string kind = kindOf(facts, ticket, barcode, now);
            if (!kind.empty() && found[kind].size() < static_cast<std::size_t>(perKind)) {
                found[kind].push_back(barcode.at("value").get<std::string>());
            }
        }
    }
    std::vector<SampleBarcode> samples;
    for (const std::string& kind : kinds) {
        for (const std::string& barcode : found[kind]) {
            samples.push_back({kind, barcode, noteOf(kind)});
        }
    }
    // Generated barcodes start with the seed's three digits, never with 0.
    samples.push_back({sample_kind::unknown, "0000000000000", noteOf(sample_kind::unknown)});
    return samples;
}

} // namespace quorvel::demo
