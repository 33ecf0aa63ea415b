/*
 * Keeps gate prices in the process's database, with the criteria, limit and offset of a search
 * handed on as they came.
 */
#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class GatePriceRepository final : public db::AbstractRepository<GatePrice, GatePriceRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    QCoro::Task<std::vector<GatePrice>> find(FindArgs args = {}) override {
        co_return myDatabase().findGatePrices(args.criteria, args.limit, args.offset);
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<GatePrice> gatePrices) override {
        // Opened before the write and closed when the body ends, also when the write throws.
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllGatePrices(gatePrices);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllGatePrices();
        co_return;
    }
    // Takes the same kind of criteria as find but no limit or offset, so a page size has no say in
    // the total.
    QCoro::Task<std::int64_t> totalItems(std::optional<Json> criteria = std::nullopt) override {
        co_return myDatabase().totalItemsGatePrices(criteria);
    }
};

} // namespace quorvel::db
