#pragma once

// The repository interface of each kind of entity. Layers implement them under an instance name of the
// service locator: "accessControlApi" (server), "database" and "keyValue".

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/model/zone_rule.h"
#include "core/domain/repository/repository_interface.h"

namespace quorvel {

class UserRepositoryInterface : public RepositoryInterface<User> {};
class TokenRepositoryInterface : public RepositoryInterface<Token> {};
class DeviceRepositoryInterface : public RepositoryInterface<Device> {};
class SurveyRepositoryInterface : public RepositoryInterface<Survey> {};
class ZoneRuleRepositoryInterface : public RepositoryInterface<ZoneRule> {};
class ZoneEventRepositoryInterface : public RepositoryInterface<ZoneEvent> {};
class ZoneRepositoryInterface : public RepositoryInterface<Zone> {};
class ShowRepositoryInterface : public RepositoryInterface<Show> {};
class EventRepositoryInterface : public RepositoryInterface<Event> {};
class PriceRepositoryInterface : public RepositoryInterface<Price> {};
class ZonePriceRepositoryInterface : public RepositoryInterface<ZonePrice> {};
class GatePriceRepositoryInterface : public RepositoryInterface<GatePrice> {};
class GateRepositoryInterface : public RepositoryInterface<Gate> {};
class PartnerRepositoryInterface : public RepositoryInterface<Partner> {};
class AccessRightRepositoryInterface : public RepositoryInterface<AccessRight> {};
class BarcodeRepositoryInterface : public RepositoryInterface<Barcode> {};

class TicketRepositoryInterface : public RepositoryInterface<Ticket> {
public:
    // Tickets whose holder, barcode, e-mail or subscription number matches `text`.
    virtual QCoro::Task<std::vector<Ticket>> searchMultiple(Json criteria, std::optional<std::int64_t> limit,
                                                            std::string text) {
        (void)criteria, (void)limit, (void)text;
        throw NotImplementedError("searchMultiple");
    }
};

// The server's lookup of the tickets of a barcode in a zone, for a barcode the local database does not know.
class TicketByBarcodeRepositoryInterface : public RepositoryInterface<Ticket> {
public:
    // zone: the zone's identifier (IRI or bare id); group: the server group, always "withSameSubNumber".
    virtual QCoro::Task<std::vector<Ticket>> findByZoneAndBarcode(std::string zone, std::string barcode,
                                                                  std::string group) = 0;
};

// What the server's external verification is asked about one barcode.
struct ExternalCheckRequest {
    std::string agent;   // the agent's name; left out when empty
    std::string barcode; // as read
    std::string device;  // the registered device's IRI
    std::string mode;    // "scan_live" or "check"
    std::string zone;    // the zone's IRI
};

// The server's verification of a barcode of a ticket family it checks itself.
class ExternalScanRepositoryInterface : public RepositoryInterface<Ticket> {
public:
    // Exactly one ticket: the server's, or Ticket::empty() when the server has none to give.
    virtual QCoro::Task<std::vector<Ticket>> verifyExternalByBarcode(ExternalCheckRequest request) = 0;
};

class BarcodeAuditRepositoryInterface : public RepositoryInterface<BarcodeAudit> {
public:
    // The stamps still to be uploaded.
    virtual QCoro::Task<std::vector<BarcodeAudit>> findNotSynchronized() {
        throw NotImplementedError("findNotSynchronized");
    }
    // Stores what an upload learnt of a stamp read by findNotSynchronized (its id, status, attempt count,
    // last answer code and message) in the row it was read from, and nothing else of it; never adds a row.
    virtual QCoro::Task<void> saveUploadState(BarcodeAudit stamp) {
        (void)stamp;
        throw NotImplementedError("saveUploadState");
    }
    // The last survey answers.
    virtual QCoro::Task<std::vector<BarcodeAudit>> findWithSurveys(std::optional<std::int64_t> limit = 50) {
        (void)limit;
        throw NotImplementedError("findWithSurveys");
    }
};

} // namespace quorvel
