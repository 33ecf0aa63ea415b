/*
 * Keeps prices in the process's database and hands them back as one whole list, never in pages.
 */
#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class PriceRepository final : public db::AbstractRepository<Price, PriceRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    // Always every price: criteria, limit and offset are not used.
    QCoro::Task<std::vector<Price>> find(FindArgs args = {}) override {
        (void)args;
        co_return myDatabase().findPrices();
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<Price> prices) override {
        // Must stand before the write, which is meant to run inside this scope. The body does not
        // wait for a checkpoint of the log afterwards, as a page of tickets does.
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllPrices(prices);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllPrices();
        co_return;
    }
};

} // namespace quorvel::db
