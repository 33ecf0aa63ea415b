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

class BarcodeAuditRepositoryInterface : public RepositoryInterface<BarcodeAudit> {
public:
    // The stamps still to be uploaded.
    virtual QCoro::Task<std::vector<BarcodeAudit>> findNotSynchronized() {
        throw NotImplementedError("findNotSynchronized");
    }
    // The last survey answers.
    virtual QCoro::Task<std::vector<BarcodeAudit>> findWithSurveys(std::optional<std::int64_t> limit = 50) {
        (void)limit;
        throw NotImplementedError("findWithSurveys");
    }
};

} // namespace quorvel
