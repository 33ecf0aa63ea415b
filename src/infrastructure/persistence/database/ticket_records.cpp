// The ticket operations over the domain records: the record JSON of ticket_queries.cpp read and written by
// the records' own codecs.
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/ticket.h"

namespace quorvel {

std::vector<Ticket> MyDatabase::findTickets(const std::optional<Json>& criteria,
                                            std::optional<std::int64_t> limit,
                                            std::optional<std::int64_t> offset) {
    std::vector<Ticket> list;
    for (auto& map : findTicketsJson(criteria, limit, offset)) {
        list.push_back(Ticket::fromJson(std::move(map)));
    }
    return list;
}

std::optional<Ticket> MyDatabase::findTicketById(const std::string& id) {
    auto map = findTicketJsonById(id);
    if (!map) {
        return std::nullopt;
    }
    return Ticket::fromJson(std::move(*map));
}

std::vector<Barcode> MyDatabase::findBarcodes(const std::optional<Json>& criteria,
                                              std::optional<std::int64_t> limit) {
    std::vector<Barcode> list;
    for (auto& map : findBarcodesJson(criteria, limit)) {
        list.push_back(Barcode::read(std::move(map)));
    }
    return list;
}

std::vector<Ticket> MyDatabase::searchTickets(const std::optional<Json>& criteria, const std::string& text) {
    std::vector<Ticket> list;
    for (auto& map : searchTicketsJson(criteria, text)) {
        list.push_back(Ticket::fromJson(std::move(map)));
    }
    return list;
}

void MyDatabase::insertOrUpdateAllTickets(const std::vector<Ticket>& tickets) {
    std::vector<Json> maps;
    maps.reserve(tickets.size());
    for (const auto& ticket : tickets) {
        maps.push_back(ticket.toJson());
    }
    insertOrUpdateAllTicketsJson(maps);
}

void MyDatabase::insertOrUpdateAllPartners(const std::vector<Partner>& list) {
    std::vector<db::Row> rows;
    for (const auto& partner : list) {
        rows.push_back(db::Row::fromJson(partners().schema(), partner.toJson()));
    }
    upsertAll(partners(), rows);
}

} // namespace quorvel
