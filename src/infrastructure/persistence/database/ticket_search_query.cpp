/*
 * Builds the SQL of the ticket and barcode searches together with the values it binds. Each search
 * is made in two forms, one narrowed by the search index and one that relies on LIKE alone, and
 * the LIKE condition stays in both, so the index only proposes rows and never decides a match. A
 * factory sets the pattern and the index query first, then composes the statements; bind() later
 * fills the parameters that the chosen form uses. withoutIndex() switches to the plain form when
 * the index can't be used.
 */
#include "infrastructure/persistence/database/ticket_search_query.h"

#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/ticket_row_readers.h"

#include <SQLiteCpp/Statement.h>

#include <set>
#include <stdexcept>

namespace quorvel::db {

namespace {

// "%" and "_" typed by the agent keep their wildcard meaning; the text itself is always bound.
std::string likePatternOf(const std::string& text) {
    // "ab" becomes "%ab%", which matches the text anywhere in a value. NULL columns never match.
    return "%" + text + "%";
}

// Ends in " AND ", so it has to stand directly between a "WHERE " and a condition. The table must
// be one the index covers, as the lookup is dereferenced unchecked.
std::string narrowedBy(std::string_view rowidOf, std::string_view table) {
    return std::string(rowidOf) + " IN (" + SearchIndex::proposedRowids(*SearchIndex::of(table)) + ") AND ";
}

// head + narrowing + tail, with the index's narrowing where the text gives it a query, and without.
void setStatements(TicketSearchQuery& query, const std::string& head, std::string_view rowidOf,
                   std::string_view table, const std::string& tail) {
    // query.match must be set before this call, since it decides whether the narrowing goes in.
    // Set afterwards, it would make bind() supply ?2 to a statement composed without it.
    query.sqlWithoutIndex = head + tail;
    query.sql = query.match ? head + narrowedBy(rowidOf, table) + tail : query.sqlWithoutIndex;
}

} // namespace

std::optional<TicketSearchQuery> TicketSearchQuery::ofTickets(const std::optional<Json>& criteria,
                                                              const std::string& text) {
    if (!criteria || !criteria->is_object() || !criteria->contains("fields")) {
        return std::nullopt;
    }
    const Json& fieldList = (*criteria)["fields"];
    if (!fieldList.is_array()) {
        throw std::invalid_argument("The search needs \"fields\" as a list");
    }
    // A set, so repeated names count once: ["subNumber", "subNumber"] still has size 1 below.
    // Entries that aren't strings are kept as their JSON text and so count towards the size.
    std::set<std::string> fields;
    for (const auto& field : fieldList) {
        fields.insert(field.is_string() ? field.get<std::string>() : field.dump());
    }
    static const std::string columns = readers::ticketColumns().selectList();
    TicketSearchQuery query;
    query.pattern = likePatternOf(text);
    // The subscription number is searched only when it is the sole field. With ["subNumber",
    // "email"] this branch is skipped and just the e-mail is searched.
    if (fields.size() == 1 && fields.contains("subNumber")) {
        query.match = SearchIndex::matchExpression(text);
        setStatements(query, "SELECT " + columns + " FROM tickets WHERE ", "tickets.rowid", "tickets",
                      "sub_number LIKE ?1 LIMIT 100 OFFSET 0");
        return query;
    }
    std::string condition;
    // The names count only as a pair: "firstname" alone gives no search, and "firstname" with
    // "email" searches the e-mail alone.
    const bool names = fields.contains("firstname") && fields.contains("lastname");
    if (names && fields.contains("email")) {
        condition = "users.lastname LIKE ?1 OR users.firstname LIKE ?1 OR users.email LIKE ?1";
        query.match = SearchIndex::matchExpression(text);
    } else if (names) {
        condition = "users.lastname LIKE ?1 OR users.firstname LIKE ?1";
        query.match = SearchIndex::matchExpression(text);
    } else if (fields.contains("email")) {
        condition = "users.email LIKE ?1";
        query.match = SearchIndex::matchExpression(text);
    } else {
        return std::nullopt;
    }
    // The parentheses are needed because AND binds tighter than OR: without them the narrowing
    // would apply to the first LIKE only. Grouping by ticket id returns a ticket once even when
    // several of its people match, and the inner join leaves out tickets without people.
    setStatements(
        query, "SELECT " + columns + " FROM tickets INNER JOIN users ON users.ticket_id = tickets.id WHERE ",
        "users.rowid", "users", "(" + condition + ") GROUP BY tickets.id");
    return query;
}

TicketSearchQuery TicketSearchQuery::ofBarcodes(const std::string& text, std::int64_t limit) {
    static const std::string columns = readers::barcodeColumns().selectList();
    TicketSearchQuery query;
    query.pattern = likePatternOf(text);
    query.match = SearchIndex::matchExpression(text);
    // The limit keeps number 3 in both forms, so bind() need not know which one it fills; the
    // plain form just leaves ?2 unused.
    setStatements(query, "SELECT " + columns + " FROM barcodes WHERE ", "barcodes.rowid", "barcodes",
                  "value LIKE ?1 LIMIT ?3");
    query.limit = limit;
    return query;
}

TicketSearchQuery TicketSearchQuery::withoutIndex() const {
    TicketSearchQuery plain = *this;
    plain.sql = sqlWithoutIndex;
    // Has to go together with the SQL: bind() then skips ?2, and the search reader, seeing no
    // index query, passes a failure on instead of trying again.
    plain.match.reset();
    return plain;
}

void TicketSearchQuery::bind(SQLite::Statement& statement) const {
    statement.bind(1, pattern);
    if (match) {
        statement.bind(2, *match);
    }
    if (limit) {
        statement.bind(3, *limit);
    }
}

} // namespace quorvel::db
