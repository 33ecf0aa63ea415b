#pragma once

#include "core/domain/json/record_json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace SQLite {
class Statement;
}

namespace quorvel::db {

// A statement of the ticket search and what it binds: the LIKE pattern as ?1 and, where the search index
// can narrow the rows, its query as ?2.
struct TicketSearchQuery {
    std::string sql;
    std::string pattern;
    std::optional<std::string> match;
    // Bound as ?3 where the statement has a row limit of its caller.
    std::optional<std::int64_t> limit;
    // The statement without the index's narrowing.
    std::string sqlWithoutIndex;

    // Tickets whose subscription number, or whose owner's or holder's names or e-mail, contain the text;
    // none when the criteria ask for nothing. A "fields" that is not a list fails.
    static std::optional<TicketSearchQuery> ofTickets(const std::optional<Json>& criteria,
                                                      const std::string& text);
    // Barcodes whose value contains the text, at most `limit`.
    static TicketSearchQuery ofBarcodes(const std::string& text, std::int64_t limit);
    // The same search, reading the rows without the index: slower, and the same rows.
    TicketSearchQuery withoutIndex() const;

    void bind(SQLite::Statement& statement) const;
};

} // namespace quorvel::db
