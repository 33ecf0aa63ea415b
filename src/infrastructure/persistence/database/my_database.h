#pragma once

#include "core/domain/json/record_json.h"
#include "core/domain/model/model_fwd.h"
#include "infrastructure/persistence/database/record_rows.h"
#include "infrastructure/persistence/database/row_batch.h"
#include "infrastructure/persistence/database/table_mapping.h"
#include "infrastructure/persistence/database/wal_checkpointer.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace quorvel {

class TimerSource;

namespace db {
class DeferredSync;
class SearchIndexCatchUp;
class TicketSearchReader;
} // namespace db

// The database could not be opened, created or upgraded; every statement of the process fails with it.
class DatabaseOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one object through which every statement on the local database file runs. Statements run synchronously
// on the logic thread, in call order. Nothing touches the file before the first statement; that statement
// opens it once, creating or upgrading the schema in one transaction.
class MyDatabase {
public:
    static constexpr int schemaVersion = 17;
    static constexpr const char* fileName = "quorvel_db.sqlite";

    // Gives the folder of the file at opening; an empty text means the folder cannot be found.
    using FolderSource = std::function<QString()>;

    // The file in the documents folder of AppFolders, read when the file is first opened.
    MyDatabase();
    // The file in another folder (tests, tools).
    explicit MyDatabase(QString folder);
    explicit MyDatabase(FolderSource folderSource);
    ~MyDatabase();

    MyDatabase(const MyDatabase&) = delete;
    MyDatabase& operator=(const MyDatabase&) = delete;

    static QString documentsFolder();

    // Table mappings, in the order of the schema registry.
    const db::TableMapping& shows() const { return _mappings[0]; }
    const db::TableMapping& partners() const { return _mappings[1]; }
    const db::TableMapping& tickets() const { return _mappings[2]; }
    const db::TableMapping& barcodes() const { return _mappings[3]; }
    const db::TableMapping& rights() const { return _mappings[4]; }
    const db::TableMapping& accessRights() const { return _mappings[5]; }
    const db::TableMapping& zoneRules() const { return _mappings[6]; }
    const db::TableMapping& zoneEvents() const { return _mappings[7]; }
    const db::TableMapping& devices() const { return _mappings[8]; }
    const db::TableMapping& gates() const { return _mappings[9]; }
    const db::TableMapping& barcodeAudits() const { return _mappings[10]; }
    const db::TableMapping& changeEvents() const { return _mappings[11]; }
    const db::TableMapping& prices() const { return _mappings[12]; }
    const db::TableMapping& seats() const { return _mappings[13]; }
    const db::TableMapping& events() const { return _mappings[14]; }
    const db::TableMapping& users() const { return _mappings[15]; }
    const db::TableMapping& zonePrices() const { return _mappings[16]; }
    const db::TableMapping& surveys() const { return _mappings[17]; }
    const db::TableMapping& surveyOptions() const { return _mappings[18]; }
    const db::TableMapping& gatePrices() const { return _mappings[19]; }
    static const char* barcodesValueIndex();
    const std::vector<db::TableMapping>& allTables() const { return _mappings; }

    // The open connection; the first call opens the file. Throws the opening failure at every call once it
    // failed.
    SQLite::Database& connection();
    // A cached prepared statement, reset and with its parameters cleared.
    SQLite::Statement& prepare(const std::string& sql);
    // The same for a text that lives as long as the process (the tables' own statements): found by its
    // address, so a long statement of many rows is not hashed at every call.
    SQLite::Statement& prepareLasting(const std::string& sql);
    // Runs the body in one transaction (a savepoint when one is already open); any failure, of the body or of
    // the commit, rolls it back and reaches the caller, and leaves the connection in no transaction it began.
    void transaction(const std::function<void()>& body);

