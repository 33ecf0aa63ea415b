#include "infrastructure/persistence/database/search_index.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/database/private_database_files.h"
#include "infrastructure/persistence/database/transaction_scope.h"
#include "infrastructure/persistence/private_file.h"

#include <QFile>
#include <QString>
#include <QUrl>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <set>

namespace quorvel::db {

namespace {

// In the database file: the rows each index holds or is about to hold, and those changed since.
constexpr const char* searchClaims = "ticket_search_claims";
constexpr const char* searchStaleRows = "ticket_search_stale";
// In the index file: the rows each index holds, and under which generation of the claims.
constexpr const char* searchIndexed = "ticket_search_indexed";
// The index file's user_version: the shape its indexes were built in. A change of tokenizer or columns
// comes with a new number, so a file of another shape is built again instead of hiding rows.
constexpr int indexShapeVersion = 1;
// Beside the index file: its index failed a query, and the next open makes the file again.
constexpr const char* rebuildMarkSuffix = "-rebuild";

std::string quotedIndexName(const SearchIndex::Indexed& indexed) {
    return "'" + std::string(indexed.index) + "'";
}

std::string claimedRowid(const SearchIndex::Indexed& indexed) {
    return "(SELECT last_rowid FROM main." + std::string(searchClaims) +
           " WHERE name = " + quotedIndexName(indexed) + ")";
}

std::string indexedColumns(const SearchIndex::Indexed& indexed, std::string_view prefix) {
    std::string list;
    for (const auto column : indexed.columns) {
        list += (list.empty() ? "" : ", ") + std::string(prefix) + std::string(column);
    }
    return list;
}

// Rows whose indexed columns are all NULL give the index nothing.
std::string anyTextPresent(const SearchIndex::Indexed& indexed) {
    std::string condition;
    for (const auto column : indexed.columns) {
        condition += (condition.empty() ? "" : " OR ") + std::string(column) + " IS NOT NULL";
    }
    return condition;
}

std::string markedStale(const SearchIndex::Indexed& indexed) {
    return "INSERT OR IGNORE INTO " + std::string(searchStaleRows) + " (name, row) VALUES (" +
           quotedIndexName(indexed) + ", new.rowid);";
}

// The texts of a query's first column.
std::set<std::string> searchIndexNames(SQLite::Database& db, const std::string& sql) {
    SQLite::Statement query(db, sql);
    std::set<std::string> names;
    while (query.executeStep()) {
        names.insert(query.getColumn(0).getString());
    }
    return names;
}

std::int64_t firstInteger(SQLite::Statement& statement) {
    const bool found = statement.executeStep();
    const std::int64_t value = found ? statement.getColumn(0).getInt64() : 0;
    statement.reset();
    return value;
}

// The positions where the UTF-8 characters of a text start; none when the text is not valid UTF-8.
std::optional<std::vector<std::size_t>> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return std::nullopt;
            }
        }
        starts.push_back(i);
        i += length;
    }
    starts.push_back(text.size());
    return starts;
}

} // namespace

const std::vector<SearchIndex::Indexed>& SearchIndex::all() {
    // No positions and no columns are kept: a catch-up writes a hundred trigrams per ticket, and each detail
    // kept would cost at every row. The LIKE that follows sorts out which column matched.
    static const std::vector<Indexed> list = {
        {"users", "ticket_search_people", {"firstname", "lastname", "email"}, "none"},
        {"barcodes", "ticket_search_barcodes", {"value"}, "none"},
        {"tickets", "ticket_search_sub_numbers", {"sub_number"}, "none"},
    };
    return list;
}

const SearchIndex::Indexed* SearchIndex::of(std::string_view table) {
    for (const auto& indexed : all()) {
        if (indexed.table == table) {
            return &indexed;
        }
    }
    return nullptr;
}

std::string SearchIndex::filePathBeside(const std::string& databasePath) {
    return databasePath + "-search";
}

