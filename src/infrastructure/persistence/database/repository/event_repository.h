/*
 * Stores and reads events by forwarding to the process's database, each call running to its end
 * without suspending.
 */
#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class EventRepository final : public db::AbstractRepository<Event, EventRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    // The criteria are not used.
    QCoro::Task<std::vector<Event>> find(FindArgs args = {}) override {
        co_return myDatabase().findEvents(args.limit, args.offset);
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<Event> events) override {
        // The scope object has a name so that it lives past the write below and ends with the
        // body; an unnamed temporary would be gone before the write began.
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllEvents(events);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllEvents();
        co_return;
    }
};

} // namespace quorvel::db
