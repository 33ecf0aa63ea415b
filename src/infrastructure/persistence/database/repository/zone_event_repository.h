/*
 * Keeps zone events in the process's database, with a filtered, paged search and a lookup by id.
 */
#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class ZoneEventRepository final : public db::AbstractRepository<ZoneEvent, ZoneEventRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    QCoro::Task<std::vector<ZoneEvent>> find(FindArgs args = {}) override {
        co_return myDatabase().findZoneEvents(args.criteria, args.limit, args.offset);
    }
    QCoro::Task<std::optional<ZoneEvent>> findOne(std::string id) override {
        co_return myDatabase().findZoneEventById(id);
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<ZoneEvent> zoneEvents) override {
        // The scope takes the same database as the write below, and the repository's shared
        // pointer keeps that database alive while the repository exists.
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllZoneEvents(zoneEvents);
        co_return;
    }
    // Runs outside the scope that the insert opens for server copies.
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllZoneEvents();
        co_return;
    }
};

} // namespace quorvel::db
