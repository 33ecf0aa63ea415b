#include "infrastructure/persistence/database/my_database.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/database/schema_migration.h"
#include "infrastructure/persistence/database/tables.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <bit>
#include <span>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace quorvel {

namespace {

std::vector<db::TableMapping> mappingsOfAllTables() {
    std::vector<db::TableMapping> mappings;
    for (const auto* table : db::tables::all()) {
        mappings.emplace_back(*table);
    }
    return mappings;
}

std::uint64_t presentColumns(std::span<const std::pair<std::size_t, const db::Value*>> columnMap) {
    std::uint64_t present = 0;
    for (const auto& [index, value] : columnMap) {
        present |= std::uint64_t{1} << index;
    }
    return present;
}

} // namespace

MyDatabase::MyDatabase() : MyDatabase(FolderSource(&MyDatabase::documentsFolder)) {}

MyDatabase::MyDatabase(QString folder) : MyDatabase(FolderSource([folder] { return folder; })) {}

MyDatabase::MyDatabase(FolderSource folderSource)
    : _folderSource(std::move(folderSource)), _mappings(mappingsOfAllTables()) {}

MyDatabase::~MyDatabase() = default;

QString MyDatabase::documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

const char* MyDatabase::barcodesValueIndex() {
    return db::tables::barcodesValueIndex;
}

SQLite::Database& MyDatabase::connection() {
    if (_state == State::closed) {
        open();
    }
    if (_state == State::failed) {
        std::rethrow_exception(_failure);
    }
    return *_connection;
}