    // Writes of whole rows. Every row is verified before the first statement runs; a batch is one
    // transaction.
    void insert(const db::TableMapping& table, const db::Row& row) { insertAll(table, {row}); }
    void insertAll(const db::TableMapping& table, const std::vector<db::Row>& rows);
    void upsert(const db::TableMapping& table, const db::Row& row) { upsertAll(table, {row}); }
    void upsertAll(const db::TableMapping& table, const std::vector<db::Row>& rows);

    // Every row of a table, in key order.
    std::vector<db::Row> selectAll(const db::TableMapping& table);

    // --- Catalogue, surveys, prices, gates and access rules, as records ---
    // Readers with a default limit take FindArgs::everyRow (any negative limit) to read every row. Instants
    // go between rows and records as instants, never through local wall-clock text.

    // At most `limit` rows (100 when none), in storage order. A show stored without event reads back with
    // the empty text as its event id; only findShows gives the venue's town.
    std::vector<Show> findShows(std::optional<std::int64_t> limit = {},
                                std::optional<std::int64_t> offset = {});
    std::optional<Show> findShowById(const std::string& id);
    void insertOrUpdateAllShows(const std::vector<Show>& shows);
    // At most `limit` rows (100 when none); statistics that cannot be decoded are left out.
    std::vector<Event> findEvents(std::optional<std::int64_t> limit = {},
                                  std::optional<std::int64_t> offset = {});
    std::optional<Event> findEventById(const std::string& id);
    void insertOrUpdateAllEvents(const std::vector<Event>& events);
    // With every option stored for it, even those a later write no longer listed.
    std::optional<Survey> findSurveyById(const std::string& id);
    // The surveys, then their options; options are added and updated, never removed.
    void insertOrUpdateAllSurveys(const std::vector<Survey>& surveys);
    // Access rights are not kept locally: always throws.
    std::vector<AccessRight> findAccessRights();

    // Every stored price, each with a stub of its survey.
    std::vector<Price> findPrices();
    void insertOrUpdateAllPrices(const std::vector<Price>& prices);
    // "price_id": the zone prices of that price, no limit; else at most `limit` (100 when none).
    std::vector<ZonePrice> findZonePrices(const std::optional<Json>& criteria,
                                          std::optional<std::int64_t> limit = {},
                                          std::optional<std::int64_t> offset = {});
    // A second zone price of the same price replaces the first.
    void insertOrUpdateAllZonePrices(const std::vector<ZonePrice>& zonePrices);
    // At most `limit` gates (100 when none), each with every gate price of the gate.
    std::vector<Gate> findGates(std::optional<std::int64_t> limit = {},
                                std::optional<std::int64_t> offset = {});
    std::int64_t totalItemsGates();
    // Gate prices are not written with their gate.
    void insertOrUpdateAllGates(const std::vector<Gate>& gates);
    // "price_id" and/or "gate_id" filter without limit; else at most `limit` (100 when none).
    std::vector<GatePrice> findGatePrices(const std::optional<Json>& criteria,
                                          std::optional<std::int64_t> limit = {},
                                          std::optional<std::int64_t> offset = {});
    // "type": "total", "byGate" (of the text "gate_id") or "byPrice" (of the text "price_id"); else 0.
    std::int64_t totalItemsGatePrices(const std::optional<Json>& criteria);
    void insertOrUpdateAllGatePrices(const std::vector<GatePrice>& gatePrices);

    // Without criteria: at most 100 rules, active or not (every row with FindArgs::everyRow; other limits are
    // not used). With criteria: the active rules of the show ("show", else "show_id"), else those of the
    // event ("event", else "event_id"); rows that do not read as rules are left out.
    std::vector<ZoneRule> findZoneRules(const std::optional<Json>& criteria = {},
                                        std::optional<std::int64_t> limit = {},
                                        std::optional<std::int64_t> offset = {});
    std::optional<ZoneRule> findZoneRuleById(const std::string& id);
    void insertOrUpdateAllZoneRules(const std::vector<ZoneRule>& rules);
    // "zone", else "event" (a text), without limit; else at most `limit` (100 when none). Each with its event
    // and the rules it names that are stored; one whose event is not stored is left out.
    std::vector<ZoneEvent> findZoneEvents(const std::optional<Json>& criteria = {},
                                          std::optional<std::int64_t> limit = {},
                                          std::optional<std::int64_t> offset = {});
    std::optional<ZoneEvent> findZoneEventById(const std::string& id);
    void insertOrUpdateAllZoneEvents(const std::vector<ZoneEvent>& zoneEvents);

private:
    // What the readers with a default limit read when given none.
    static constexpr std::int64_t defaultRowLimit = 100;

