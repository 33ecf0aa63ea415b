/*
 * Keeps tickets in the process's database. Plain reads, counts and deletes finish within the call,
 * while a search by text and the end of a page's write may suspend the caller.
 */
#pragma once

#include "core/domain/model/ticket.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"
#include "infrastructure/persistence/database/ticket_search_reader.h"

namespace quorvel::db {

class TicketRepository final : public db::AbstractRepository<Ticket, TicketRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    QCoro::Task<std::vector<Ticket>> find(FindArgs args = {}) override {
        co_return myDatabase().findTickets(args.criteria, args.limit, args.offset);
    }
    QCoro::Task<std::optional<Ticket>> findOne(std::string id) override {
        co_return myDatabase().findTicketById(id);
    }
    // The page is written before any waiting, so a write that throws never reaches the checkpoint.
    // While the log is still short the wait ends at once.
    QCoro::Task<void> insertOrUpdateAll(std::vector<Ticket> tickets) override {
        myDatabase().insertOrUpdateAllTickets(tickets);
        co_await keepWriteAheadLogShort();
    }
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllTickets();
        co_return;
    }
    QCoro::Task<std::int64_t> totalItems(std::optional<Json> criteria = std::nullopt) override {
        co_return myDatabase().totalItemsTickets(criteria);
    }
    // The row limits are the search's own.
    QCoro::Task<std::vector<Ticket>> searchMultiple(Json criteria, std::optional<std::int64_t> limit,
                                                    std::string text) override {
        (void)limit;
        // The criteria and text are moved into the search, so neither may be read here afterwards.
        // Other work can run on the thread until the result arrives.
        co_return co_await myDatabase().searchReader().searchTickets(std::move(criteria), std::move(text));
    }
};

} // namespace quorvel::db
