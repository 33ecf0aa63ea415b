#include "infrastructure/persistence/database/my_database.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/database/deferred_sync.h"
#include "infrastructure/persistence/database/private_database_files.h"
#include "infrastructure/persistence/database/schema_migration.h"
#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/search_index_catch_up.h"
#include "infrastructure/persistence/database/tables.h"
#include "infrastructure/persistence/database/ticket_search_reader.h"
#include "infrastructure/persistence/database/transaction_scope.h"
#include "infrastructure/persistence/private_file.h"

#include <QDir>

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>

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

// A cached statement ready to run again: reset, its parameters cleared.
SQLite::Statement& rewound(SQLite::Statement& statement) {
    // A reset answers the error of the statement's last step, already thrown to that step's caller: the
    // next use must not fail for it again.
    (void)statement.tryReset();
    statement.clearBindings();
    return statement;
}

// In place of SQLite's own checkpoint after a commit, which copies the log into the file on the logic thread.
int afterWalCommit(void* frames, sqlite3*, const char*, int logFrames) {
    static_cast<MyDatabase::WalFrames*>(frames)->afterCommit(logFrames);
    return SQLITE_OK;
}

// The search index's worker holds the write lock for a moment to claim rows: a write kept waiting retries
// every 200 us instead of after SQLite's own 1, 2, 5, 10 ms..., so it gets in as soon as the claim commits.
// It gives up after about 5 s.
int retryWriteLockSoon(void*, int attempts) {
    constexpr int retryMicroseconds = 200;
    if (attempts >= 5'000'000 / retryMicroseconds) {
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(retryMicroseconds));
    return 1;
}

} // namespace

MyDatabase::MyDatabase() : MyDatabase(FolderSource(&MyDatabase::documentsFolder)) {}

MyDatabase::MyDatabase(QString folder) : MyDatabase(FolderSource([folder] { return folder; })) {}

MyDatabase::MyDatabase(FolderSource folderSource)
    : _folderSource(std::move(folderSource)), _mappings(mappingsOfAllTables()) {}

MyDatabase::~MyDatabase() = default;

QString MyDatabase::documentsFolder() {
    return AppFolders::documents();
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
        if (!PrivateFile::makeFolder(folder)) {
            throw DatabaseOpenError("The folder " + folder.toStdString() + " cannot be created");
        }
        _filePath = QDir(folder).filePath(QString::fromUtf8(fileName));
        db::makeDatabaseFilesPrivate(_filePath);
        // Only the logic thread uses the connection: SQLite's own locking per call is not needed.
        auto connection = std::make_unique<SQLite::Database>(_filePath.toStdString(),
                                                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                                 SQLite::OPEN_URI | SQLite::OPEN_NOMUTEX);
        connection->exec("PRAGMA synchronous = FULL");
        sqlite3_busy_handler(connection->getHandle(), &retryWriteLockSoon, nullptr);
        // The scan's lookups walk the indexes of a million tickets: keep their pages in memory.
        connection->exec("PRAGMA cache_size = -65536");
        // The file is not mapped: every page of a mapped file that is read stays in the process's resident
        // memory, and the résumé's counts read most of a large venue's file (350 MB for a million tickets). A
        // scan reads a few pages, through the cache above, as fast either way.
        connection->exec("PRAGMA mmap_size = 0");
        // A statement of several rows keeps its own undo pages: in memory, not in a temporary file.
        connection->exec("PRAGMA temp_store = MEMORY");
        // Only a new file takes it: 8 KB pages split half as often as the default 4 KB ones while a download
        // appends to the indexes of a million tickets.
        connection->exec("PRAGMA page_size = 8192");

        // Creation or upgrade as one transaction: a failure leaves the file as it was, at its old version.
        db::inTransaction(*connection, db::TransactionLock::immediate, "quorvel_schema", [&] {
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
            db::SearchIndex::ensure(*connection);
        });
        // After the schema is settled, so a failed upgrade leaves the file's journal mode untouched too.
        const auto mode = connection->execAndGet("PRAGMA journal_mode = WAL").getString();
        _writeAheadLog = mode == "wal";
        if (!_writeAheadLog) {
            log::w("The local database runs in journal mode " + mode);
        }
        _connection = std::move(connection);
        if (_writeAheadLog) {
            _walFrames.checkpointer = std::make_unique<db::WalCheckpointer>(_filePath);
            sqlite3_wal_hook(_connection->getHandle(), &afterWalCommit, &_walFrames);
        }
        // Read-only here: the logic thread's transactions take no lock of the index file, which the
        // catch-up's worker writes.
        const std::string indexPath = db::SearchIndex::filePathBeside(_filePath.toStdString());
        try {
            db::SearchIndex::ensureFile(indexPath);
        } catch (const std::exception& error) {
            log::e("The search index cannot be created", error.what());
        }
        db::SearchIndex::attach(*_connection, indexPath, db::SearchIndex::Access::read);
        _state = State::open;
        scheduleSearchIndexCatchUp();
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
        return *statement;
    }
    return rewound(*statement);
}