    // Up to `limit` rows of the table (defaultRowLimit when none, every row when negative), after `offset`.
    std::vector<db::Row> readPage(const db::TableMapping& table, std::optional<std::int64_t> limit,
                                  std::optional<std::int64_t> offset);
    // The rows that meet `condition`, whose one parameter is bound to `value`.
    std::vector<db::Row> readWhere(const db::TableMapping& table, std::string_view condition,
                                   const std::string& value);
    std::vector<ZoneRule> _convertToZoneRules(const std::vector<db::Row>& rows);
    std::optional<ZoneEvent> zoneEventOfRow(const db::Row& row);

public:
    // --- Tickets, at the level of record JSON (the maps that the records read and write) ---
    // Instants are local wall-clock text here; the readers of records below take them from the rows instead.
    // First criterion present: "barcode" (every ticket with that barcode value, no limit), "subNumber", else
    // all; limit 100 when none. Throws without criteria.
    std::vector<Json> findTicketsJson(const std::optional<Json>& criteria,
                                      std::optional<std::int64_t> limit = {},
                                      std::optional<std::int64_t> offset = {});
    // The whole ticket with partner, show, barcodes, seats with prices and surveys, change events, owner,
    // holder, and the price and gate exclusions already applied.
    std::optional<Json> findTicketJsonById(const std::string& id);
    // "barcode" (equal) or else "barcodeLike" (contains, LIKE wildcards kept); limit 50 when none.
    std::vector<Json> findBarcodesJson(const std::optional<Json>& criteria,
                                       std::optional<std::int64_t> limit = {});
    std::optional<Json> findSurveyJsonById(const std::string& id);
    // Tickets whose subscription number, or whose owner's or holder's names or e-mail, contain the text;
    // criteria "fields": a list of "subNumber", "firstname", "lastname", "email".
    std::vector<Json> searchTicketsJson(const std::optional<Json>& criteria, const std::string& text);
    // One page of tickets with their shows and parts, in one transaction; nothing of the page is written when
    // any part fails.
    void insertOrUpdateAllTicketsJson(const std::vector<Json>& tickets);

    // --- Tickets as records ---
    std::vector<Ticket> findTickets(const std::optional<Json>& criteria,
                                    std::optional<std::int64_t> limit = {},
                                    std::optional<std::int64_t> offset = {});
    std::optional<Ticket> findTicketById(const std::string& id);
    std::vector<Barcode> findBarcodes(const std::optional<Json>& criteria,
                                      std::optional<std::int64_t> limit = {});
    std::vector<Ticket> searchTickets(const std::optional<Json>& criteria, const std::string& text);
    // A page of a download: committed as one transaction like every write, but it reaches the disk at the
    // next sync (a checkpoint, a fully synced commit such as a stamp's, or makeWritesDurable) instead of
    // making each page of a download wait for it. A power cut can take back only pages after the last sync.
    void insertOrUpdateAllTickets(const std::vector<Ticket>& tickets);
    void insertOrUpdateAllPartners(const std::vector<Partner>& partners);

    // --- Ticket counters ---
    // "type": "total", "valid", "scanned", "validOnGate" or "scannedOnGate" (else 0); "countWithRefunded" (a
    // boolean) for all but "total"; "gate" (a text) for the gate counts.
    std::int64_t totalItemsTickets(const std::optional<Json>& criteria);

