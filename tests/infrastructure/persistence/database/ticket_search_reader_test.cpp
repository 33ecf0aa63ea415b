// The search worker's tickets: found as the logic thread's connection finds them, each with its own show
// and partner, though tickets of one show or partner share its record.
#include "database_test_fixture.h"

#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "infrastructure/persistence/database/ticket_search_reader.h"

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <string>

namespace quorvel {
namespace {

// An absent partner leaves the key partnerIri out of the ticket's JSON altogether, rather than
// storing it empty.
struct SearchReaderTicket {
    std::string id;
    std::string show;
    std::optional<std::string> partner;
};

class TicketSearchReaderTest : public test::DatabaseTest {};

TEST_F(TicketSearchReaderTest, EachFoundTicketKeepsItsOwnShowAndPartner) {
    // The rows overlap on purpose: T1 and T5 share show and partner, T1 and T2 only the partner,
    // T1 and T3 only the show. A reader that mixed up its shared records would give at least one
    // of them the wrong link.
    const std::vector<SearchReaderTicket> table = {
        {"T1", "S1", "P1"},         {"T2", "S2", "P1"}, {"T3", "S1", "P2"},
        {"T4", "S2", std::nullopt}, {"T5", "S1", "P1"},
    };
    std::vector<Json> tickets;
    for (const auto& row : table) {
        // The firstname is the same in all five, so the one word "reader" must find the whole
        // table, whatever its case.
        Json ticket{{"id", row.id},
                    {"showIri", row.show},
                    {"status", 0},
                    {"purchasedAt", "2026-04-01T12:00:00.000Z"},
                    {"holder", {{"id", "H" + row.id}, {"firstname", "Reader"}, {"lastname", row.id}}}};
        if (row.partner) {
            ticket["partnerIri"] = *row.partner;
        }
        tickets.push_back(ticket);
    }
    database.insertOrUpdateAllTicketsJson(tickets);
    // The search goes through the index, so it has to hold the new tickets before the reader asks.
    database.catchUpSearchIndexNow();

    const auto found = QCoro::waitFor(
        database.searchReader().searchTickets(Json{{"fields", {"firstname", "lastname"}}}, "reader"));
    ASSERT_EQ(found.size(), table.size());
    // The pointers lead into found, which must stay alive and unchanged while the map is used.
    std::map<std::string, const Ticket*> byId;
    for (const auto& ticket : found) {
        byId[ticket.id] = &ticket;
    }
    for (const auto& row : table) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(byId.count(row.id));
        const Ticket& ticket = *byId[row.id];
        ASSERT_TRUE(ticket.show);
        EXPECT_EQ(ticket.show->id, row.show);
        if (row.partner) {
            ASSERT_TRUE(ticket.partner);
            EXPECT_EQ(ticket.partner->id, *row.partner);
        }
    }
    // As the logic thread's connection reads them.
    for (const auto& ticket : database.searchTickets(Json{{"fields", {"firstname", "lastname"}}}, "reader")) {
        SCOPED_TRACE(ticket.id);
        EXPECT_EQ(ticket.show->id, byId[ticket.id]->show->id);
        // A ticket without partner, as T4, counts as "" on both sides, so a partner on one side
        // only is a difference.
        EXPECT_EQ(ticket.partner ? ticket.partner->id : "",
                  byId[ticket.id]->partner ? byId[ticket.id]->partner->id : "");
    }
}

} // namespace
} // namespace quorvel