void MyDatabase::open() {
    try {
        const QString folder = _folderSource();
        if (folder.isEmpty()) {
            throw DatabaseOpenError("The documents folder cannot be found");
        }
        if (!QDir().mkpath(folder)) {
            throw DatabaseOpenError("The folder " + folder.toStdString() + " cannot be created");
        }
        _filePath = QDir(folder).filePath(QString::fromUtf8(fileName));
        // Only the logic thread uses the connection: SQLite's own locking per call is not needed.
        auto connection = std::make_unique<SQLite::Database>(
            _filePath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        connection->exec("PRAGMA synchronous = FULL");
        connection->exec("PRAGMA busy_timeout = 5000");
        // The scan's lookups walk the indexes of a million tickets: keep their pages in memory.
        connection->exec("PRAGMA cache_size = -65536");
        // A statement of several rows keeps its own undo pages: in memory, not in a temporary file.
        connection->exec("PRAGMA temp_store = MEMORY");
        // Only a new file takes it: 8 KB pages split half as often as the default 4 KB ones while a download
        // appends to the indexes of a million tickets.
        connection->exec("PRAGMA page_size = 8192");

        // Creation or upgrade as one transaction: a failure leaves the file as it was, at its old version.
        connection->exec("BEGIN IMMEDIATE");
        try {
            const int stored = connection->execAndGet("PRAGMA user_version").getInt();
            if (stored == 0) {
                db::SchemaMigration::create(*connection);
            } else if (stored != schemaVersion) {
                log::i("Upgrading the local database from version " + std::to_string(stored));
                db::SchemaMigration::upgrade(*connection, stored);
            }
            if (stored != schemaVersion) {
                connection->exec("PRAGMA user_version = " + std::to_string(schemaVersion));
            }
            db::SchemaMigration::ensureLookupIndexes(*connection);
            connection->exec("COMMIT");
        } catch (...) {
            connection->exec("ROLLBACK");
            throw;
        }
        // After the schema is settled, so a failed upgrade leaves the file's journal mode untouched too.
        const auto mode = connection->execAndGet("PRAGMA journal_mode = WAL").getString();
        if (mode != "wal") {
            log::w("The local database runs in journal mode " + mode);
        }
        _connection = std::move(connection);
        _state = State::open;
    } catch (const std::exception& error) {
        log::e("The local database cannot be opened", error.what());
        _failure = std::make_exception_ptr(DatabaseOpenError(error.what()));
        _state = State::failed;
    }
}

SQLite::Statement& MyDatabase::prepare(const std::string& sql) {
    auto& db = connection();
    auto& statement = _statements[sql];
    if (!statement) {
        statement = std::make_unique<SQLite::Statement>(db, sql);
    } else {
        statement->reset();
        statement->clearBindings();
    }
    return *statement;
}

SQLite::Statement& MyDatabase::prepareLasting(const std::string& sql) {
    auto& known = _lastingStatements[&sql];
    if (!known) {
        known = &prepare(sql);
        return *known;
    }
    known->reset();
    known->clearBindings();
    return *known;
}

void MyDatabase::transaction(const std::function<void()>& body) {
    auto& db = connection();
    const bool outermost = _transactionDepth == 0;
    const std::string savepoint = "quorvel_" + std::to_string(_transactionDepth);
    db.exec(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT " + savepoint);
    ++_transactionDepth;
    try {
        body();
    } catch (...) {
        --_transactionDepth;
        try {
            db.exec(outermost ? std::string("ROLLBACK")
                              : "ROLLBACK TO " + savepoint + "; RELEASE " + savepoint);
        } catch (const std::exception& error) {
            log::e("A failed transaction could not be rolled back", error.what());
        }
        throw;
    }
    --_transactionDepth;
    db.exec(outermost ? std::string("COMMIT") : "RELEASE " + savepoint);
}

void MyDatabase::insertAll(const db::TableMapping& table, const std::vector<db::Row>& rows) {
    write({{table, rows}}, false);
}

void MyDatabase::upsertAll(const db::TableMapping& table, const std::vector<db::Row>& rows) {
    write({{table, rows}}, true);
}

void MyDatabase::write(std::initializer_list<TableRows> tables, bool upsert) {
    // The column maps of a table's rows one after the other, in one allocation per table.
    struct ColumnMaps {
        std::vector<std::pair<std::size_t, const db::Value*>> columns;
        std::vector<std::size_t> starts; // of each row in `columns`, and the end
        std::vector<std::uint64_t> present;

        std::span<const std::pair<std::size_t, const db::Value*>> of(std::size_t row) const {
            return std::span(columns).subspan(starts[row], starts[row + 1] - starts[row]);
        }
    };
    std::vector<ColumnMaps> prepared(tables.size());
    std::size_t rowCount = 0;
    auto next = prepared.begin();
    for (const auto& [table, rows] : tables) {
        auto& maps = *next++;
        maps.columns.reserve(rows.size() * table.columns().size());
        maps.starts.reserve(rows.size() + 1);
        maps.present.reserve(rows.size());
        maps.starts.push_back(0);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            rows[row].appendColumnMap(maps.columns);
            maps.starts.push_back(maps.columns.size());
            table.verify(rows[row], maps.of(row), true);
            maps.present.push_back(presentColumns(maps.of(row)));
        }
        rowCount += rows.size();
    }
    if (rowCount == 0) {
        return;
    }
    const auto parameterLimit =
        std::size_t(sqlite3_limit(connection().getHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    // One transaction and no savepoint per table: a savepoint would copy every page it touches once more.
    transaction([&] {
        auto written = prepared.cbegin();
        for (const auto& [table, rows] : tables) {
            const auto& maps = *written++;
            const auto& present = maps.present;
            // Rows that carry the same columns go in one statement of several rows: a page is written with a
            // few statement runs instead of one per row. Powers of two keep the number of statements prepared
            // small.
            for (std::size_t first = 0; first < rows.size();) {
                const std::size_t maxRowsPerStatement = std::clamp<std::size_t>(
                    parameterLimit / std::max<std::size_t>(maps.of(first).size(), 1), 1, 64);
                std::size_t run = 1;
                while (first + run < rows.size() && run < maxRowsPerStatement &&
                       present[first + run] == present[first]) {
                    ++run;
                }
                const std::size_t count = std::bit_floor(run);
                const auto& schema = table.schema();
                auto& statement = prepareLasting(upsert ? schema.upsertSql(present[first], count)
                                                        : schema.insertSql(present[first], count));
                int index = 1;
                for (std::size_t row = first; row < first + count; ++row) {
                    for (const auto& [column, value] : maps.of(row)) {
                        // The rows outlive the statement's run, and every run binds all its parameters anew:
                        // texts need no copy.
                        if (const auto* text = std::get_if<std::string>(value)) {
                            statement.bindNoCopy(index++, *text);
                        } else {
                            db::bindValue(statement, index++, *value);
                        }
                    }
                }
                statement.exec();
                first += count;
            }
        }
    });
}

std::vector<db::Row> MyDatabase::selectAll(const db::TableMapping& table) {
    std::string key;
    for (const auto& column : table.primaryKey()) {
        key += (key.empty() ? "" : ", ") + db::quoteName(column);
    }
    auto& statement = prepare("SELECT * FROM " + db::quoteName(table.sqlName()) + " ORDER BY " + key);
    std::vector<db::Row> rows;
    while (statement.executeStep()) {
        rows.push_back(table.readRow(statement));
    }
    return rows;
}

} // namespace quorvel
