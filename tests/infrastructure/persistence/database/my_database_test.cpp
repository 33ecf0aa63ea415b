/*
 * Checks what MyDatabase leaves on disk once it has opened its file: schema, settings, indexes,
 * permissions, and what happens when opening fails. The constructor does not touch the file, so a
 * test first runs a statement through the class and then looks at the result from outside, mostly
 * through a second, read-only SQLite connection. Files that must exist beforehand are written
 * before that first statement. The last test stays on the class's own connection and covers its
 * cache of prepared statements.
 */
#include "infrastructure/persistence/database/my_database.h"

#include "database_files.h"
#include "expected_schema.h"
#include "tests/support/file_mode.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

namespace quorvel {
namespace {

class MyDatabaseTest : public test::TempDirTest {
protected:
    // Where MyDatabase puts its file inside the test's folder, so a test can write the file
    // beforehand or read it without going through the class.
    QString dbPath() const { return tempFile(MyDatabase::fileName); }
};

TEST_F(MyDatabaseTest, NewFileHasEveryTableColumnKeyAndConstraintOfTheSchema) {
    MyDatabase database(tempPath());
    // The result does not matter: this first statement makes MyDatabase create the file. Without
    // it the read-only open below would fail, since that mode does not create one.
    database.selectAll(database.partners());

    SQLite::Database file(dbPath().toStdString(), SQLite::OPEN_READONLY);
    std::vector<std::string> expectedNames;
    for (const auto& table : test::schema::expectedTables()) {
        expectedNames.push_back(table.name);
        SCOPED_TRACE(table.name);
        SQLite::Statement info(file,
                               "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
        info.bind(1, table.name);
        std::size_t cid = 0;
        while (info.executeStep()) {
            // Stops before a surplus column would index past the expected list. The opposite case,
            // a column too few, is caught by the comparison of cid after the loop.
            ASSERT_LT(cid, table.columns.size());
            const auto& column = table.columns[cid];
            EXPECT_EQ(info.getColumn(0).getString(), column.name);
            EXPECT_EQ(info.getColumn(1).getString(), column.type);
            EXPECT_EQ(info.getColumn(2).getInt() != 0, column.notNull) << column.name;
            // A column without default reports NULL here, which getString turns into an empty
            // string, so the expected value for it is empty too.
            EXPECT_EQ(info.getColumn(3).getString(), column.defaultValue) << column.name;
            // SQLite reports 0 for a column outside the primary key and otherwise its place
            // counted from 1. For a key (a, b), column b is at offset 1 and must report 2.
            const auto keyAt = std::find(table.key.begin(), table.key.end(), column.name);
            EXPECT_EQ(info.getColumn(4).getInt(),
                      keyAt == table.key.end() ? 0 : keyAt - table.key.begin() + 1)
                << column.name;
            ++cid;
        }
        EXPECT_EQ(cid, table.columns.size());
        SQLite::Statement sql(file, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        sql.bind(1, table.name);
        ASSERT_TRUE(sql.executeStep());
        EXPECT_EQ(sql.getColumn(0).getString(), test::schema::createText(table));
    }
    // Neither list is sorted, so the tables must also come in the order of expectedTables().
    EXPECT_EQ(test::tableNames(file), expectedNames);
    EXPECT_EQ(
        file.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'barcodes_value_index'").getString(),
        "CREATE INDEX barcodes_value_index ON Barcodes (value)");
    // These three settings are kept in the file itself, which is why a separate connection can
    // read them back.
    EXPECT_EQ(file.execAndGet("PRAGMA user_version").getInt(), 17);
    EXPECT_EQ(file.execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(file.execAndGet("PRAGMA page_size").getInt(), 8192);
}

TEST_F(MyDatabaseTest, AFileWrittenWithSmallerPagesKeepsThemAndWorks) {
    {
        SQLite::Database older(dbPath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The page size has to be set before the first table is created. SQLite does not change it
        // later for a file with content unless the file is rebuilt, so the 8192 of a new file
        // cannot apply here.
        older.exec("PRAGMA page_size = 4096");
        older.exec("CREATE TABLE kept (a TEXT); INSERT INTO kept VALUES ('x')");
    }
    MyDatabase database(tempPath());
    database.upsertAll(database.partners(),
                       {db::Row::fromJson(database.partners().schema(), Json{{"id", "/api/partners/1"}})});
    ASSERT_EQ(database.selectAll(database.partners()).size(), 1u);

    SQLite::Database file(dbPath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(file.execAndGet("PRAGMA page_size").getInt(), 4096);
    // The table is unknown to the schema and the file carries no version, yet opening it must
    // neither drop nor empty the table.
    EXPECT_EQ(file.execAndGet("SELECT a FROM kept").getString(), "x");
}

TEST_F(MyDatabaseTest, EveryOpeningAddsTheIndexesOfTheScanPath) {
    MyDatabase database(tempPath());
    database.selectAll(database.partners());

    SQLite::Database file(dbPath().toStdString(), SQLite::OPEN_READONLY);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"barcodes", "ticket_id"},       {"seats", "ticket_id"},
        {"users", "ticket_id"},          {"ticket_change_events", "ticket_id"},
        {"barcode_audits", "ticket_id"}, {"barcode_audits", "status"},
        {"barcode_audits", "id"},        {"tickets", "sub_number"},
    };
    for (const auto& [table, column] : expected) {
        // Counts the indexes whose first column (seqno 0) is the wanted one, because an index that
        // has the column further back does not serve a plain lookup by it. Several may qualify,
        // hence at least 1 rather than exactly 1.
        SQLite::Statement query(file, "SELECT count(*) FROM pragma_index_list(?) AS l "
                                      "JOIN pragma_index_info(l.name) AS i WHERE i.seqno = 0 AND i.name = ?");
        query.bind(1, table);
        query.bind(2, column);
        ASSERT_TRUE(query.executeStep());
        EXPECT_GE(query.getColumn(0).getInt(), 1) << table << "." << column;
    }
}

TEST_F(MyDatabaseTest, NothingTouchesTheFileBeforeTheFirstStatementAndTwoStatementsOpenItOnce) {
    const QString folder = QDir(tempPath()).filePath("documents/not/yet/there");
    int openings = 0;
    // The folder comes from a callback, so counting its calls shows when and how often the
    // database is opened.
    MyDatabase database([&] {
        ++openings;
        return folder;
    });
    // The table's description is available without a connection, so asking for its name must not
    // open anything.
    EXPECT_EQ(database.tickets().sqlName(), "tickets");
    EXPECT_EQ(openings, 0);
    EXPECT_FALSE(QFileInfo::exists(folder));

    EXPECT_TRUE(database.selectAll(database.tickets()).empty());
    EXPECT_TRUE(database.selectAll(database.events()).empty());

    EXPECT_EQ(openings, 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("quorvel_db.sqlite")));
    EXPECT_EQ(test::userVersion(QDir(folder).filePath("quorvel_db.sqlite")), 17);
}

// Whatever the umask, and whatever an earlier version left: once open, the file, its write-ahead log and the
// search index beside it are the user's alone.
TEST_F(MyDatabaseTest, TheFileItsLogAndItsIndexAreTheUsersAloneOnceOpen) {
    test::writeDatabaseFileOfVersion(dbPath(), 17);
    ASSERT_TRUE(QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::ReadOther));
    // With an umask of 0 the system masks nothing from newly created files, so mode 0600 has to
    // come from the code that opens them.
    const test::ScopedUmask noMask(0);
    MyDatabase database(tempPath());
    EXPECT_TRUE(database.selectAll(database.tickets()).empty());
    // SQLite normally removes the -wal and -shm files when the last connection closes, so the
    // modes are read while database is still open.
    for (const char* file : {"quorvel_db.sqlite", "quorvel_db.sqlite-wal", "quorvel_db.sqlite-shm",
                             "quorvel_db.sqlite-search", "quorvel_db.sqlite-search-wal"}) {
        EXPECT_EQ(test::fileMode(tempFile(file)), 0600) << file;
    }
}

TEST_F(MyDatabaseTest, AFailedOpeningFailsThatStatementAndEveryLaterOneWithoutRetrying) {
    QFile blocker(tempFile("a-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Two ways to fail: no folder name at all, and a folder below a regular file, where no
    // directory can be made.
    const std::vector<QString> folders = {QString(), QDir(tempPath()).filePath("a-file/below")};
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        int openings = 0;
        MyDatabase database([&] {
            ++openings;
            return folder;
        });
        std::string first;
        try {
            database.selectAll(database.tickets());
            FAIL() << "the first statement succeeded";
        } catch (const DatabaseOpenError& error) {
            first = error.what();
        }
        EXPECT_FALSE(first.empty());
        try {
            // A write to another table, to show that the stored failure belongs to the opening and
            // not to one statement. It must carry the same message, and the callback must not be
            // asked for the folder again.
            database.upsert(database.partners(), db::Row(db::tables::partners(), {std::string("p1")}));
            FAIL() << "a later statement succeeded";
        } catch (const DatabaseOpenError& error) {
            EXPECT_EQ(error.what(), first);
        }
        EXPECT_EQ(openings, 1);
    }
}

// A statement whose step failed is kept prepared: its next use runs once the cause is gone, rather than
// failing again for the error its last step already gave.
TEST_F(MyDatabaseTest, ACachedStatementWhoseStepFailedRunsAgainOnceTheCauseIsGone) {
    MyDatabase database(tempPath());
    database.connection().exec("CREATE TABLE probe (value INTEGER)");
    database.connection().exec("INSERT INTO probe VALUES (7)");
    const std::string sql = "SELECT value FROM probe";
    ASSERT_TRUE(database.prepare(sql).executeStep());
    // Renaming instead of dropping keeps the row, so the 7 can be read once the name is back.
    database.connection().exec("ALTER TABLE probe RENAME TO probe_away");
    EXPECT_THROW(database.prepare(sql).executeStep(), SQLite::Exception);
    database.connection().exec("ALTER TABLE probe_away RENAME TO probe");
    // After a failed step sqlite3_reset reports that step's error once more. This call succeeds
    // only if the reset inside prepare is not taken for a new failure.
    auto& again = database.prepare(sql);
    ASSERT_TRUE(again.executeStep());
    EXPECT_EQ(again.getColumn(0).getInt(), 7);
}

} // namespace
} // namespace quorvel