    // --- Bulk deletes: each runs now, in order; a failing table is logged and the next one still goes, then
    // the call throws std::runtime_error naming the tables left ---
    // Keeps the stamps waiting for upload (status 0 or 3).
    void deleteAllBarcodeAudits();
    void deleteAllEvents();
    void deleteAllPrices();
    void deleteAllShows();
    void deleteAllSurveys();
    void deleteAllTickets();
    void deleteAllGatePrices();
    void deleteAllGates();
    void deleteAllZonePrices();
    void deleteAllZoneEvents();
    void deleteAllZoneRules();

    // --- Stamps ---
    // The stamp upsert. A server stamp (an id, and status 2 or none) is one row per id: its stored copies are
    // deleted first, in the same transaction as the write, so a failure loses nothing. Any other stamp is
    // found by the seven key columns, where the empty text stands for a missing link. A stamp without status
    // is stored with status 2. The devices of the stamps are written next; their failure is logged, never
    // thrown.
    enum class StampBatch { serverCopies, withStampsOfThisDevice };
    StampBatch insertOrUpdateAllBarcodeAudits(const std::vector<BarcodeAudit>& stamps);
    void insertOrUpdateAllDevices(const std::vector<Device>& devices);
    // "ticket_id": every stamp of that ticket, newest first, whatever the limit. Else a page of stamps in
    // storage order, 50 when no limit. A stamp that cannot be built fails the call.
    std::vector<BarcodeAudit> findBarcodeAudits(const std::optional<Json>& criteria,
                                                std::optional<std::int64_t> limit = {},
                                                std::optional<std::int64_t> offset = {});
    // The stamps to upload (status 0 or 3), their times in UTC and their devices as bare ids, each with the
    // row it was read from. A stamp that cannot be built is logged at error level with its key and left out.
    std::vector<BarcodeAudit> findNotSynchronizedBarcodeAudits();
    // The write-back of an upload: the id, status, attempt count, last answer code and message of a stamp
    // read by findNotSynchronizedBarcodeAudits, into the row it was read from. Whatever else changed in that
    // row since (a cancellation link) stays. A row that is gone is not written again; a stamp without its
    // row fails.
    void updateBarcodeAuditUploadState(const BarcodeAudit& stamp);
    // The last 50 survey answers, newest first, their tickets carrying the holder's and owner's names. A
    // stamp that cannot be built is logged at error level with its key and left out.
    std::vector<BarcodeAudit> findBarcodeAuditsWithSurveys();
    // Every stamp still to be uploaded (status 0 or 3), whether or not its record can be built.
    std::int64_t countBarcodeAuditsWaitingForUpload();

    // Returns once every committed write is in the database file itself and synced; fails when a reader
    // keeps that from completing.
    void makeWritesDurable();
    // The same on a worker thread through a connection of its own, while the logic thread goes on.
    QCoro::Task<void> makeWritesDurableInBackground();
    // The log has grown long enough that a writer should wait for its checkpoint:
    // the log restarts only once it is copied whole, and a download would otherwise grow it without end.
    bool writeAheadLogIsLong() const;

    // While one lives, the transactions begun on the connection hold copies of the server's data that a
    // download makes durable (makeWritesDurableInBackground) before its cursor moves past them: they commit
    // without waiting for the disk. A stamp made on this device is never written under one.
    class ServerCopyWrites {
    public:
        explicit ServerCopyWrites(MyDatabase& database) : _database(database) {
            ++_database._serverCopyWrites;
        }
        ~ServerCopyWrites() { --_database._serverCopyWrites; }
        ServerCopyWrites(const ServerCopyWrites&) = delete;
        ServerCopyWrites& operator=(const ServerCopyWrites&) = delete;

    private:
        MyDatabase& _database;
    };

