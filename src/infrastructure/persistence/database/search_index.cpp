#include "infrastructure/persistence/database/search_index.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <set>

namespace quorvel::db {

namespace {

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
    return "CREATE TRIGGER IF NOT EXISTS " + std::string(indexed.index) + "_delete AFTER DELETE ON " +
           std::string(indexed.table) + " BEGIN " + removal(indexed) + " END";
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
        "CREATE TRIGGER IF NOT EXISTS " + index + "_insert AFTER INSERT ON " + table + " BEGIN " +
            addition(indexed) + " END",
        deleteTriggerStatement(indexed),
        // A download writes its pages again over stored rows: only a changed text touches the index.
        "CREATE TRIGGER IF NOT EXISTS " + index + "_update AFTER UPDATE OF " + joinedColumns(indexed, "") +
            " ON " + table + " WHEN " + changed + " BEGIN " + removal(indexed) + " " + addition(indexed) +
            " END",
    };
}

void SearchIndex::ensure(SQLite::Database& db) {
    std::set<std::string> expected;
    for (const auto& indexed : all()) {
        const std::string index(indexed.index);
        expected.insert({index, index + "_insert", index + "_delete", index + "_update"});
    }
    SQLite::Statement present(db, "SELECT name FROM sqlite_master WHERE name LIKE 'ticket_search_%' AND type "
                                  "IN ('table', 'trigger')");
    std::set<std::string> found;
    while (present.executeStep()) {
        found.insert(present.getColumn(0).getString());
    }
    present.reset();
    for (const auto& indexed : all()) {
        const std::string index(indexed.index);
        const bool whole = found.contains(index) && found.contains(index + "_insert") &&
                           found.contains(index + "_delete") && found.contains(index + "_update");
        if (whole) {
            continue;
        }
        // A part missing (a table rebuilt by an upgrade drops its triggers): the index is built again.
        for (const auto* suffix : {"_insert", "_delete", "_update"}) {
            db.exec("DROP TRIGGER IF EXISTS " + index + suffix);
        }
        db.exec("DROP TABLE IF EXISTS " + index);
        db.exec("CREATE VIRTUAL TABLE " + index + " USING fts5(" + joinedColumns(indexed, "") +
                ", tokenize = 'trigram', content = '', columnsize = 0, detail = " +
                std::string(indexed.detail) + ")");
        // Fewer, larger merges while a download adds a segment per page.
        db.exec("INSERT INTO " + index + " (" + index + ", rank) VALUES ('automerge', 16)");
        db.exec("INSERT INTO " + index + " (" + index + ", rank) VALUES ('pgsz', 4000)");
        db.exec("INSERT INTO " + index + " (rowid, " + joinedColumns(indexed, "") + ") SELECT rowid, " +
                joinedColumns(indexed, "") + " FROM " + std::string(indexed.table) + " WHERE " +
                anyPresent(indexed, ""));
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
        db.exec("DROP TRIGGER IF EXISTS " + index + "_delete");
        db.exec("DELETE FROM " + std::string(indexed.table));
        db.exec("INSERT INTO " + index + " (" + index + ") VALUES ('delete-all')");
        db.exec(deleteTriggerStatement(indexed));
    } catch (...) {
        db.exec("ROLLBACK TO ticket_search_wipe; RELEASE ticket_search_wipe");
        throw;
    }
    db.exec("RELEASE ticket_search_wipe");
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