std::vector<std::string> SearchIndex::triggerStatements(const Indexed& indexed) {
    const std::string index(indexed.index);
    const std::string table(indexed.table);
    std::string changed;
    for (const auto column : indexed.columns) {
        const std::string name(column);
        changed += (changed.empty() ? "" : " OR ") + ("old." + name + " IS NOT new." + name);
    }
    return {
        // A download writes its pages again over stored rows: only a changed text of a claimed row counts.
        "CREATE TRIGGER IF NOT EXISTS " + index + "_stale_on_update AFTER UPDATE OF " +
            indexedColumns(indexed, "") + " ON " + table + " WHEN (" + changed +
            ") AND old.rowid <= " + claimedRowid(indexed) + " BEGIN " + markedStale(indexed) + " END",
        // With the last rows deleted, a new row takes a rowid the index may hold for another text.
        "CREATE TRIGGER IF NOT EXISTS " + index + "_stale_on_insert AFTER INSERT ON " + table +
            " WHEN new.rowid <= " + claimedRowid(indexed) + " BEGIN " + markedStale(indexed) + " END",
    };
}

void SearchIndex::ensure(SQLite::Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS main." + std::string(searchClaims) +
            " (name TEXT PRIMARY KEY NOT NULL, generation INTEGER NOT NULL, last_rowid INTEGER NOT NULL) "
            "WITHOUT ROWID");
    db.exec("CREATE TABLE IF NOT EXISTS main." + std::string(searchStaleRows) +
            " (name TEXT NOT NULL, row INTEGER NOT NULL, PRIMARY KEY (name, row)) WITHOUT ROWID");
    // Earlier versions kept the indexes in this file, where their merges held the write lock.
    for (const auto& indexed : all()) {
        const std::string index(indexed.index);
        for (const auto* suffix : {"_insert", "_delete", "_update", "_changed", "_removed"}) {
            db.exec("DROP TRIGGER IF EXISTS main." + index + suffix);
        }
        db.exec("DROP TABLE IF EXISTS main." + index);
    }
    db.exec("DROP TABLE IF EXISTS main.ticket_search_coverage");

    const auto triggers = searchIndexNames(db, "SELECT name FROM main.sqlite_master WHERE type = 'trigger'");
    const auto claimed = searchIndexNames(db, "SELECT name FROM main." + std::string(searchClaims));
    for (const auto& indexed : all()) {
        const std::string index(indexed.index);
        const bool whole = claimed.contains(index) && triggers.contains(index + "_stale_on_update") &&
                           triggers.contains(index + "_stale_on_insert");
        if (!whole) {
            // A trigger missing (a table rebuilt by an upgrade drops them) may have missed changes: the
            // index starts again under a new generation, and the catch-up fills it.
            db.exec("DROP TRIGGER IF EXISTS main." + index + "_stale_on_update");
            db.exec("DROP TRIGGER IF EXISTS main." + index + "_stale_on_insert");
            db.exec("INSERT OR REPLACE INTO main." + std::string(searchClaims) +
                    " (name, generation, last_rowid) VALUES (" + quotedIndexName(indexed) + ", random(), 0)");
            db.exec("DELETE FROM main." + std::string(searchStaleRows) +
                    " WHERE name = " + quotedIndexName(indexed));
            for (const auto& statement : triggerStatements(indexed)) {
                db.exec(statement);
            }
        }
    }
}

std::string SearchIndex::definition(const Indexed& indexed, const std::string& schemaName) {
    // Without a schema name, as SQLite keeps it in sqlite_master.
    return "CREATE VIRTUAL TABLE " + (schemaName.empty() ? "" : schemaName + ".") +
           std::string(indexed.index) + " USING fts5(" + indexedColumns(indexed, "") +
           ", tokenize = 'trigram', content = '', columnsize = 0, detail = " + std::string(indexed.detail) +
           ")";
}

