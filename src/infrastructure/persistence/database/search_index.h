#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

namespace quorvel::db {

// Trigram indexes beside the ticket tables that find the few rows a typed text can match, so the search's
// LIKE patterns ("%text%") need not read every ticket. They hold no text of their own (contentless) and are
// kept in step by triggers on the tables they index; every search still applies its LIKE to the rows the
// index proposes, so it finds exactly the rows the LIKE alone would.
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

    // Creates the indexes and their triggers where the file lacks any of them, and fills them from the rows
    // already stored. Runs inside the caller's transaction.
    static void ensure(SQLite::Database& db);
    // Empties a table and its index together, without firing a trigger per row.
    static void wipe(SQLite::Database& db, const Indexed& indexed);

    // The index query that proposes the rows a LIKE "%text%" may match; none when the text has no three
    // characters in a row free of "%" and "_", which the index cannot narrow.
    static std::optional<std::string> matchExpression(std::string_view text);

private:
    static std::vector<std::string> triggerStatements(const Indexed& indexed);
    static std::string deleteTriggerStatement(const Indexed& indexed);
};

} // namespace quorvel::db
