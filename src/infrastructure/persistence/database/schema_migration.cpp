/*
 * Builds the tables of a new database or walks a stored one up to the current schema, driven by a
 * list of versioned operations. Both paths take their SQL from the current table definitions, so
 * an upgrade never passes through the historical form of a table; it only tracks which tables are
 * already up to date. Rows of a recreated table are lost, except for stamps still waiting for
 * upload, which pass through a temporary table. Lookup indexes come last, because they need tables
 * and columns that the earlier work puts in place. No function here stores the version reached or
 * opens a transaction.
 */
#include "infrastructure/persistence/database/schema_migration.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/database/tables.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

namespace quorvel::db {

namespace {

using Kind = SchemaMigration::Operation::Kind;

// Steps name their tables as plain strings, so a table renamed or removed in the current schema
// makes every step that still names it throw here.
const TableSchema& schemaOf(const std::string& name) {
    const auto* table = tables::byName(name);
    if (!table) {
        throw std::logic_error("no table " + name);
    }
    return *table;
}

// An absent table gives no rows rather than an error, so an empty result means "no such table".
// Both stamp functions rely on this.
std::vector<std::string> storedColumns(SQLite::Database& db, const std::string& table) {
    std::vector<std::string> names;
    SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
    info.bind(1, table);
    while (info.executeStep()) {
        names.push_back(info.getColumn(0).getString());
    }
    return names;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The temp prefix keeps the copy in the connection's own temporary database, outside the database
// file. The column lookup in bringBackWaitingStamps repeats the name without the prefix, so the
// two must change together.
constexpr const char* waitingStampsTable = "temp.quorvel_waiting_stamps";

// Stamps waiting for upload (status 0 or 3) are the only record of those entries: keep them aside while
// `barcode_audits` is rebuilt.
void setWaitingStampsAside(SQLite::Database& db) {
    const auto columns = storedColumns(db, "barcode_audits");
    if (columns.empty()) {
        return;
    }
    // The copy below filters on status and would fail without that column. Returning here lets the
    // upgrade go on, and the old rows go with the dropped table.
    if (!contains(columns, "status")) {
        log::w("Stamps of the old database have no upload status; none can be kept");
        return;
    }
    db.exec(std::string("CREATE TABLE ") + waitingStampsTable +
            " AS SELECT * FROM barcode_audits WHERE status IN (0, 3)");
}

// Copies the stamps set aside into the rebuilt table, matching columns by name, so old columns
// that the current table lacks are left behind. In the INSERT, WHERE true is needed: without it
// SQLite would read ON as a join condition instead of the start of the conflict clause.
void bringBackWaitingStamps(SQLite::Database& db) {
    const auto kept = storedColumns(db, "quorvel_waiting_stamps");
    // Nothing was set aside, either because the table did not exist or because it had no status
    // column.
    if (kept.empty()) {
        return;
    }
    std::string names;
    std::string values;
    for (const auto& column : tables::barcodeAudits().columns) {
        std::string value;
        if (contains(kept, column.sqlName)) {
            value = quoteName(column.sqlName);
            if (!column.isNullable && column.defaultValue) {
                // An older form let NULL in here: it takes the default, as a missing column does.
                value = "COALESCE(" + value + ", " + defaultLiteral(*column.defaultValue) + ")";
            }
        } else if (column.required()) {
            value = column.kind == ColumnKind::text ? "''" : "0"; // the old form had no such column
        } else {
            continue; // the column's default
        }
        // Both lists grow in the same pass, so each name keeps the position of its value. A column
        // skipped above must be missing from both.
        names += (names.empty() ? "" : ", ") + quoteName(column.sqlName);
        values += (values.empty() ? "" : ", ") + value;
    }
    // Two old stamps that the current key cannot tell apart are one stamp.
    const int carried = db.exec("INSERT INTO barcode_audits (" + names + ") SELECT " + values + " FROM " +
                                waitingStampsTable + " WHERE true ON CONFLICT DO NOTHING");
    // The temporary table would otherwise last as long as the connection, and a second CREATE
    // TABLE under its name would fail.
    db.exec(std::string("DROP TABLE ") + waitingStampsTable);
    log::i("Upgrade kept " + std::to_string(carried) + " stamps waiting for upload");
}

// SQLite drops a table's indexes and triggers along with it, and only the table is made again
// here. ensureLookupIndexes has to run afterwards to restore the lookup indexes.
void recreate(SQLite::Database& db, const TableSchema& table) {
    db.exec("DROP TABLE IF EXISTS " + quoteName(table.sqlName));
    db.exec(table.createSql());
}

} // namespace

// The order matters: upgrade runs the list from top to bottom and remembers the tables it has
// rebuilt. A column added to the current schema needs an addColumn entry here, or files that
// already hold the table never get it.
const std::vector<SchemaMigration::Step>& SchemaMigration::steps() {
    static const std::vector<Step> list = {
        {2, {{Kind::recreate, "prices", {}}}},
        {3, {{Kind::recreate, "tickets", {}}, {Kind::create, "partners", {}}}},
        {4, {{Kind::addColumn, "barcode_audits", "cancel_barcode_audit"}}},
        {5,
         {{Kind::addColumn, "tickets", "is_insurance_refund"},
          {Kind::addColumn, "tickets", "insurance_refund_at"}}},
        {6, {{Kind::recreate, "users", {}}}},
        {7,
         {{Kind::create, "scan_gate", {}},
          {Kind::create, "scan_gate_price", {}},
          {Kind::addColumn, "barcode_audits", "gate_id"},
          {Kind::addColumn, "tickets", "sell_ticket_id"},
          {Kind::addColumn, "tickets", "new_ticket_id"}}},
        {8,
         {{Kind::addColumn, "barcode_audits", "nb_post_http"},
          {Kind::addColumn, "barcode_audits", "last_code_http"},
          {Kind::addColumn, "barcode_audits", "last_error_http"}}},
        {9,
         {{Kind::addColumn, "prices", "is_proof_required"},
          {Kind::addColumn, "prices", "proof_description"}}},
        {10, {{Kind::create, "surveys", {}}, {Kind::create, "survey_options", {}}}},
        {11, {{Kind::addColumn, "prices", "survey_id"}, {Kind::addColumn, "prices", "survey_mode"}}},
        {12,
         {{Kind::recreate, "zone_events", {}},
          {Kind::recreate, "zone_rules", {}},
          {Kind::recreate, "shows", {}},
          {Kind::recreate, "events", {}}}},
        {13,
         {{Kind::recreate, "barcode_audits", {}},
          {Kind::addColumn, "tickets", "sub_image"},
          {Kind::addColumn, "tickets", "max_validity_start_at"},
          {Kind::addColumn, "tickets", "validity_end_at"}}},
        {14, {{Kind::addColumn, "tickets", "sub_number"}}},
        {15,
         {{Kind::addColumn, "barcode_audits", "zone_id"},
          {Kind::addColumn, "surveys", "title"},
          {Kind::addColumn, "events", "stats"}}},
        {16,
         {{Kind::addColumn, "events", "type"},
          {Kind::addColumn, "shows", "activation_period_day"},
          {Kind::addColumn, "shows", "validity_period_day"},
          {Kind::recreate, "tickets", {}},
          {Kind::addColumn, "zone_events", "is_external_check"}}},
        {17, {{Kind::addColumn, "barcode_audits", "source"}}},
    };
    return list;
}

void SchemaMigration::create(SQLite::Database& db) {
    for (const auto* table : tables::all()) {
        db.exec(table->createSql());
        // Compares addresses, so this works only while all() points to the same object that
        // barcodes() returns. The value index is not among the lookup statements.
        if (table == &tables::barcodes()) {
            db.exec(tables::barcodesValueIndex);
        }
    }
}

// Runs each step whose version is above fromVersion. From 12, steps 13 to 17 run: step 13
// recreates barcode_audits with its current columns, so adding zone_id in step 15 and source in
// step 17 is skipped, while events, not rebuilt on this path, still gets stats and type by ALTER
// TABLE.
void SchemaMigration::upgrade(SQLite::Database& db, int fromVersion) {
    // A table created or recreated by this upgrade already has its current columns.
    std::set<std::string> current;
    for (const auto& step : steps()) {
        if (fromVersion >= step.version) {
            continue;
        }
        for (const auto& op : step.operations) {
            const auto& table = schemaOf(op.table);
            switch (op.kind) {
            case Kind::recreate:
                if (op.table == "barcode_audits") {
                    // The copy must come before the drop and the return after the new table
                    // exists; any other order loses the stamps.
                    setWaitingStampsAside(db);
                    recreate(db, table);
                    bringBackWaitingStamps(db);
                } else {
                    recreate(db, table);
                }
                current.insert(op.table);
                break;
            case Kind::create:
                db.exec(table.createSql());
                current.insert(op.table);
                break;
            case Kind::addColumn:
                // Adding a column that the table already has is an error in SQLite. From version
                // 9, surveys is created in step 10 with its title, so step 15 must not add it
                // again; from version 10 it must.
                if (!current.contains(op.table)) {
                    const auto index = table.columnIndex(op.column);
                    // value() throws when the current table has no such column, so a misspelt name
                    // in a step stops the upgrade before any SQL is built from it.
                    db.exec("ALTER TABLE " + quoteName(table.sqlName) + " ADD COLUMN " +
                            table.columns.at(index.value()).definitionSql());
                }
                break;
            }
        }
    }
}

// IF NOT EXISTS compares only the index name. Changing the columns of an entry without renaming it
// leaves the old index in files that already have one.
const std::vector<std::string>& SchemaMigration::lookupIndexStatements() {
    static const std::vector<std::string> list = {
        "CREATE INDEX IF NOT EXISTS barcodes_ticket_id_index ON barcodes (ticket_id)",
        "CREATE INDEX IF NOT EXISTS seats_ticket_id_index ON seats (ticket_id)",
        "CREATE INDEX IF NOT EXISTS users_ticket_id_index ON users (ticket_id)",
        "CREATE INDEX IF NOT EXISTS ticket_change_events_ticket_id_index ON ticket_change_events (ticket_id)",
        "CREATE INDEX IF NOT EXISTS barcode_audits_ticket_id_index ON barcode_audits (ticket_id)",
        "CREATE INDEX IF NOT EXISTS barcode_audits_status_index ON barcode_audits (status)",
        "CREATE INDEX IF NOT EXISTS barcode_audits_id_index ON barcode_audits (id)",
        // The survey log reads the newest answers after each one: without it, every stamp is read and sorted.
        "CREATE INDEX IF NOT EXISTS barcode_audits_type_composted_at_index ON barcode_audits (type, "
        "composted_at)",
        "CREATE INDEX IF NOT EXISTS tickets_sub_number_index ON tickets (sub_number)",
        "CREATE INDEX IF NOT EXISTS scan_gate_price_price_index ON scan_gate_price (price)",
        "CREATE INDEX IF NOT EXISTS zone_rules_show_id_index ON zone_rules (show_id)",
        "CREATE INDEX IF NOT EXISTS zone_rules_event_id_index ON zone_rules (event_id)",
    };
    return list;
}

// Needs the current tables: tickets.sub_number, for example, is missing from files older than
// version 14, and its index statement would throw there. Call it after create or upgrade.
void SchemaMigration::ensureLookupIndexes(SQLite::Database& db) {
    for (const auto& statement : lookupIndexStatements()) {
        db.exec(statement);
    }
}

} // namespace quorvel::db