    // The length of the write-ahead log after the last commit, and the worker that copies it into the file.
    struct WalFrames {
        // 32 MB of 8 KB pages: fewer syncs of the file than SQLite's own batch of 1000 while a download
        // writes.
        static constexpr int kBackgroundCheckpointFrames = 4096;
        int count = 0;
        std::unique_ptr<db::WalCheckpointer> checkpointer;
        void afterCommit(int frames);
    };

    // The manual ticket search on a read-only connection of its own, off the logic thread; the first call
    // opens the file.
    db::TicketSearchReader& searchReader();

    // Indexes for the search every row written since its index last caught up, and returns once it has: for
    // tools and tests. The program leaves it to the catch-up's worker.
    void catchUpSearchIndexNow();
    // Ticket rows were written: the search index catches up once the writes pause.
    void scheduleSearchIndexCatchUp();
    // The timers of the catch-up; the event loop's unless given.
    void setTimerSource(std::shared_ptr<TimerSource> timers);
    // The catch-up on its worker thread; the first call opens the file.
    db::SearchIndexCatchUp& searchCatchUp();

    // The path of the file, known once it was opened.
    QString filePath() const { return _filePath; }

private:
    enum class State { closed, open, failed };

    void open();
    // Writes the batches of rows in one transaction; every row was verified when its batch was made.
    void write(std::initializer_list<std::reference_wrapper<const db::RowBatch>> batches, bool upsert);
    // Defers the sync of the transaction about to begin, when it is one of its own on a write-ahead log: the
    // setting is the connection's, and only a write-ahead log keeps a commit whole without it.
    void deferSyncOfOwnTransaction(std::optional<db::DeferredSync>& deferred);
    void deleteAllRows(std::initializer_list<std::string_view> tables);
    // The one number of an aggregate; 0 when it gives nothing. The statement is reset at once: a statement
    // left on its row holds a read transaction open, and that keeps every checkpoint from completing.
    static std::int64_t countOf(SQLite::Statement& query);
    std::vector<db::Row> readRows(const db::TableMapping& table, SQLite::Statement& statement);
    std::vector<std::string> zonePriceIdsOfPrice(const std::string& priceId);
    std::vector<std::string> gatesExcludingPrice(const std::string& priceId);

    // The statements, bound and ready to step, whose rows the ticket and barcode readers of both levels read,
    // chosen as their public forms describe. The search gives none when its criteria ask for nothing.
    SQLite::Statement& ticketQuery(const std::optional<Json>& criteria, std::optional<std::int64_t> limit,
                                   std::optional<std::int64_t> offset);
    // useIndex: whether a search by a part of the value asks the search index (db::readWithIndexFallback).
    SQLite::Statement& barcodeQuery(const std::optional<Json>& criteria, std::optional<std::int64_t> limit,
                                    bool useIndex);
    SQLite::Statement* searchedTicketQuery(const std::optional<Json>& criteria, const std::string& text,
                                           bool useIndex);
    // Opens the database first: the index file lies beside it, and its path is known once it is open.
    std::string searchIndexPath();

    FolderSource _folderSource;
    std::vector<db::TableMapping> _mappings;
    State _state = State::closed;
    std::exception_ptr _failure;
    QString _filePath;
    int _serverCopyWrites = 0;
    // Only a write-ahead log keeps a commit whole when its sync is deferred.
    bool _writeAheadLog = false;
    // 128 MB: past it a download waits for the log's checkpoint before its next page.
    static constexpr int kLongLogFrames = 16384;
    WalFrames _walFrames;
    // The statements die before the connection they were prepared on.
    std::unique_ptr<SQLite::Database> _connection;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> _statements;
    std::unordered_map<const std::string*, SQLite::Statement*> _lastingStatements;
    std::unique_ptr<db::TicketSearchReader> _searchReader;
    std::shared_ptr<TimerSource> _searchTimers;
    std::unique_ptr<db::SearchIndexCatchUp> _searchCatchUp;
};

} // namespace quorvel
