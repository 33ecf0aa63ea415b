/*
 * Builds tickets and the records around them (barcodes, seats, persons, change events, partners)
 * from JSON and writes them back. Ticket is the hub: it reads its children, and most children can
 * carry a ticket again, so the readers call each other recursively until the input stops nesting.
 * Types with a fromJson defined here fix up the map there and then pass it to read, which takes
 * the keys as they stand. Calling read directly therefore skips the id copy and, for a ticket, the
 * default purchase time. Keys in each toJson mirror those in the matching read.
 */
#include "core/domain/model/ticket.h"

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/zone_rule.h"

namespace quorvel {

Ticket Ticket::fromJson(Json map) {
    // Both fix-ups have to happen before the map is moved into read, which looks for a finished
    // "id" and "purchasedAt".
    json::copyId(map);
    // Tickets without a purchase time are taken as bought at the epoch; an explicit null stays null.
    if (map.is_object() && !map.contains("purchasedAt"))
        map["purchasedAt"] = "1970-01-01T00:00:00+00:00";
    // A map that is not an object skips the default above and reaches read without a purchase time
    // added.
    return read(std::move(map));
}

// Takes the keys as they are, with no defaults. Apart from the id, the fields are read through the
// optional readers, so a nested ticket that holds just an id is accepted.
Ticket Ticket::read(Json map) {
    const JsonReader in(map, "Ticket");
    Ticket t;
    t.id = in.text("id");
    t.event = in.optionalRecord<Event>("event", Event::fromJson);
    t.show = in.optionalRecord<Show>("show", Show::fromJson);
    // The show can come as an embedded record, as an IRI text, or both. The two keys are read
    // independently and neither is filled from the other, so code that needs the show has to
    // consider both. The partner below works the same way.
    t.showIri = in.optionalText("showIri");
    t.partner = in.optionalRecord<Partner>("partner", Partner::fromJson);
    t.partnerIri = in.optionalText("partnerIri");
    // Owner, holder and change events go straight to their read function, without copyId, so their
    // id must already stand under "id". Seats and barcodes use fromJson and get the copy.
    t.owner = in.optionalRecord<Owner>("owner", Owner::read);
    t.holder = in.optionalRecord<Holder>("holder", Holder::read);
    // The lists stay optional here: an absent list remains none and is distinct from a list that
    // was sent empty. The zone rules rely on this for the audits, since they test for presence
    // before looping.
    t.seats = in.optionalRecordList<Seat>("seats", Seat::fromJson);
    t.barcodes = in.optionalRecordList<Barcode>("barcodes", Barcode::fromJson);
    t.barcodeRead = in.optionalRecord<Barcode>("barcodeRead", Barcode::fromJson);
    t.changeEvents = in.optionalRecordList<ChangeEvent>("changeEvents", ChangeEvent::read);
    t.status = in.optionalInteger("status");
    t.purchasedAt = in.optionalDateTime("purchasedAt");
    t.createdAt = in.optionalDateTime("createdAt");
    t.updatedAt = in.optionalDateTime("updatedAt");
    t.maxValidityStartAt = in.optionalDateTime("maxValidityStartAt");
    t.validityStartAt = in.optionalDateTime("validityStartAt");
    t.validityEndAt = in.optionalDateTime("validityEndAt");
    t.barcodeAudits = in.optionalRecordList<BarcodeAudit>("barcodeAudits", BarcodeAudit::fromJson);
    t.zoneRules = in.optionalRecordList<ZoneRule>("zoneRules", ZoneRule::fromJson);
    t.idxZoneRulesWithRemainingPass = in.optionalIntegerList("idxZoneRulesWithRemainingPass");
    t.passCount = in.optionalInteger("passCount");
    t.passRemaining = in.optionalInteger("passRemaining");
    t.isPriceExcluded = in.optionalBoolean("isPriceExcluded");
    t.isInsuranceRefund = in.optionalBoolean("isInsuranceRefund");
    t.insuranceRefundAt = in.optionalDateTime("insuranceRefundAt");
    t.gatesIdExcluded = in.optionalTextList("gatesIdExcluded");
    // These nested tickets go through fromJson, so each one lacking a purchase time also gets the
    // epoch. The texts "sellTicket" and "newTicket" are separate keys and are not derived from
    // these objects.
    t.sellTicketObject = in.optionalRecord<Ticket>("sellTicketObject", Ticket::fromJson);
    t.newTicketObject = in.optionalRecord<Ticket>("newTicketObject", Ticket::fromJson);
    t.sellTicket = in.optionalText("sellTicket");
    t.newTicket = in.optionalText("newTicket");
    t.isPriceProofRequired = in.optionalBoolean("isPriceProofRequired");
    t.priceProofDescriptions = in.optionalText("priceProofDescriptions");
    t.isExternal = in.optionalBoolean("isExternal");
    t.isScanExternal = in.optionalBoolean("isScanExternal");
    t.surveyZones = in.optionalRecordList<SurveyZone>("surveyZones", SurveyZone::fromJson);
    t.subImage = in.optionalText("subImage");
    t.subNumber = in.optionalText("subNumber");
    t.warningPassages = in.optionalInteger("warningPassages");
    t.scanBarcodeAuditSource = in.optionalInteger("scanBarcodeAuditSource");
    return t;
}

Json Ticket::toJson() const {
    // The argument equals the number of keys written below; adjust it when a field is added or
    // removed.
    Json map = json::object(41);
    map["id"] = id;
    map["event"] = json::value(event);
    map["show"] = json::value(show);
    map["showIri"] = json::value(showIri);
    map["partner"] = json::value(partner);
    map["partnerIri"] = json::value(partnerIri);
    map["owner"] = json::value(owner);
    map["holder"] = json::value(holder);
    map["seats"] = json::value(seats);
    map["barcodes"] = json::value(barcodes);
    map["barcodeRead"] = json::value(barcodeRead);
    map["changeEvents"] = json::value(changeEvents);
    map["status"] = json::value(status);
    // The key is written even when the ticket has no purchase time. When the result is read back
    // by fromJson the key is present, so the epoch default does not apply and the time does not
    // change from none to 1970.
    map["purchasedAt"] = json::value(purchasedAt);
    map["createdAt"] = json::value(createdAt);
    map["updatedAt"] = json::value(updatedAt);
    map["maxValidityStartAt"] = json::value(maxValidityStartAt);
    map["validityStartAt"] = json::value(validityStartAt);
    map["validityEndAt"] = json::value(validityEndAt);
    map["barcodeAudits"] = json::value(barcodeAudits);
    map["zoneRules"] = json::value(zoneRules);
    map["idxZoneRulesWithRemainingPass"] = json::value(idxZoneRulesWithRemainingPass);
    map["passCount"] = json::value(passCount);
    map["passRemaining"] = json::value(passRemaining);
    map["isPriceExcluded"] = json::value(isPriceExcluded);
    map["isInsuranceRefund"] = json::value(isInsuranceRefund);
    map["insuranceRefundAt"] = json::value(insuranceRefundAt);
    map["gatesIdExcluded"] = json::value(gatesIdExcluded);
    map["sellTicketObject"] = json::value(sellTicketObject);
    map["newTicketObject"] = json::value(newTicketObject);
    map["sellTicket"] = json::value(sellTicket);
    map["newTicket"] = json::value(newTicket);
    map["isPriceProofRequired"] = json::value(isPriceProofRequired);
    map["priceProofDescriptions"] = json::value(priceProofDescriptions);
    map["isExternal"] = json::value(isExternal);
    map["isScanExternal"] = json::value(isScanExternal);
    map["surveyZones"] = json::value(surveyZones);
    map["subImage"] = json::value(subImage);
    map["subNumber"] = json::value(subNumber);
    map["warningPassages"] = json::value(warningPassages);
    map["scanBarcodeAuditSource"] = json::value(scanBarcodeAuditSource);
    return map;
}

// Fills the counters, flags and main lists with neutral values, so that code testing for presence
// finds zero, false or an empty list. The dates, the nested event, show and persons, the survey
// zones and the excluded gates are left unset. The id is empty, so the result cannot be told apart
// from another placeholder by id.
Ticket Ticket::empty() {
    Ticket t;
    t.id = "";
    t.status = 2;
    // An empty list is assigned on purpose: a default Ticket has none here, which is a different
    // state from a present list without entries.
    t.seats = SeatList{};
    t.barcodes = BarcodeList{};
    t.changeEvents = ChangeEventList{};
    t.barcodeAudits = BarcodeAuditList{};
    t.zoneRules = ZoneRuleList{};
    t.idxZoneRulesWithRemainingPass = std::vector<std::int64_t>{};
    t.passCount = 0;
    t.passRemaining = 0;
    t.warningPassages = 0;
    t.isPriceExcluded = false;
    t.isInsuranceRefund = false;
    t.isPriceProofRequired = false;
    t.isExternal = false;
    t.isScanExternal = false;
    t.priceProofDescriptions = "";
    // The placeholder gets a barcode object of its own on each call, so changing one placeholder's
    // barcode does not affect another's. Its id stays the empty default and its ticket pointer
    // stays null, which avoids a cycle back to the ticket.
    auto barcode = std::make_shared<Barcode>();
    barcode->value = "";
    barcode->type = 1;
    barcode->status = 0;
    t.barcodeRead = std::move(barcode);
    return t;
}

Barcode Barcode::fromJson(Json map) {
    json::copyId(map);
    return read(std::move(map));
}

Barcode Barcode::read(Json map) {
    const JsonReader in(map, "Barcode");
    Barcode b;
    b.id = in.text("id");
    // A barcode inside a ticket may name its ticket again. That becomes a separate Ticket object
    // built from the nested JSON, not a pointer to the enclosing ticket, so changes to one do not
    // show in the other.
    b.ticket = in.optionalRecord<Ticket>("ticket", Ticket::fromJson);
    b.value = in.optionalText("value");
    b.type = in.optionalInteger("type");
    b.status = in.optionalInteger("status");
    b.createdAt = in.optionalDateTime("createdAt");
    b.updatedAt = in.optionalDateTime("updatedAt");
    return b;
}

Json Barcode::toJson() const {
    Json map = json::object(7);
    map["id"] = id;
    map["ticket"] = json::value(ticket);
    map["value"] = json::value(value);
    map["type"] = json::value(type);
    map["status"] = json::value(status);
    map["createdAt"] = json::value(createdAt);
    map["updatedAt"] = json::value(updatedAt);
    return map;
}

ChangeEvent ChangeEvent::read(Json map) {
    const JsonReader in(map, "ChangeEvent");
    ChangeEvent c;
    c.id = in.text("id");
    c.ticket = in.optionalRecord<Ticket>("ticket", Ticket::fromJson);
    c.type = in.optionalInteger("type");
    c.oldValue = in.optionalText("oldValue");
    c.createdAt = in.optionalDateTime("createdAt");
    return c;
}

Json ChangeEvent::toJson() const {
    Json map = json::object(5);
    map["id"] = id;
    map["ticket"] = json::value(ticket);
    map["type"] = json::value(type);
    map["oldValue"] = json::value(oldValue);
    map["createdAt"] = json::value(createdAt);
    return map;
}

// Fills the shared fields of a Holder or Owner in place. The map is taken by reference because the
// calling read function owns it and keeps it alive during the call. The record argument is the
// name given to the JsonReader, so each derived type reads under its own name.
void PersonFields::readFields(Json& map, std::string_view record) {
    const JsonReader in(map, record);
    id = in.text("id");
    ticket = in.optionalRecord<Ticket>("ticket", Ticket::fromJson);
    firstname = in.optionalText("firstname");
    lastname = in.optionalText("lastname");
    email = in.optionalText("email");
}

// Shared by both derived types and writes nothing that tells a holder from an owner; the key under
// which the ticket stores the result makes that distinction.
Json PersonFields::toJson() const {
    Json map = json::object(5);
    map["id"] = id;
    map["ticket"] = json::value(ticket);
    map["firstname"] = json::value(firstname);
    map["lastname"] = json::value(lastname);
    map["email"] = json::value(email);
    return map;
}

Holder Holder::read(Json map) {
    Holder holder;
    holder.readFields(map, "Holder");
    return holder;
}

Owner Owner::read(Json map) {
    Owner owner;
    owner.readFields(map, "Owner");
    return owner;
}

Seat Seat::fromJson(Json map) {
    json::copyId(map);
    return read(std::move(map));
}

Seat Seat::read(Json map) {
    const JsonReader in(map, "Seat");
    Seat s;
    s.id = in.text("id");
    s.ticket = in.optionalRecord<Ticket>("ticket", Ticket::fromJson);
    // As with the show of a ticket, the embedded price and the IRI text are read independently,
    // and either can be missing.
    s.price = in.optionalRecord<Price>("price", Price::fromJson);
    s.priceIri = in.optionalText("priceIri");
    s.number = in.optionalText("number");
    s.row = in.optionalText("row");
    s.block = in.optionalText("block");
    s.door = in.optionalText("door");
    return s;
}

Json Seat::toJson() const {
    Json map = json::object(8);
    map["id"] = id;
    map["ticket"] = json::value(ticket);
    map["price"] = json::value(price);
    map["priceIri"] = json::value(priceIri);
    map["number"] = json::value(number);
    map["row"] = json::value(row);
    map["block"] = json::value(block);
    map["door"] = json::value(door);
    return map;
}

Partner Partner::fromJson(Json map) {
    json::copyId(map);
    return read(std::move(map));
}

Partner Partner::read(Json map) {
    const JsonReader in(map, "Partner");
    // The braces fill the members by position, so the order here must follow the declaration: id
    // first, then name.
    return {in.text("id"), in.optionalText("name")};
}

Json Partner::toJson() const {
    Json map = json::object(2);
    map["id"] = id;
    map["name"] = json::value(name);
    return map;
}

} // namespace quorvel
