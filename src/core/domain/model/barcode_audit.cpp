/*
 * Turns a stamp from JSON into a BarcodeAudit and back. Input enters through fromJson, which
 * normalises the map in place and passes it to read, where the fields are filled from it; toJson
 * writes the same keys again. Nested records go through their own factories, so the headers that
 * define them are included here: the forward declarations are not enough to name Ticket::fromJson
 * and its like.
 */
#include "core/domain/model/barcode_audit.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/model/zone_rule.h"

namespace quorvel {

BarcodeAudit BarcodeAudit::fromJson(Json map) {
    // Both normalising steps must come before read, which takes the relations as objects. A ticket
    // sent as a plain IRI string is an object by the time Ticket::fromJson gets it. A new relation
    // that may arrive as an IRI has to join the list below as well as read.
    json::copyId(map);
    // Relations may arrive as IRIs; their factories then read id-only objects.
    for (const char* relation : {"surveyOption", "ticket", "zoneRule", "device", "gate", "zone"})
        json::referenceToObject(map, relation);
    return read(std::move(map));
}

BarcodeAudit BarcodeAudit::read(Json map) {
    const JsonReader in(map, "BarcodeAudit");
    // localRowId is not filled here, so a stamp built from JSON has none until other code sets it.
    BarcodeAudit a;
    a.id = in.text("id");
    a.ticket = in.optionalRecord<Ticket>("ticket", Ticket::fromJson);
    a.zoneRule = in.optionalRecord<ZoneRule>("zoneRule", ZoneRule::fromJson);
    a.device = in.optionalRecord<Device>("device", Device::fromJson);
    a.barcode = in.optionalText("barcode");
    a.type = in.optionalInteger("type");
    a.status = in.optionalInteger("status");
    a.agent = in.optionalText("agent");
    a.compostedAt = in.optionalDateTime("compostedAt");
    a.createdAt = in.optionalDateTime("createdAt");
    a.updatedAt = in.optionalDateTime("updatedAt");
    a.cancelBarcodeAudit = in.optionalText("cancelBarcodeAudit");
    a.gate = in.optionalRecord<Gate>("gate", Gate::fromJson);
    a.nbPostHttp = in.optionalInteger("nbPostHttp");
    a.lastCodeHttp = in.optionalInteger("lastCodeHttp");
    a.lastErrorHttp = in.optionalText("lastErrorHttp");
    a.additionalInfo = in.optionalText("additionalInfo");
    a.surveyOption = in.optionalRecord<SurveyOption>("surveyOption", SurveyOption::fromJson);
    a.zone = in.optionalRecord<Zone>("zone", Zone::fromJson);
    a.source = in.optionalInteger("source");
    return a;
}

Json BarcodeAudit::toJson() const {
    // The argument equals the number of keys assigned below. A new field needs its key here and in
    // read, or it is lost on a round trip.
    Json map = json::object(20);
    map["id"] = id;
    map["ticket"] = json::value(ticket);
    map["zoneRule"] = json::value(zoneRule);
    map["device"] = json::value(device);
    map["barcode"] = json::value(barcode);
    map["type"] = json::value(type);
    map["status"] = json::value(status);
    map["agent"] = json::value(agent);
    map["compostedAt"] = json::value(compostedAt);
    map["createdAt"] = json::value(createdAt);
    map["updatedAt"] = json::value(updatedAt);
    map["cancelBarcodeAudit"] = json::value(cancelBarcodeAudit);
    map["gate"] = json::value(gate);
    map["nbPostHttp"] = json::value(nbPostHttp);
    map["lastCodeHttp"] = json::value(lastCodeHttp);
    map["lastErrorHttp"] = json::value(lastErrorHttp);
    map["additionalInfo"] = json::value(additionalInfo);
    map["surveyOption"] = json::value(surveyOption);
    map["zone"] = json::value(zone);
    map["source"] = json::value(source);
    return map;
}

} // namespace quorvel
