#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

namespace quorvel::db {

// Trigram indexes beside the ticket tables that find the few rows a typed text can match, so the search's
// LIKE patterns ("%text%") need not read every ticket. They hold no text of their own (contentless).
//
// An index covers its table's rows up to a rowid it keeps (new rows get higher rowids): a download writes
// its pages without indexing them, and a catch-up after it indexes the new rows in small steps. A search
// reads the rows the index proposes plus every row past that rowid, and applies its LIKE to them, so it
// finds exactly the rows the LIKE alone would. Triggers keep the covered rows in step when their texts
// change or they are deleted.
class SearchIndex {
public:
    struct Indexed {
        std::string_view table;
        std::string_view index;
        std::vector<std::string_view> columns;
        std::string_view detail;
    };
    // users (names, e-mail), barcodes (value), tickets (subscription number).
    static const std::vector<Indexed>& all();
    static const Indexed* of(std::string_view table);

    // Creates the indexes and their triggers where the file lacks any of them; the rows already stored are
    // left to the catch-up. Runs inside the caller's transaction.
    static void ensure(SQLite::Database& db);
    // Empties a table and its index together, without firing a trigger per row.
    static void wipe(SQLite::Database& db, const Indexed& indexed);

    // Indexes at most `rows` more rows of each table past what its index covers; true while rows remain.
    // Runs inside the caller's transaction.
    static bool catchUp(SQLite::Database& db, std::int64_t rows);
    // Merges about `pages` pages of each index's segments; true while merges remain.
    static bool merge(SQLite::Database& db, int pages);
    // Some table has rows its index does not cover yet.
    static bool behind(SQLite::Database& db);

    // The rowids of the table that a LIKE bound with the index query as ?2 may match: the rows the index
    // proposes and those it does not cover yet.
    static std::string proposedRowids(const Indexed& indexed);

    // The index query that proposes the rows a LIKE "%text%" may match; none when the text has no three
    // characters in a row free of "%" and "_", which the index cannot narrow.
    static std::optional<std::string> matchExpression(std::string_view text);

private:
    static std::vector<std::string> triggerStatements(const Indexed& indexed);
    static std::string deleteTriggerStatement(const Indexed& indexed);
    // The index's own rows kept whole by the triggers of an earlier version: it covers every row.
    static bool adoptWholeIndex(SQLite::Database& db, const Indexed& indexed,
                                const std::set<std::string>& found);
};

} // namespace quorvel::db
