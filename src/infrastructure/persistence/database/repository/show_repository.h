/*
 * Keeps shows in the process's database, read either in pages or one at a time by id.
 */
#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class ShowRepository final : public db::AbstractRepository<Show, ShowRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    // The criteria are not used.
    QCoro::Task<std::vector<Show>> find(FindArgs args = {}) override {
        co_return myDatabase().findShows(args.limit, args.offset);
    }
    // The id is taken by value, so the coroutine owns it whatever becomes of the caller's string.
    QCoro::Task<std::optional<Show>> findOne(std::string id) override {
        co_return myDatabase().findShowById(id);
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<Show> shows) override {
        // Lasts until the body ends, so the whole list is written inside one scope.
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllShows(shows);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllShows();
        co_return;
    }
};

} // namespace quorvel::db
