/*
 * Converts the catalogue records between JSON and structs. Each record that has an identifier
 * enters through fromJson, which adjusts the map and then calls read; read picks out the typed
 * fields, and toJson writes them back under the same keys. Records nest by naming each other's
 * factories, so reading one show can pull in its event, that event's zone events and their rules.
 * Records differ mainly in what fromJson does first: some only copy the identifier, while others
 * also turn a reference into an object or an object into a reference.
 */
#include "core/domain/model/catalogue.h"

#include "core/domain/model/survey.h"
#include "core/domain/model/zone_rule.h"

namespace quorvel {

namespace {

// Records whose only normalisation is the identifier copy.
template <class R> R readWithIdCopy(Json map) {
    // copyId changes the map in place, so it must run before the move hands the map over. R only
    // needs a static read(Json), which lets one template serve the plain records; a record that
    // needs more preparation has its own fromJson body.
    json::copyId(map);
    return R::read(std::move(map));
}

} // namespace

Venue Venue::fromJson(Json map) {
    return readWithIdCopy<Venue>(std::move(map));
}

Venue Venue::read(Json map) {
    const JsonReader in(map, "Venue");
    // The braces fill the members in declaration order. Name and town have the same type, so
    // reordering them in the struct without changing this line would still compile and swap their
    // values.
    return {in.text("id"), in.optionalText("name"), in.optionalText("town")};
}

Json Venue::toJson() const {
    Json map = json::object(3);
    map["id"] = id;
    map["name"] = json::value(name);
    map["town"] = json::value(town);
    return map;
}

Promoter Promoter::fromJson(Json map) {
    return readWithIdCopy<Promoter>(std::move(map));
}

Promoter Promoter::read(Json map) {
    const JsonReader in(map, "Promoter");
    return {in.text("id"), in.optionalText("name")};
}

Json Promoter::toJson() const {
    Json map = json::object(2);
    map["id"] = id;
    map["name"] = json::value(name);
    return map;
}

// The figures carry no identifier, so there is nothing to normalise and no fromJson; Event::read
// passes this function directly as the factory.
EventStats EventStats::read(Json map) {
    const JsonReader in(map, "EventStats");
    // Positional again: the two counts and the two dates are pairs of equal type, so their order
    // here must follow the struct.
    return {in.optionalInteger("ticketNumber"), in.optionalInteger("showNumber"),
            in.optionalDateTime("showFirstStartAt"), in.optionalDateTime("showLastStartAt"),
            in.optionalTextList("venueNames")};
}

Json EventStats::toJson() const {
    Json map = json::object(5);
    map["ticketNumber"] = json::value(ticketNumber);
    map["showNumber"] = json::value(showNumber);
    map["showFirstStartAt"] = json::value(showFirstStartAt);
    map["showLastStartAt"] = json::value(showLastStartAt);
    map["venueNames"] = json::value(venueNames);
    return map;
}

Event Event::fromJson(Json map) {
    return readWithIdCopy<Event>(std::move(map));
}

Event Event::read(Json map) {
    const JsonReader in(map, "Event");
    Event event;
    event.id = in.text("id");
    event.name = in.optionalText("name");
    // Events and zone events can contain each other: ZoneEvent::read in turn uses Event::fromJson.
    // Reading follows the nesting of the incoming document. The list stays optional here, unlike
    // the rules of a ZoneEvent.
    event.zoneEvents = in.optionalRecordList<ZoneEvent>("zoneEvents", ZoneEvent::fromJson);
    event.stats = in.optionalRecord<EventStats>("stats", EventStats::read);
    event.type = in.optionalInteger("type");
    return event;
}

Json Event::toJson() const {
    Json map = json::object(5);
    map["id"] = id;
    map["name"] = json::value(name);
    map["zoneEvents"] = json::value(zoneEvents);
    map["stats"] = json::value(stats);
    map["type"] = json::value(type);
    return map;
}

Show Show::fromJson(Json map) {
    json::copyId(map);
    // Only the event is converted from a reference. Venue and promoter go to read in the form they
    // arrived in, so a source that sends them as IRIs would need the same step here.
    json::referenceToObject(map, "event");
    return read(std::move(map));
}

Show Show::read(Json map) {
    const JsonReader in(map, "Show");
    Show show;
    show.id = in.text("id");
    show.event = in.optionalRecord<Event>("event", Event::fromJson);
    show.venue = in.optionalRecord<Venue>("venue", Venue::fromJson);
    show.promoter = in.optionalRecord<Promoter>("promoter", Promoter::fromJson);
    show.startAt = in.optionalDateTime("startAt");
    show.endAt = in.optionalDateTime("endAt");
    show.status = in.optionalInteger("status");
    // Kept as an optional, so a show without rules in its map can be told apart from one with an
    // empty list.
    show.zoneRules = in.optionalRecordList<ZoneRule>("zoneRules", ZoneRule::fromJson);
    show.nbTickets = in.optionalInteger("nbTickets");
    show.name = in.optionalText("name");
    show.activationPeriodDay = in.optionalInteger("activationPeriodDay");
    show.validityPeriodDay = in.optionalInteger("validityPeriodDay");
    return show;
}

Json Show::toJson() const {
    Json map = json::object(12);
    map["id"] = id;
    map["event"] = json::value(event);
    map["venue"] = json::value(venue);
    map["promoter"] = json::value(promoter);
    map["startAt"] = json::value(startAt);
    map["endAt"] = json::value(endAt);
    map["status"] = json::value(status);
    map["zoneRules"] = json::value(zoneRules);
    map["nbTickets"] = json::value(nbTickets);
    map["name"] = json::value(name);
    map["activationPeriodDay"] = json::value(activationPeriodDay);
    map["validityPeriodDay"] = json::value(validityPeriodDay);
    return map;
}

Zone Zone::fromJson(Json map) {
    return readWithIdCopy<Zone>(std::move(map));
}

Zone Zone::read(Json map) {
    const JsonReader in(map, "Zone");
    Zone zone;
    zone.id = in.text("id");
    zone.name = in.optionalText("name");
    zone.active = in.optionalBoolean("active");
    zone.image = in.optionalText("image");
    zone.surveyZones = in.optionalRecordList<SurveyZone>("surveyZones", SurveyZone::fromJson);
    // The zone events are held as texts, not records, so reading a zone does not load them and
    // does not lead back to the zone.
    zone.zoneEventsIri = in.optionalTextList("zoneEventsIri");
    return zone;
}

Json Zone::toJson() const {
    Json map = json::object(6);
    map["id"] = id;
    map["name"] = json::value(name);
    map["active"] = json::value(active);
    map["image"] = json::value(image);
    map["surveyZones"] = json::value(surveyZones);
    map["zoneEventsIri"] = json::value(zoneEventsIri);
    return map;
}

// Prepares the two relations in opposite directions: the event must end up as an object, because
// read requires a record there, while the zone must end up as a text. For example, "zone": {"@id":
// "/zones/7", "name": "Hall"} becomes "zone": "/zones/7", and the name is dropped.
ZoneEvent ZoneEvent::fromJson(Json map) {
    json::copyId(map);
    // The key lookups and the insertion below need an object; anything else skips them and goes to
    // read. A missing or null event is replaced by an object with an empty id, which keeps the
    // promise that the event pointer is set after reading.
    if (map.is_object()) {
        const auto event = map.find("event");
        if (event == map.end() || event->is_null())
            map["event"] = Json{{"id", ""}};
        else
            json::referenceToObject(map, "event");
        // A zone embedded as an object is kept as its IRI.
        if (const auto zone = map.find("zone");
            zone != map.end() && !zone->is_string() && zone->is_object()) {
            // The identifier lives inside the object being replaced, so it is copied into a new
            // value before the assignment. An embedded zone without a text "@id" is left as it is.
            if (const auto id = zone->find("@id"); id != zone->end() && id->is_string())
                *zone = Json(*id);
        }
    }
    return read(std::move(map));
}

ZoneEvent ZoneEvent::read(Json map) {
    const JsonReader in(map, "ZoneEvent");
    ZoneEvent zoneEvent;
    zoneEvent.id = in.text("id");
    zoneEvent.zone = in.text("zone");
    zoneEvent.event = in.record<Event>("event", Event::fromJson);
    // An absent list becomes an empty one, so callers can loop without a check. The difference is
    // not kept: toJson writes a list in both cases.
    zoneEvent.zoneRules =
        in.optionalRecordList<ZoneRule>("zoneRules", ZoneRule::fromJson).value_or(ZoneRuleList{});
    // Absent counts as false, so the external check applies only when the map asks for it.
    zoneEvent.isExternalCheck = in.optionalBoolean("isExternalCheck").value_or(false);
    return zoneEvent;
}

Json ZoneEvent::toJson() const {
    Json map = json::object(5);
    map["id"] = id;
    map["zone"] = zone;
    map["event"] = json::value(event);
    map["zoneRules"] = json::value(zoneRules);
    map["isExternalCheck"] = isExternalCheck;
    return map;
}

Price Price::fromJson(Json map) {
    return readWithIdCopy<Price>(std::move(map));
}

Price Price::read(Json map) {
    const JsonReader in(map, "Price");
    Price price;
    price.id = in.text("id");
    price.valueCents = in.optionalInteger("valueCents");
    price.name = in.optionalText("name");
    price.currencyCode = in.optionalText("currencyCode");
    price.isProofRequired = in.optionalBoolean("isProofRequired");
    price.proofDescription = in.optionalText("proofDescription");
    // The survey is read as a nested record, and fromJson does not convert a reference for it,
    // unlike the price of a GatePrice.
    price.survey = in.optionalRecord<Survey>("survey", Survey::fromJson);
    price.surveyMode = in.optionalText("surveyMode");
    return price;
}

Json Price::toJson() const {
    Json map = json::object(8);
    map["id"] = id;
    map["valueCents"] = json::value(valueCents);
    map["name"] = json::value(name);
    map["currencyCode"] = json::value(currencyCode);
    map["isProofRequired"] = json::value(isProofRequired);
    map["proofDescription"] = json::value(proofDescription);
    map["survey"] = json::value(survey);
    map["surveyMode"] = json::value(surveyMode);
    return map;
}

GatePrice GatePrice::fromJson(Json map) {
    json::copyId(map);
    // The price may come as an IRI, and read requires a record, so it is turned into an object
    // first.
    json::referenceToObject(map, "price");
    return read(std::move(map));
}

GatePrice GatePrice::read(Json map) {
    const JsonReader in(map, "GatePrice");
    GatePrice gatePrice;
    // The link's own id may be absent, whereas price and type are read with the required forms.
    // The gate stays a text, so reading Gate, GatePrice and Price does not loop back to the gate.
    gatePrice.id = in.optionalText("id");
    gatePrice.gate = in.optionalText("gate");
    gatePrice.price = in.record<Price>("price", Price::fromJson);
    gatePrice.type = in.integer("type");
    return gatePrice;
}

Json GatePrice::toJson() const {
    Json map = json::object(4);
    map["id"] = json::value(id);
    map["gate"] = json::value(gate);
    map["price"] = json::value(price);
    map["type"] = type;
    return map;
}

ZonePrice ZonePrice::fromJson(Json map) {
    return readWithIdCopy<ZonePrice>(std::move(map));
}

ZonePrice ZonePrice::read(Json map) {
    const JsonReader in(map, "ZonePrice");
    // The price stays an IRI here, so the plain identifier copy is enough. This is the counterpart
    // of GatePrice, where the same key holds a whole record.
    return {in.optionalText("id"), in.text("price"), in.integer("type")};
}

Json ZonePrice::toJson() const {
    Json map = json::object(3);
    map["id"] = json::value(id);
    map["price"] = price;
    map["type"] = type;
    return map;
}

Gate Gate::fromJson(Json map) {
    return readWithIdCopy<Gate>(std::move(map));
}

Gate Gate::read(Json map) {
    const JsonReader in(map, "Gate");
    Gate gate;
    gate.id = in.text("id");
    gate.name = in.optionalText("name");
    gate.active = in.optionalBoolean("active");
    gate.gatePrices = in.optionalRecordList<GatePrice>("gatePrices", GatePrice::fromJson);
    return gate;
}

Json Gate::toJson() const {
    Json map = json::object(4);
    map["id"] = id;
    map["name"] = json::value(name);
    map["active"] = json::value(active);
    map["gatePrices"] = json::value(gatePrices);
    return map;
}

AccessRight AccessRight::fromJson(Json map) {
    return readWithIdCopy<AccessRight>(std::move(map));
}

AccessRight AccessRight::read(Json map) {
    const JsonReader in(map, "AccessRight");
    AccessRight right;
    right.id = in.text("id");
    // Zone and show are expected as embedded records; fromJson only copies the identifier and
    // converts no references for them.
    right.zone = in.optionalRecord<Zone>("zone", Zone::fromJson);
    right.show = in.optionalRecord<Show>("show", Show::fromJson);
    right.passCount = in.optionalInteger("passCount");
    right.passRemaining = in.optionalInteger("passRemaining");
    right.status = in.optionalInteger("status");
    right.startAt = in.optionalDateTime("startAt");
    right.endAt = in.optionalDateTime("endAt");
    return right;
}

Json AccessRight::toJson() const {
    // As in the other toJson methods, the number matches the keys assigned below, and a key is
    // written for each field whether or not it has a value.
    Json map = json::object(8);
    map["id"] = id;
    map["zone"] = json::value(zone);
    map["show"] = json::value(show);
    map["passCount"] = json::value(passCount);
    map["passRemaining"] = json::value(passRemaining);
    map["status"] = json::value(status);
    map["startAt"] = json::value(startAt);
    map["endAt"] = json::value(endAt);
    return map;
}

} // namespace quorvel
