/*
 * Binds each resource to its server path and its fromJson reader, and leaves the requests
 * themselves to the shared ListRepository base. The macro writes the classes that differ in
 * nothing but entity and path. The two written out by hand override find, because they fix the
 * page asked for instead of taking it from the caller.
 */
#pragma once

// The server repositories that page and count their resource.

#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/http_client/repository/abstract_repository.h"

namespace quorvel::api {

// The entity name is pasted into others: Gate gives GateRepository, which implements
// GateRepositoryInterface and reads with Gate::fromJson, so these must exist under that pattern.
// The class ends without its semicolon, which each use supplies.
#define QUORVEL_LIST_REPOSITORY(Entity, endpointPath)                                                        \
    class Entity##Repository final : public ListRepository<Entity, Entity##RepositoryInterface> {            \
    public:                                                                                                  \
        explicit Entity##Repository(std::shared_ptr<AccessControlApiClientInterface> client)                 \
            : ListRepository(std::move(client), endpointPath, &Entity::fromJson) {}                          \
    }

QUORVEL_LIST_REPOSITORY(Ticket, "/api/ticket_optim/tickets");
QUORVEL_LIST_REPOSITORY(Partner, "/api/partners");
QUORVEL_LIST_REPOSITORY(Event, "/api/events");
QUORVEL_LIST_REPOSITORY(Show, "/api/catalog/shows");
QUORVEL_LIST_REPOSITORY(ZoneEvent, "/api/zone_events");
QUORVEL_LIST_REPOSITORY(ZoneRule, "/api/zone_rules");
QUORVEL_LIST_REPOSITORY(Gate, "/api/gates");
QUORVEL_LIST_REPOSITORY(GatePrice, "/api/gate_prices");
QUORVEL_LIST_REPOSITORY(ZonePrice, "/api/zone_prices");
QUORVEL_LIST_REPOSITORY(Price, "/api/catalog_optim/prices");
QUORVEL_LIST_REPOSITORY(Survey, "/api/surveys");

#undef QUORVEL_LIST_REPOSITORY

// The zones come in pages of 30, whatever limit the caller asks for.
class ZoneRepository final : public ListRepository<Zone, ZoneRepositoryInterface> {
public:
    static constexpr std::int64_t pageSize = 30;

    explicit ZoneRepository(std::shared_ptr<AccessControlApiClientInterface> client)
        : ListRepository(std::move(client), "/api/zones", &Zone::fromJson) {}

    // args.limit is dropped while criteria and offset pass through: limit 100 with offset 60 still
    // asks for 30 zones from 60. Offsets must therefore advance by pageSize.
    QCoro::Task<std::vector<Zone>> find(FindArgs args = {}) override {
        return getFromJson(std::move(args.criteria), pageSize, args.offset);
    }
};

// The access rights are read as the server's first page, whatever the caller asks for.
class AccessRightRepository final : public ListRepository<AccessRight, AccessRightRepositoryInterface> {
public:
    explicit AccessRightRepository(std::shared_ptr<AccessControlApiClientInterface> client)
        : ListRepository(std::move(client), "/api/scan/zone_access_rights", &AccessRight::fromJson) {}

    // The parameter has no name because nothing in it is used; a loop advancing its offset would
    // send the same request each time.
    QCoro::Task<std::vector<AccessRight>> find(FindArgs = {}) override {
        return getFromJson(std::nullopt, std::nullopt, std::nullopt);
    }
};

} // namespace quorvel::api
