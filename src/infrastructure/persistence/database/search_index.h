#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

namespace quorvel::db {

// Trigram indexes of the ticket tables' texts that find the few rows a typed text can match, so the search's
// LIKE patterns ("%text%") need not read every ticket. They hold no text of their own (contentless).
//
// The indexes live in a file of their own beside the database, written only by the catch-up's worker: their
// merges rewrite long lists of rows for a while, and in that file they hold no lock a ticket or a stamp
// write waits for. The database file keeps, per index:
// - a claim: the rows up to a rowid that the index holds or is about to hold, under a generation that a wipe
//   renews (new rows get higher rowids);
// - the stale rows: claimed rows whose texts changed, or that took a claimed rowid, after the worker read
//   them. Triggers record them; a row's text is indexed once, when its claim is first covered.
// A search reads the rows the index proposes, the stale rows, and every row past what the index covers under
// the current generation, and applies its LIKE to them: it finds exactly the rows the LIKE alone would.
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

    // The name under which a connection reaches the index file.
    static constexpr const char* schema = "ticket_search";
    // The index file beside the database file.
    static std::string filePathBeside(const std::string& databasePath);

    // The claims, stale rows and triggers in the database file; a part missing starts the index again.
    // Runs inside the caller's transaction.
    static void ensure(SQLite::Database& db);
    // Creates the index file, or its tables, where missing. A file that is not an index, one built in
    // another shape (tokenizer, columns, version) and one whose index failed a search are made again.
    static void ensureFile(const std::string& indexPath);
    // Whether searches may ask the index file: not once a query of it failed, until the next open rebuilds
    // it.
    static bool usable(const std::string& indexPath);
    // A query of the index failed (its pages garbled): logs it and has the file made again at the next open.
    // Searches read the rows directly meanwhile.
    static void reportFailure(const std::string& indexPath, const std::exception& error);
    // Attaches the index file to a connection of the database. Read-only, it takes no lock a writer waits
    // for; a file that cannot be read gives an empty index in memory, and the searches read every row.
    enum class Access { read, write };
    static void attach(SQLite::Database& db, const std::string& indexPath, Access access);
    // The catch-up's connection: the database file and the index file, both written.
    static std::unique_ptr<SQLite::Database> openWriter(const std::string& databasePath);

    // Empties a table and starts its index again; the index file is reset by the next catch-up.
    static void wipe(SQLite::Database& db, const Indexed& indexed);

    // On the writer's connection, outside a transaction: indexes at most `rows` more rows of each table, in
    // transactions of its own; true while rows remain. `afterClaim` runs between the claim and the indexing.
    static bool catchUp(SQLite::Database& db, std::int64_t rows,
                        const std::function<void()>& afterClaim = {});

    // The last rowid of the table that the index holds under the current generation (SQL).
    static std::string coveredRowid(const Indexed& indexed);
    // The rowids of the table that a LIKE bound with the index query as ?2 may match: the rows the index
    // proposes, the stale ones and those it does not cover yet.
    static std::string proposedRowids(const Indexed& indexed);

    // The index query that proposes the rows a LIKE "%text%" may match; none when the text has no three
    // characters in a row free of "%" and "_", which the index cannot narrow.
    static std::optional<std::string> matchExpression(std::string_view text);

private:
    static std::vector<std::string> triggerStatements(const Indexed& indexed);
    static std::string definition(const Indexed& indexed, const std::string& schemaName = {});
    static bool hasCurrentShape(SQLite::Database& file);
    static void createIndexTables(SQLite::Database& db, const std::string& schemaName);
    static bool catchUpOne(SQLite::Database& db, const Indexed& indexed, std::int64_t rows,
                           const std::function<void()>& afterClaim);
};

// Runs a read of the search, asking the index where it may: read(true). When that read fails, reads again
// without the index, read(false), and has the index file made again: slower, and the same rows.
template <class Read> auto readWithIndexFallback(const std::string& indexPath, Read read) {
    if (!SearchIndex::usable(indexPath)) {
        return read(false);
    }
    try {
        return read(true);
    } catch (const std::exception& error) {
        auto rows = read(false);
        SearchIndex::reportFailure(indexPath, error);
        return rows;
    }
}

} // namespace quorvel::db