SQLite::Statement& MyDatabase::prepareLasting(const std::string& sql) {
    auto& known = _lastingStatements[&sql];
    if (!known) {
        known = &prepare(sql);
        return *known;
    }
    return rewound(*known);
}

void MyDatabase::transaction(const std::function<void()>& body) {
    auto& db = connection();
    std::optional<db::DeferredSync> deferred;
    if (_serverCopyWrites > 0) {
        deferSyncOfOwnTransaction(deferred);
    }
    db::inTransaction(db, db::TransactionLock::immediate, "quorvel", body);
}

void MyDatabase::insertAll(const db::TableMapping& table, const std::vector<db::Row>& rows) {
    const auto batch = db::RowBatch::of(table, rows);
    write({batch}, false);
}

void MyDatabase::upsertAll(const db::TableMapping& table, const std::vector<db::Row>& rows) {
    const auto batch = db::RowBatch::of(table, rows);
    write({batch}, true);
}

void MyDatabase::deferSyncOfOwnTransaction(std::optional<db::DeferredSync>& deferred) {
    if (_writeAheadLog && !db::isInTransaction(connection())) {
        deferred.emplace(connection());
    }
}

void MyDatabase::write(std::initializer_list<std::reference_wrapper<const db::RowBatch>> batches,
                       bool upsert) {
    if (std::all_of(batches.begin(), batches.end(),
                    [](const db::RowBatch& batch) { return batch.empty(); })) {
        return;
    }
    auto& db = connection();
    const auto parameterLimit = std::size_t(sqlite3_limit(db.getHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    // One transaction and no savepoint per table: a savepoint would copy every page it touches once more.
    transaction([&] {
        for (const db::RowBatch& batch : batches) {
            const auto& schema = batch.table().schema();
            // Rows that carry the same columns go in one statement of several rows: a page is written with a
            // few statement runs instead of one per row. Powers of two keep the number of statements prepared
            // small.
            for (std::size_t first = 0; first < batch.size();) {
                const auto present = batch.presentColumns(first);
                const std::size_t maxRowsPerStatement = std::clamp<std::size_t>(
                    parameterLimit / std::max<std::size_t>(std::popcount(present), 1), 1, 512);
                std::size_t run = 1;
                while (first + run < batch.size() && run < maxRowsPerStatement &&
                       batch.presentColumns(first + run) == present) {
                    ++run;
                }
                const std::size_t count = std::bit_floor(run);
                auto& statement = prepareLasting(upsert ? schema.upsertSql(present, count)
                                                        : schema.insertSql(present, count));
                int index = 1;
                for (std::size_t row = first; row < first + count; ++row) {
                    index = batch.bind(statement, row, index);
                }
                statement.exec();
                first += count;
            }
        }
    });
}

std::int64_t MyDatabase::countOf(SQLite::Statement& query) {
    const std::int64_t count = query.executeStep() ? query.getColumn(0).getInt64() : 0;
    query.reset();
    return count;
}

void MyDatabase::WalFrames::afterCommit(int frames) {
    count = frames;
    if (frames >= kBackgroundCheckpointFrames && checkpointer) {
        checkpointer->startInBackground();
    }
}

bool MyDatabase::writeAheadLogIsLong() const {
    return _walFrames.count >= kLongLogFrames;
}

QCoro::Task<void> MyDatabase::makeWritesDurableInBackground() {
    connection();
    if (!_writeAheadLog || !_walFrames.checkpointer) {
        co_return; // every commit was synced
    }
    co_await _walFrames.checkpointer->checkpoint();
    _walFrames.count = 0;
}

void MyDatabase::makeWritesDurable() {
    auto& db = connection();
    if (!_writeAheadLog) {
        return; // every commit was synced
    }
    // A checkpoint syncs the log, copies it into the file and syncs the file; it waits for readers.
    SQLite::Statement checkpoint(db, "PRAGMA main.wal_checkpoint(FULL)");
    if (!checkpoint.executeStep() || checkpoint.getColumn(0).getInt() != 0) {
        throw std::runtime_error("The local database's writes could not be made durable: a reader kept the "
                                 "checkpoint from completing");
    }
}

db::TicketSearchReader& MyDatabase::searchReader() {
    connection();
    if (!_searchReader) {
        _searchReader = std::make_unique<db::TicketSearchReader>(_filePath);
    }
    // Rows written outside a download are covered once the searches pause.
    scheduleSearchIndexCatchUp();
    return *_searchReader;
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
