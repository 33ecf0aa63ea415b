/*
 * Keeps gates in the process's database, where reading a page and counting both leave the caller's
 * criteria aside.
 */
#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class GateRepository final : public db::AbstractRepository<Gate, GateRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    // The criteria are not used.
    QCoro::Task<std::vector<Gate>> find(FindArgs args = {}) override {
        co_return myDatabase().findGates(args.limit, args.offset);
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<Gate> gates) override {
        // Covers the write below and nothing else. A co_await added to this body would hold the
        // scope open while other work runs on the thread.
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllGates(gates);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllGates();
        co_return;
    }
    // Every gate: the criteria are not used.
    QCoro::Task<std::int64_t> totalItems(std::optional<Json> criteria = std::nullopt) override {
        (void)criteria;
        // Agrees with find, which ignores the criteria too, so the total fits the pages a caller
        // reads.
        co_return myDatabase().totalItemsGates();
    }
};

} // namespace quorvel::db
