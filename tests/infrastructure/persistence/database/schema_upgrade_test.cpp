/*
 * Writes database files in the form of earlier schema versions, fills them through a plain SQLite
 * connection, lets MyDatabase upgrade them on its first statement and compares the outcome with
 * the current schema. The order matters: the old file is written and the plain connection closed
 * before MyDatabase runs that statement. Covered are which rows survive from which version, column
 * order after a rebuild, the values of waiting stamps, NULLs in columns that now refuse them, and
 * a failing upgrade that must leave the file as it was.
 */
#include "infrastructure/persistence/database/my_database.h"

#include "core/domain/model/barcode_audit.h"

#include "database_files.h"
#include "expected_schema.h"
#include "tests/support/temp_dir.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace quorvel {
namespace {

class SchemaUpgradeTest : public test::TempDirTest {
protected:
    QString dbPath() const { return tempFile(MyDatabase::fileName); }

    // One stamp per upload status, a ticket, a price and an event, in columns every version has.
    void storeSomeOfEverything() {
        // Opened without OPEN_CREATE, so the versioned file has to be there already; otherwise
        // this throws.
        SQLite::Database file(dbPath().toStdString(), SQLite::OPEN_READWRITE);
        for (int status = 0; status <= 4; ++status) {
            // Id, barcode and time all differ from one status to the next, so no rebuild can merge
            // two of the five stamps on a shared key.
            SQLite::Statement stamp(
                file, "INSERT INTO barcode_audits (id, ticket_id, zone_rule_id, barcode, type, "
                      "composted_at, device_id, status) VALUES (?, 't1', 'r1', ?, 1, ?, 'd1', ?)");
            stamp.bind(1, "stamp-" + std::to_string(status));
            stamp.bind(2, "B" + std::to_string(status));
            stamp.bind(3, 1'700'000'000 + status);
            stamp.bind(4, status);
            stamp.exec();
        }
        file.exec("INSERT INTO tickets (id, show_id, status, purchased_at) VALUES ('t1', 's1', 1, 100)");
        file.exec("INSERT INTO prices (id, name) VALUES ('p1', 'Adult')");
        file.exec("INSERT INTO events (id, name) VALUES ('e1', 'Fair')");
    }

    std::vector<std::string> ids(SQLite::Database& file, const std::string& table) {
        std::vector<std::string> list;
        // A table name cannot be bound as a parameter, so it is joined into the text; callers pass
        // literals. The sort makes the list comparable with the expected one.
        SQLite::Statement query(file, "SELECT id FROM " + table + " ORDER BY id");
        while (query.executeStep()) {
            list.push_back(query.getColumn(0).getString());
        }
        return list;
    }
};

// What is left of the rows of storeSomeOfEverything when a file of the given version is opened. A
// false flag means that the table's single row is gone, not the table.
struct UpgradeCase {
    int version;
    std::vector<std::string> stamps; // the stamps left after the upgrade
    bool ticketsKept;
    bool pricesKept;
    bool eventsKept;
};

TEST_F(SchemaUpgradeTest, EveryEarlierVersionEndsWithEveryTableInItsCurrentForm) {
    const std::vector<std::string> all = {"stamp-0", "stamp-1", "stamp-2", "stamp-3", "stamp-4"};
    // The statuses that count as waiting for upload are 0 and 3; these stamps must survive from
    // any version.
    const std::vector<std::string> waiting = {"stamp-0", "stamp-3"};
    // A row is lost in the step leading to the first version that keeps it. The ticket is gone
    // from a file at 15 but kept at 16, so step 16 empties tickets; in the same way step 13 drops
    // the stamps that are not waiting. Version 23 is above the current 17: the file keeps its rows
    // and is set back to 17.
    const std::vector<UpgradeCase> cases = {
        {1, waiting, false, false, false}, {2, waiting, false, true, false},
        {11, waiting, false, true, false}, {12, waiting, false, true, true},
        {13, all, false, true, true},      {15, all, false, true, true},
        {16, all, true, true, true},       {17, all, true, true, true},
        {23, all, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        QFile::remove(dbPath());
        test::writeDatabaseFileOfVersion(dbPath(), c.version);
        storeSomeOfEverything();

        {
            // The block closes MyDatabase before the file is inspected, and the file is removed
            // again before the next case.
            MyDatabase database(tempPath());
            database.selectAll(database.tickets());
        }

        SQLite::Database file(dbPath().toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(file.execAndGet("PRAGMA user_version").getInt(), 17);
        std::vector<std::string> names;
        for (const auto& table : test::schema::expectedTables()) {
            SCOPED_TRACE(table.name);
            names.push_back(table.name);
            test::ColumnFacts expected;
            for (const auto& column : table.columns) {
                const auto keyAt = std::find(table.key.begin(), table.key.end(), column.name);
                // The same facts SQLite reports for a column: type, NOT NULL as 0 or 1, default
                // text and place in the key from 1. They are looked up by name, so order is left
                // out here, as a column added by ALTER TABLE lands at the end of its table.
                expected[column.name] = {column.type, column.notNull ? 1 : 0, column.defaultValue,
                                         keyAt == table.key.end() ? 0 : int(keyAt - table.key.begin() + 1)};
            }
            EXPECT_EQ(test::columnFacts(file, table.name), expected);
        }
        auto stored = test::tableNames(file);
        // Sorted on both sides, because an upgraded file may have created its tables in another
        // order than a new one.
        std::sort(stored.begin(), stored.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(stored, names);
        EXPECT_EQ(ids(file, "barcode_audits"), c.stamps);
        EXPECT_EQ(ids(file, "tickets").size(), c.ticketsKept ? 1U : 0U);
        EXPECT_EQ(ids(file, "prices").size(), c.pricesKept ? 1U : 0U);
        EXPECT_EQ(ids(file, "events").size(), c.eventsKept ? 1U : 0U);
        EXPECT_EQ(file.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'barcodes_value_index'")
                      .getInt(),
                  1);
    }
}

TEST_F(SchemaUpgradeTest, RebuiltTablesTakeTheirDeclaredColumnOrderAndTheirAddStepsAreSkipped) {
    // From version 1 the later steps all run. A table rebuilt in its current form already has the
    // columns that a later step would add, and adding one twice is an error in SQLite, so the
    // opening succeeds only if those additions are skipped.
    test::writeDatabaseFileOfVersion(dbPath(), 1);
    {
        MyDatabase database(tempPath());
        database.selectAll(database.tickets());
    }
    SQLite::Database file(dbPath().toStdString(), SQLite::OPEN_READONLY);
    // Recreated at step 16, created at step 10, recreated at step 13: every column where a new file has it.
    for (const std::string table :
         {"tickets", "prices", "surveys", "barcode_audits", "events", "zone_events"}) {
        // The result is used without a check for end(), so a name added to the loop must exist in
        // expectedTables(). Both calls must also refer to the same container.
        const auto& expected =
            *std::find_if(test::schema::expectedTables().begin(), test::schema::expectedTables().end(),
                          [&](const auto& t) { return t.name == table; });
        std::vector<std::string> names;
        for (const auto& column : expected.columns) {
            names.push_back(column.name);
        }
        EXPECT_EQ(test::columnNames(file, table), names) << table;
    }
}

TEST_F(SchemaUpgradeTest, StampsWaitingForUploadKeepEveryFieldThroughTheRebuild) {
    test::writeDatabaseFileOfVersion(dbPath(), 12);
    {
        SQLite::Database file(dbPath().toStdString(), SQLite::OPEN_READWRITE);
        // Status 3 is a waiting one, so the stamp outlives the rebuild of step 13. Each upload
        // field gets a value other than its default, so a column that was not copied would show.
        file.exec(
            "INSERT INTO barcode_audits (id, ticket_id, zone_rule_id, barcode, type, agent, composted_at, "
            "device_id, status, cancel_barcode_audit, gate_id, nb_post_http, last_code_http, "
            "last_error_http) "
            "VALUES ('local-1', 't1', 'r1', 'B1', 2, 'Ann', 1700000000, 'd1', 3, 'c9', 'g1', 6, 422, 'bad')");
    }
    MyDatabase database(tempPath());
    const auto stamps = database.selectAll(database.barcodeAudits());
    ASSERT_EQ(stamps.size(), 1U);
    // Compared as text, so the order of fields counts too. The column holds seconds and the JSON
    // milliseconds: 1700000000 becomes 1700000000000. Columns the insert did not name come out as
    // an empty string or null.
    EXPECT_EQ(
        stamps[0].toJson().dump(),
        R"({"id":"local-1","ticket":"t1","zoneRule":"r1","barcode":"B1","type":2,"agent":"Ann",)"
        R"("compostedAt":1700000000000,"device":"d1","status":3,"cancelBarcodeAudit":"c9","gate":"g1",)"
        R"("nbPostHttp":6,"lastCodeHttp":422,"lastErrorHttp":"bad","surveyOption":"","zone":"","source":null})");
}

TEST_F(SchemaUpgradeTest, NullsOfAnOldFormTakeTheirColumnsDefaultsAndTheStampStaysWaiting) {
    // Version 12 holds every column that refuses NULL now; version 1 lacks the cancellation link.
    for (const int version : {1, 12}) {
        SCOPED_TRACE("version " + std::to_string(version));
        QFile::remove(dbPath());
        test::writeDatabaseFileOfVersion(dbPath(), version, test::OldColumns::nullable);
        {
            // Only the columns that had to be given: every other one is NULL.
            SQLite::Database file(dbPath().toStdString(), SQLite::OPEN_READWRITE);
            file.exec("INSERT INTO barcode_audits (id, zone_rule_id, type, composted_at, device_id, status) "
                      "VALUES ('local-1', 'r1', 1, 1700000000, 'd1', 0)");
        }

        MyDatabase database(tempPath());
        const auto waiting = database.findNotSynchronizedBarcodeAudits();
        ASSERT_EQ(waiting.size(), 1U);
        EXPECT_EQ(waiting[0].id, "local-1");
        EXPECT_EQ(waiting[0].status, barcode_audit_status::waiting);
        // The barcode may still be NULL and stays so, while the ticket, cancellation and survey
        // option columns checked below turn into empty strings.
        EXPECT_EQ(waiting[0].barcode, std::nullopt);
        const auto rows = database.selectAll(database.barcodeAudits());
        ASSERT_EQ(rows.size(), 1U);
        EXPECT_EQ(rows[0].text("ticket"), "");
        EXPECT_EQ(rows[0].text("cancelBarcodeAudit"), "");
        EXPECT_EQ(rows[0].text("surveyOption"), "");
        EXPECT_EQ(database.countBarcodeAuditsWaitingForUpload(), 1);
        EXPECT_EQ(test::userVersion(dbPath()), 17);
    }
}

TEST_F(SchemaUpgradeTest, AFailedUpgradeLeavesTheFileByteForByteAndFailsEveryStatement) {
    test::writeDatabaseFileOfVersion(dbPath(), 15);
    storeSomeOfEverything();
    {
        // The last operation of step 16 meets a column that is already there.
        SQLite::Database file(dbPath().toStdString(), SQLite::OPEN_READWRITE);
        // Since this is the step's last operation, its earlier ones, such as emptying tickets,
        // have already run when it fails. The file can match its old bytes only if they are
        // undone.
        file.exec("ALTER TABLE zone_events ADD COLUMN is_external_check INTEGER");
    }
    // Taken after the plain connection has closed, so the planted column belongs to the state that
    // must be preserved.
    const QByteArray before = test::fileBytes(dbPath());

    MyDatabase database(tempPath());
    std::string first;
    try {
        database.selectAll(database.tickets());
        FAIL() << "the opening statement succeeded";
    } catch (const DatabaseOpenError& error) {
        first = error.what();
    }
    // The message names the planted column, which shows that the opening failed there and not for
    // some other reason.
    EXPECT_NE(first.find("is_external_check"), std::string::npos) << first;
    try {
        database.selectAll(database.events());
        FAIL() << "a later statement succeeded";
    } catch (const DatabaseOpenError& error) {
        EXPECT_EQ(error.what(), first);
    }

    EXPECT_EQ(test::fileBytes(dbPath()), before);
    EXPECT_EQ(test::userVersion(dbPath()), 15);
}

} // namespace
} // namespace quorvel
