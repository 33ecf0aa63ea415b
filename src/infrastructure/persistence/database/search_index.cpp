#include "infrastructure/persistence/database/search_index.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <set>

namespace quorvel::db {

namespace {

// Where each index keeps the last rowid of its table that it covers.
constexpr const char* searchCoverage = "ticket_search_coverage";

std::string coveredRowid(const SearchIndex::Indexed& indexed) {
    return "(SELECT last_rowid FROM " + std::string(searchCoverage) + " WHERE name = '" +
           std::string(indexed.index) + "')";
}

std::string joinedColumns(const SearchIndex::Indexed& indexed, std::string_view prefix) {
    std::string list;
    for (const auto column : indexed.columns) {
        list += (list.empty() ? "" : ", ") + std::string(prefix) + std::string(column);
    }
    return list;
}

// Rows whose indexed columns are all NULL give the index nothing: they are neither added nor removed.
std::string anyPresent(const SearchIndex::Indexed& indexed, std::string_view prefix) {
    std::string condition;
    for (const auto column : indexed.columns) {
        condition +=
            (condition.empty() ? "" : " OR ") + std::string(prefix) + std::string(column) + " IS NOT NULL";
    }
    return condition;
}

std::string removal(const SearchIndex::Indexed& indexed) {
    const std::string index(indexed.index);
    return "INSERT INTO " + index + " (" + index + ", rowid, " + joinedColumns(indexed, "") +
           ") SELECT 'delete', old.rowid, " + joinedColumns(indexed, "old.") + " WHERE " +
           anyPresent(indexed, "old.") + ";";
}

std::string addition(const SearchIndex::Indexed& indexed) {
    const std::string index(indexed.index);
    return "INSERT INTO " + index + " (rowid, " + joinedColumns(indexed, "") + ") SELECT new.rowid, " +
           joinedColumns(indexed, "new.") + " WHERE " + anyPresent(indexed, "new.") + ";";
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
    // No positions and no columns are kept: a download writes a hundred trigrams per ticket, and each detail
    // kept would cost at every page. The LIKE that follows sorts out which column matched.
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

std::string SearchIndex::deleteTriggerStatement(const Indexed& indexed) {
    const std::string index(indexed.index);
    const std::string table(indexed.table);
    const std::string lastRow = "(SELECT IFNULL(MAX(rowid), 0) FROM " + table + ")";
    // With the last rows gone, a new row takes a rowid the index covers: the covered span shrinks to the
    // rows that remain, all of which it holds.
    return "CREATE TRIGGER IF NOT EXISTS " + index + "_removed AFTER DELETE ON " + table +
           " WHEN old.rowid <= " + coveredRowid(indexed) + " BEGIN " + removal(indexed) + " UPDATE " +
           searchCoverage + " SET last_rowid = " + lastRow + " WHERE name = '" + index +
           "' AND last_rowid > " + lastRow + "; END";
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
        deleteTriggerStatement(indexed),
        // A download writes its pages again over stored rows: only a changed text of a covered row touches
        // the index.
        "CREATE TRIGGER IF NOT EXISTS " + index + "_changed AFTER UPDATE OF " + joinedColumns(indexed, "") +
            " ON " + table + " WHEN (" + changed + ") AND old.rowid <= " + coveredRowid(indexed) + " BEGIN " +
            removal(indexed) + " " + addition(indexed) + " END",
    };
}

bool SearchIndex::adoptWholeIndex(SQLite::Database& db, const Indexed& indexed,
                                  const std::set<std::string>& found) {
    const std::string index(indexed.index);
    for (const auto* suffix : {"", "_insert", "_delete", "_update"}) {
        if (!found.contains(index + suffix)) {
            return false;
        }
    }
    for (const auto* suffix : {"_insert", "_delete", "_update"}) {
        db.exec("DROP TRIGGER " + index + suffix);
    }
    SQLite::Statement cover(db, "INSERT OR REPLACE INTO " + std::string(searchCoverage) +
                                    " (name, last_rowid) SELECT ?, IFNULL(MAX(rowid), 0) FROM " +
                                    std::string(indexed.table));
    cover.bind(1, index);
    cover.exec();
    return true;
}

void SearchIndex::ensure(SQLite::Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS " + std::string(searchCoverage) +
            " (name TEXT PRIMARY KEY NOT NULL, last_rowid INTEGER NOT NULL) WITHOUT ROWID");
    SQLite::Statement present(db, "SELECT name FROM sqlite_master WHERE name LIKE 'ticket_search_%' AND type "
                                  "IN ('table', 'trigger')");
    std::set<std::string> found;
    while (present.executeStep()) {
        found.insert(present.getColumn(0).getString());
    }
    present.reset();
    std::set<std::string> covered;
    SQLite::Statement coverage(db, "SELECT name FROM " + std::string(searchCoverage));
    while (coverage.executeStep()) {
        covered.insert(coverage.getColumn(0).getString());
    }
    coverage.reset();
    for (const auto& indexed : all()) {
        const std::string index(indexed.index);
        const bool whole = found.contains(index) && found.contains(index + "_changed") &&
                           found.contains(index + "_removed") && covered.contains(index);
        if (whole) {
            continue;
        }
        if (!adoptWholeIndex(db, indexed, found)) {
            // A part missing (a table rebuilt by an upgrade drops its triggers): the index starts again,
            // empty, and the catch-up fills it.
            for (const auto* suffix : {"_insert", "_delete", "_update", "_changed", "_removed"}) {
                db.exec("DROP TRIGGER IF EXISTS " + index + suffix);
            }
            db.exec("DROP TABLE IF EXISTS " + index);
            db.exec("CREATE VIRTUAL TABLE " + index + " USING fts5(" + joinedColumns(indexed, "") +
                    ", tokenize = 'trigram', content = '', columnsize = 0, detail = " +
                    std::string(indexed.detail) + ")");
            db.exec("INSERT INTO " + index + " (" + index + ", rank) VALUES ('pgsz', 4000)");
            db.exec("INSERT OR REPLACE INTO " + std::string(searchCoverage) +
                    " (name, last_rowid) VALUES ('" + index + "', 0)");
        }
        // No merge at a commit, where one could rewrite much of the index at once: the catch-up merges
        // the segments a few pages at a time.
        db.exec("INSERT INTO " + index + " (" + index + ", rank) VALUES ('automerge', 0)");
        db.exec("INSERT INTO " + index + " (" + index + ", rank) VALUES ('crisismerge', 1000)");
        for (const auto& statement : triggerStatements(indexed)) {
            db.exec(statement);
        }
    }
}

void SearchIndex::wipe(SQLite::Database& db, const Indexed& indexed) {
    const std::string index(indexed.index);
    // All or nothing, whether or not a transaction is open: a table emptied without its index emptied (or
    // the other way round) would leave the two out of step.
    db.exec("SAVEPOINT ticket_search_wipe");
    try {
        // Without its delete trigger the table is emptied at once instead of row by row.
        db.exec("DROP TRIGGER IF EXISTS " + index + "_removed");
        db.exec("DELETE FROM " + std::string(indexed.table));
        db.exec("INSERT INTO " + index + " (" + index + ") VALUES ('delete-all')");
        db.exec("UPDATE " + std::string(searchCoverage) + " SET last_rowid = 0 WHERE name = '" + index + "'");
        db.exec(deleteTriggerStatement(indexed));
    } catch (...) {
        db.exec("ROLLBACK TO ticket_search_wipe; RELEASE ticket_search_wipe");
        throw;
    }
    db.exec("RELEASE ticket_search_wipe");
}

bool SearchIndex::catchUp(SQLite::Database& db, std::int64_t rows) {
    bool remaining = false;
    for (const auto& indexed : all()) {
        const std::string index(indexed.index);
        const std::string table(indexed.table);
        // The last rowid of the next step, rows without any text included, so the covered span moves past
        // them too.
        SQLite::Statement next(db, "SELECT MAX(rowid), COUNT(*) FROM (SELECT rowid FROM " + table +
                                       " WHERE rowid > " + coveredRowid(indexed) +
                                       " ORDER BY rowid LIMIT ?)");
        next.bind(1, rows);
        next.executeStep();
        const std::int64_t taken = next.getColumn(1).getInt64();
        if (taken == 0) {
            continue;
        }
        const std::int64_t last = next.getColumn(0).getInt64();
        next.reset();
        SQLite::Statement add(db, "INSERT INTO " + index + " (rowid, " + joinedColumns(indexed, "") +
                                      ") SELECT rowid, " + joinedColumns(indexed, "") + " FROM " + table +
                                      " WHERE rowid > " + coveredRowid(indexed) + " AND rowid <= ? AND (" +
                                      anyPresent(indexed, "") + ")");
        add.bind(1, last);
        add.exec();
        SQLite::Statement cover(db, "UPDATE " + std::string(searchCoverage) +
                                        " SET last_rowid = ? WHERE name = '" + index + "'");
        cover.bind(1, last);
        cover.exec();
        remaining = remaining || taken == rows;
    }
    return remaining;
}

bool SearchIndex::merge(SQLite::Database& db, int pages) {
    bool merged = false;
    for (const auto& indexed : all()) {
        const std::string index(indexed.index);
        const auto before = db.getTotalChanges();
        db.exec("INSERT INTO " + index + " (" + index + ", rank) VALUES ('merge', " + std::to_string(pages) +
                ")");
        // A merge that found nothing to do counts a single change.
        merged = merged || db.getTotalChanges() - before >= 2;
    }
    return merged;
}

bool SearchIndex::behind(SQLite::Database& db) {
    for (const auto& indexed : all()) {
        SQLite::Statement past(db, "SELECT EXISTS (SELECT 1 FROM " + std::string(indexed.table) +
                                       " WHERE rowid > " + coveredRowid(indexed) + ")");
        if (past.executeStep() && past.getColumn(0).getInt() != 0) {
            return true;
        }
    }
    return false;
}

std::string SearchIndex::proposedRowids(const Indexed& indexed) {
    const std::string index(indexed.index);
    return "SELECT rowid FROM " + index + " WHERE " + index + " MATCH ?2 UNION ALL SELECT rowid FROM " +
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