bool SearchIndex::hasCurrentShape(SQLite::Database& file) {
    if (file.execAndGet("PRAGMA user_version").getInt() != indexShapeVersion) {
        return false;
    }
    SQLite::Statement defined(file, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    for (const auto& indexed : all()) {
        defined.bind(1, std::string(indexed.index));
        const bool same = defined.executeStep() && defined.getColumn(0).getString() == definition(indexed);
        defined.reset();
        if (!same) {
            return false;
        }
    }
    return true;
}

void SearchIndex::createIndexTables(SQLite::Database& db, const std::string& schemaName) {
    db.exec("CREATE TABLE IF NOT EXISTS " + schemaName + "." + std::string(searchIndexed) +
            " (name TEXT PRIMARY KEY NOT NULL, generation INTEGER NOT NULL, last_rowid INTEGER NOT NULL) "
            "WITHOUT ROWID");
    const auto tables =
        searchIndexNames(db, "SELECT name FROM " + schemaName + ".sqlite_master WHERE type = 'table'");
    for (const auto& indexed : all()) {
        const std::string index(indexed.index);
        if (tables.contains(index)) {
            continue;
        }
        db.exec(definition(indexed, schemaName));
        db.exec("INSERT INTO " + schemaName + "." + index + " (" + index + ", rank) VALUES ('pgsz', 4000)");
    }
}

namespace {

void removeIndexFile(const std::string& indexPath) {
    for (const auto* suffix : {"", "-wal", "-shm"}) {
        QFile::remove(QString::fromStdString(indexPath + suffix));
    }
}

QString rebuildMarkOf(const std::string& indexPath) {
    return QString::fromStdString(indexPath + rebuildMarkSuffix);
}

} // namespace

void SearchIndex::ensureFile(const std::string& indexPath) {
    if (QFile::exists(rebuildMarkOf(indexPath))) {
        log::i("The search index is made again after a failed search");
        removeIndexFile(indexPath);
        // A file still held by another process keeps the mark, and searches keep reading the rows.
        if (!QFile::exists(QString::fromStdString(indexPath))) {
            QFile::remove(rebuildMarkOf(indexPath));
        }
    }
    const auto create = [&indexPath] {
        makeDatabaseFilesPrivate(QString::fromStdString(indexPath));
        SQLite::Database file(indexPath, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        file.exec("PRAGMA busy_timeout = 5000");
        file.exec("PRAGMA journal_mode = WAL");
        // A whole file is only read: the worker of an earlier run may still write it.
        const auto tables = searchIndexNames(file, "SELECT name FROM sqlite_master WHERE type = 'table'");
        if (tables.contains(searchIndexed) && hasCurrentShape(file)) {
            return;
        }
        // Indexes of another shape (a word tokenizer finds no part of a name) would hide rows: all of them,
        // and what they were said to cover, start again, and the catch-up fills them.
        inTransaction(file, TransactionLock::immediate, "ticket_search_shape", [&] {
            for (const auto& indexed : all()) {
                file.exec("DROP TABLE IF EXISTS main." + std::string(indexed.index));
            }
            file.exec("DROP TABLE IF EXISTS main." + std::string(searchIndexed));
            createIndexTables(file, "main");
            file.exec("PRAGMA user_version = " + std::to_string(indexShapeVersion));
        });
    };
    try {
        create();
    } catch (const SQLite::Exception& error) {
        // The index is rebuilt from the tickets: a file that is not one is replaced. A file kept busy is not.
        const int code = error.getErrorCode() & 0xff;
        if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT) {
            throw;
        }
        log::w("The search index is made again", error.what());
        removeIndexFile(indexPath);
        create();
    }
}

bool SearchIndex::usable(const std::string& indexPath) {
    return !QFile::exists(rebuildMarkOf(indexPath));
}

void SearchIndex::reportFailure(const std::string& indexPath, const std::exception& error) {
    log::w("The search index failed: searches read the rows directly until it is made again", error.what());
    QFile mark(rebuildMarkOf(indexPath));
    if (!mark.open(QIODevice::WriteOnly, PrivateFile::ownerOnly)) {
        log::e("The search index cannot be marked for rebuilding", mark.errorString().toStdString());
    }
}

void SearchIndex::attach(SQLite::Database& db, const std::string& indexPath, Access access) {
    const std::string name(schema);
    try {
        std::string uri =
            QUrl::fromLocalFile(QString::fromStdString(indexPath)).toString(QUrl::FullyEncoded).toStdString();
        if (access == Access::read) {
            uri += "?mode=ro";
        }
        SQLite::Statement attaching(db, "ATTACH DATABASE ? AS " + name);
        attaching.bind(1, uri);
        attaching.exec();
        db.exec("SELECT COUNT(*) FROM " + name + "." + std::string(searchIndexed));
    } catch (const std::exception& error) {
        log::w("The search index cannot be read: the searches read every row", error.what());
        try {
            db.exec("DETACH DATABASE " + name);
        } catch (const std::exception&) {
            // It was never attached.
        }
        db.exec("ATTACH DATABASE ':memory:' AS " + name);
        createIndexTables(db, name);
    }
}

std::unique_ptr<SQLite::Database> SearchIndex::openWriter(const std::string& databasePath) {
    auto db = std::make_unique<SQLite::Database>(databasePath, SQLite::OPEN_READWRITE | SQLite::OPEN_URI |
                                                                   SQLite::OPEN_NOMUTEX);
    db->exec("PRAGMA busy_timeout = 5000");
    // A claim or a step lost to a power cut is indexed again: neither commit waits for the disk.
    db->exec("PRAGMA main.synchronous = NORMAL");
    db->exec("PRAGMA cache_size = -32768");
    attach(*db, filePathBeside(databasePath), Access::write);
    db->exec("PRAGMA " + std::string(schema) + ".synchronous = NORMAL");
    db->exec("PRAGMA " + std::string(schema) + ".cache_size = -32768");
    return db;
}

void SearchIndex::wipe(SQLite::Database& db, const Indexed& indexed) {
    // All or nothing, whether or not a transaction is open: rows of the new generation must not meet the
    // stale rows or the claim of the old one.
    inTransaction(db, TransactionLock::immediate, "ticket_search_wipe", [&] {
        db.exec("DELETE FROM main." + std::string(indexed.table));
        db.exec("DELETE FROM main." + std::string(searchStaleRows) +
                " WHERE name = " + quotedIndexName(indexed));
        db.exec("UPDATE main." + std::string(searchClaims) +
                " SET generation = random(), last_rowid = 0 WHERE name = " + quotedIndexName(indexed));
    });
}

bool SearchIndex::catchUp(SQLite::Database& db, std::int64_t rows, const std::function<void()>& afterClaim) {
    bool remaining = false;
    for (const auto& indexed : all()) {
        remaining = catchUpOne(db, indexed, rows, afterClaim) || remaining;
    }
    return remaining;
}

bool SearchIndex::catchUpOne(SQLite::Database& db, const Indexed& indexed, std::int64_t rows,
                             const std::function<void()>& afterClaim) {
    const std::string index(indexed.index);
    const std::string indexTable = std::string(schema) + "." + index;
    const std::string indexedTable = std::string(schema) + "." + std::string(searchIndexed);

    SQLite::Statement claim(db, "SELECT generation, last_rowid FROM main." + std::string(searchClaims) +
                                    " WHERE name = ?");
    claim.bind(1, index);
    if (!claim.executeStep()) {
        return false;
    }
    const std::int64_t generation = claim.getColumn(0).getInt64();
    std::int64_t claimed = claim.getColumn(1).getInt64();
    claim.reset();

    SQLite::Statement held(db, "SELECT generation, last_rowid FROM " + indexedTable + " WHERE name = ?");
    held.bind(1, index);
    const bool known = held.executeStep();
    const bool sameGeneration = known && held.getColumn(0).getInt64() == generation;
    std::int64_t covered = known ? held.getColumn(1).getInt64() : 0;
    held.reset();
    // Another generation (a wipe), or more than was claimed (a claim lost to a power cut, a file of another
    // database): what the index holds may not be what the rows hold now.
    if (!sameGeneration || covered > claimed) {
        inTransaction(db, TransactionLock::deferred, "ticket_search_reset", [&] {
            db.exec("INSERT INTO " + indexTable + " (" + index + ") VALUES ('delete-all')");
            SQLite::Statement reset(db, "INSERT OR REPLACE INTO " + indexedTable +
                                            " (name, generation, last_rowid) VALUES (?, ?, 0)");
            reset.bind(1, index);
            reset.bind(2, generation);
            reset.exec();
        });
        covered = 0;
    }

    SQLite::Statement next(db, "SELECT MAX(rowid), COUNT(*) FROM (SELECT rowid FROM main." +
                                   std::string(indexed.table) + " WHERE rowid > ? ORDER BY rowid LIMIT ?)");
    next.bind(1, covered);
    next.bind(2, rows);
    next.executeStep();
    const std::int64_t taken = next.getColumn(1).getInt64();
    const std::int64_t last = next.getColumn(0).getInt64();
    next.reset();
    if (taken == 0) {
        return false;
    }
    if (last > claimed) {
        // Claimed before they are read: a change after the read is marked stale by the triggers.
        SQLite::Statement claiming(db, "UPDATE main." + std::string(searchClaims) +
                                           " SET last_rowid = ? WHERE name = ? AND generation = ? AND "
                                           "last_rowid = ?");
        claiming.bind(1, last);
        claiming.bind(2, index);
        claiming.bind(3, generation);
        claiming.bind(4, claimed);
        if (claiming.exec() == 0) {
            return true; // a wipe came first: the next round starts the new generation
        }
        claimed = last;
    }
    if (afterClaim) {
        afterClaim();
    }

    TransactionScope indexing(db, TransactionLock::deferred, "ticket_search_indexing");
    // The database's snapshot starts here, after the claim: a wipe since then leaves this round.
    SQLite::Statement current(db,
                              "SELECT generation FROM main." + std::string(searchClaims) + " WHERE name = ?");
    current.bind(1, index);
    if (firstInteger(current) != generation) {
        return true;
    }
    SQLite::Statement add(db, "INSERT INTO " + indexTable + " (rowid, " + indexedColumns(indexed, "") +
                                  ") SELECT rowid, " + indexedColumns(indexed, "") + " FROM main." +
                                  std::string(indexed.table) + " WHERE rowid > ? AND rowid <= ? AND (" +
                                  anyTextPresent(indexed) + ")");
    add.bind(1, covered);
    add.bind(2, last);
    add.exec();
    SQLite::Statement cover(db, "UPDATE " + indexedTable + " SET last_rowid = ? WHERE name = ?");
    cover.bind(1, last);
    cover.bind(2, index);
    cover.exec();
    indexing.commit();
    return taken == rows;
}

std::string SearchIndex::coveredRowid(const Indexed& indexed) {
    // What the index holds counts only under the claims' generation, and up to what they claim.
    return "IFNULL((SELECT MIN(held.last_rowid, claim.last_rowid) FROM " + std::string(schema) + "." +
           std::string(searchIndexed) + " held JOIN main." + std::string(searchClaims) +
           " claim ON claim.name = held.name AND claim.generation = held.generation WHERE held.name = " +
           quotedIndexName(indexed) + "), 0)";
}

std::string SearchIndex::proposedRowids(const Indexed& indexed) {
    const std::string index(indexed.index);
    return "SELECT rowid FROM " + std::string(schema) + "." + index + " WHERE " + index +
           " MATCH ?2 UNION ALL SELECT row FROM main." + std::string(searchStaleRows) +
           " WHERE name = " + quotedIndexName(indexed) + " UNION ALL SELECT rowid FROM main." +
           std::string(indexed.table) + " WHERE rowid > " + coveredRowid(indexed);
}

std::optional<std::string> SearchIndex::matchExpression(std::string_view text) {
    // The LIKE wildcards split the text into runs that a matching value holds as they are; every three
    // characters in a row of a run are one trigram such a value must hold.
    std::vector<std::string> trigrams;
    std::set<std::string> seen;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '%' && text[i] != '_') {
            continue;
        }
        const auto run = text.substr(runStart, i - runStart);
        runStart = i + 1;
        const auto starts = characterStarts(run);
        if (!starts) {
            return std::nullopt;
        }
        for (std::size_t c = 0; c + 3 < starts->size(); ++c) {
            const auto trigram = std::string(run.substr((*starts)[c], (*starts)[c + 3] - (*starts)[c]));
            if (seen.insert(trigram).second) {
                trigrams.push_back(trigram);
            }
        }
    }
    if (trigrams.empty()) {
        return std::nullopt;
    }
    std::string expression;
    for (const auto& trigram : trigrams) {
        std::string quoted = "\"";
        for (const char c : trigram) {
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        expression += (expression.empty() ? "" : " AND ") + quoted + "\"";
    }
    return "(" + expression + ")";
}

} // namespace quorvel::db
