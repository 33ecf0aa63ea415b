/*
 * Keeps zone prices in the process's database, passing a search's criteria and page bounds
 * straight to the query.
 */
#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class ZonePriceRepository final : public db::AbstractRepository<ZonePrice, ZonePriceRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    QCoro::Task<std::vector<ZonePrice>> find(FindArgs args = {}) override {
        co_return myDatabase().findZonePrices(args.criteria, args.limit, args.offset);
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<ZonePrice> zonePrices) override {
        // Kept in a named variable because its lifetime is what counts: it has to span the write
        // on the next line.
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllZonePrices(zonePrices);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllZonePrices();
        co_return;
    }
};

} // namespace quorvel::db
