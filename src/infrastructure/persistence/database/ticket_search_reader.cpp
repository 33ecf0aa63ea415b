#include "infrastructure/persistence/database/ticket_search_reader.h"

#include "core/platform/large_list.h"
#include "infrastructure/persistence/database/column_reader.h"
#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/ticket_row_readers.h"
#include "infrastructure/persistence/database/ticket_search_query.h"
#include "infrastructure/persistence/database/transaction_scope.h"

#include <QtConcurrent/QtConcurrentRun>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qcoro/qcorofuture.h>

#include <functional>
#include <stdexcept>
#include <unordered_map>

namespace quorvel::db {

namespace {

// What a search on the worker gives back: its records, or the text of its failure, which the caller
// raises again on its own thread.
template <class Record> struct SearchOutcome {
    std::vector<Record> records;
    std::string failure;
    bool failed = false;
};

// Handed over by pointer: the future keeps its own copy of what the worker returns, and copying a list of
// much of the venue would hold the logic thread.
template <class Record> using SharedOutcome = std::shared_ptr<SearchOutcome<Record>>;

// Starts the read transaction's snapshots, the index file's before the database's: every text the index
// holds was read before the database's snapshot, so a change since is among the stale rows that snapshot
// shows. The other way round, the worker could index a text newer than the row this search reads, and the
// search would miss the row.
void readIndexFileFirst(SQLite::Database& db) {
    db.exec("SELECT COUNT(*) FROM " + std::string(SearchIndex::schema) + ".sqlite_master");
    db.exec("SELECT COUNT(*) FROM main.sqlite_master");
}

// The records of one statement of the search, read in one snapshot.
template <class Record, class Read>
std::vector<Record> readSearchRows(SQLite::Database& db, const TicketSearchQuery& search,
                                   const ColumnList& columns, Read& read) {
    // Only read: rolled back as it ends.
    const TransactionScope snapshot(db, TransactionLock::deferred, "ticket_search_read");
    readIndexFileFirst(db);
    SQLite::Statement statement(db, search.sql);
    search.bind(statement);
    // Two letters can match much of the venue: growing one list would copy and free hundreds of
    // megabytes, and the window waits on the address space meanwhile.
    large_list::Builder<Record> records;
    while (statement.executeStep()) {
        ColumnReader in(statement, columns);
        records.push_back(read(in));
    }
    return records.take();
}

// Runs the search on the reader's thread and hands its records back, or raises its failure here. A search
// whose index query fails reads the rows without the index, and the index file is made again.
template <class Record, class Read>
QCoro::Task<std::vector<Record>>
readOnSearchThread(QThreadPool& pool, std::function<SQLite::Database&()> connection, TicketSearchQuery search,
                   std::string indexPath, const ColumnList& columns, Read read) {
    if (!SearchIndex::usable(indexPath)) {
        search = search.withoutIndex();
    }
    auto work = [connection = std::move(connection), search = std::move(search),
                 indexPath = std::move(indexPath), &columns, read]() mutable {
        auto outcome = std::make_shared<SearchOutcome<Record>>();
        try {
            try {
                outcome->records = readSearchRows<Record>(connection(), search, columns, read);
            } catch (const std::exception& error) {
                if (!search.match) {
                    throw;
                }
                outcome->records = readSearchRows<Record>(connection(), search.withoutIndex(), columns, read);
                SearchIndex::reportFailure(indexPath, error);
            }
        } catch (const std::exception& error) {
            outcome->records.clear();
            outcome->failure = error.what();
            outcome->failed = true;
        }
        return outcome;
    };
    auto job = QtConcurrent::run(&pool, std::move(work));
    const SharedOutcome<Record> outcome = co_await job;
    if (outcome->failed) {
        throw std::runtime_error(outcome->failure);
    }
    co_return std::move(outcome->records);
}

// The one record of each id that a search's tickets refer to.
template <class Record>
void shareSearchReference(std::unordered_map<std::string, std::shared_ptr<Record>>& known,
                          std::shared_ptr<Record>& reference) {
    if (!reference) {
        return;
    }
    auto [first, added] = known.try_emplace(reference->id, reference);
    if (!added) {
        reference = first->second;
    }
}

// Reads a search's tickets. A broad search lists hundreds of thousands of tickets of a handful of shows and
// partners: they share one reference record of each instead of holding a copy apiece.
auto searchTicketReaderSharingReferences() {
    struct Known {
        std::unordered_map<std::string, ShowPtr> shows;
        std::unordered_map<std::string, PartnerPtr> partners;
    };
    return [known = std::make_shared<Known>()](ColumnReader& in) {
        Ticket ticket = readers::ticket(in);
        shareSearchReference(known->shows, ticket.show);
        shareSearchReference(known->partners, ticket.partner);
        return ticket;
    };
}

} // namespace

TicketSearchReader::TicketSearchReader(QString filePath) : _filePath(std::move(filePath)) {
    _pool.setMaxThreadCount(1);
}

TicketSearchReader::~TicketSearchReader() {
    _pool.waitForDone();
    _connection.reset();
}

std::string TicketSearchReader::indexPath() const {
    return SearchIndex::filePathBeside(_filePath.toStdString());
}

SQLite::Database& TicketSearchReader::connection() {
    if (!_connection) {
        _connection = std::make_unique<SQLite::Database>(
            _filePath.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_URI | SQLite::OPEN_NOMUTEX);
        _connection->exec("PRAGMA busy_timeout = 5000");
        _connection->exec("PRAGMA cache_size = -32768");
        _connection->exec("PRAGMA mmap_size = 2147483648");
        SearchIndex::attach(*_connection, indexPath(), SearchIndex::Access::read);
    }
    return *_connection;
}

QCoro::Task<std::vector<Ticket>> TicketSearchReader::searchTickets(Json criteria, std::string text) {
    // Built here, so a malformed criteria map fails the caller at once.
    auto search = TicketSearchQuery::ofTickets(criteria, text);
    if (!search) {
        co_return std::vector<Ticket>{};
    }
    auto reading = readOnSearchThread<Ticket>(
        _pool, [this]() -> SQLite::Database& { return connection(); }, std::move(*search), indexPath(),
        readers::ticketColumns(), searchTicketReaderSharingReferences());
    co_return co_await reading;
}

QCoro::Task<std::vector<Barcode>> TicketSearchReader::findBarcodesLike(std::string text, std::int64_t limit) {
    auto reading = readOnSearchThread<Barcode>(
        _pool, [this]() -> SQLite::Database& { return connection(); },
        TicketSearchQuery::ofBarcodes(text, limit), indexPath(), readers::barcodeColumns(), readers::barcode);
    co_return co_await reading;
}

} // namespace quorvel::db
