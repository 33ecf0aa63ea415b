// The search index beside the ticket tables: the rows it gives are the rows of the plain LIKE, and it
// follows every ticket write, the wipe included.
#include "database_test_fixture.h"

#include "core/domain/model/ticket.h"
#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/search_index_catch_up.h"
#include "infrastructure/persistence/database/ticket_search_reader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_time.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <set>

namespace quorvel {
namespace {

// The keys are the column names the raw SQL in these tests reads from the users table, so a name
// given here can be searched both ways.
Json searchIndexPerson(const std::string& id, const std::string& first, const std::string& last,
                       const std::string& email) {
    return Json{{"id", id}, {"firstname", first}, {"lastname", last}, {"email", email}};
}

// One ticket yields four indexed rows: the holder and the owner in users, one barcode and the
// ticket's own sub number. The owner is built from the id, so texts such as "owner" and "ommo"
// match every ticket made here, whoever holds it.
Json searchIndexTicket(const std::string& id, const Json& holder, const std::string& barcode,
                       const std::string& subNumber) {
    return Json{{"id", id},
                {"showIri", "S1"},
                {"status", 0},
                {"purchasedAt", "2026-04-01T12:00:00.000Z"},
                {"subNumber", subNumber},
                {"holder", holder},
                {"owner", searchIndexPerson("O" + id, "Owner" + id, "Common", "owner" + id + "@venue.org")},
                {"barcodes",
                 {Json{{"id", "b" + id},
                       {"value", barcode},
                       {"type", 1},
                       {"status", 0},
                       {"createdAt", "2026-05-01T09:00:00.000Z"}}}}};
}

// Collecting into a set drops order and repeats, so results compare equal to the DISTINCT ids of a
// plain LIKE however the search sorts them.
std::set<std::string> idsOf(const std::vector<Ticket>& tickets) {
    std::set<std::string> ids;
    for (const auto& ticket : tickets) {
        ids.insert(ticket.id);
    }
    return ids;
}

// Gives each test the same seven tickets and several ways to ask for them: the search on the
// calling thread, the search through the reader, and a LIKE that goes round the index. Nothing
// here covers the rows by itself; a test that needs a covered index calls catchUp() first.
class TicketSearchIndexTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The values are picked for the places where an index and LIKE could disagree: mixed ASCII
        // case, accented letters in both cases, the wildcards % and _ as data, double quotes that
        // also delimit FTS5 strings, and names of two letters, too short for a trigram.
        const std::vector<std::array<std::string, 5>> people = {
            // id, first name, last name, e-mail, barcode
            {"T1", "Martin", "Dupont", "martin.dupont@example.org", "QV-1000-AB"},
            {"T2", "MARTINE", "Lemaire", "ML@Example.ORG", "qv-2000-ab"},
            {"T3", "Éloïse", "Marchand", "eloise@shop.fr", "ZX_3000"},
            {"T4", "ÉLOÏSE", "Durand", "e.durand@shop.fr", "ZX%4000"},
            {"T5", "Omar", "50%_off", "promo@deal.com", "QV-5000-CD"},
            {"T6", "Sean", "O\"Brien", "sean@quote.ie", "Q\"V-6000"},
            {"T7", "Ma", "Li", "ma.li@mail.cn", "MA-7"},
        };
        std::vector<Json> tickets;
        // The sub number takes the digit of the id and a literal percent sign, so T1 gets
        // "SUB-1%x".
        for (const auto& [id, first, last, mail, barcode] : people) {
            tickets.push_back(searchIndexTicket(id, searchIndexPerson("H" + id, first, last, mail), barcode,
                                                "SUB-" + id.substr(1) + "%x"));
        }
        database.insertOrUpdateAllTicketsJson(tickets);
    }

    // The rows of the LIKE alone, read without the index.
    std::set<std::string> plainLike(const std::string& sql, const std::string& text) {
        // The text is bound without escaping, so % and _ typed in it act as wildcards, and with no
        // ESCAPE clause a backslash is an ordinary character: "50\%" asks for a real backslash and
        // does not match "50%_off".
        SQLite::Statement query(database.connection(), sql);
        query.bind(1, "%" + text + "%");
        std::set<std::string> ids;
        while (query.executeStep()) {
            ids.insert(query.getColumn(0).getString());
        }
        return ids;
    }

    std::set<std::string> searched(const Json& fields, const std::string& text) {
        return idsOf(database.searchTickets(Json{{"fields", fields}}, text));
    }

    // waitFor runs an event loop until the coroutine ends, which lets a test compare this path
    // with searched() in plain sequential code.
    std::set<std::string> searchedOffThread(const Json& fields, const std::string& text) {
        return idsOf(QCoro::waitFor(database.searchReader().searchTickets(Json{{"fields", fields}}, text)));
    }

    // The index covers every row written so far.
    void catchUp() { database.catchUpSearchIndexNow(); }

    // A connection such as the catch-up's worker has.
    std::unique_ptr<SQLite::Database> indexWriter() {
        return db::SearchIndex::openWriter(database.filePath().toStdString());
    }

    // Rows of the indexed tables that the index does not cover yet.
    std::int64_t uncoveredRows() {
        // Coverage is a highest rowid per indexed table, and what lies above it counts as
        // uncovered. The bound is spliced in as SQL text rather than bound as a parameter. A sum
        // of zero means that each indexed table is covered to its last row.
        std::int64_t rows = 0;
        for (const auto& indexed : db::SearchIndex::all()) {
            rows += database.connection()
                        .execAndGet("SELECT COUNT(*) FROM " + std::string(indexed.table) + " WHERE rowid > " +
                                    db::SearchIndex::coveredRowid(indexed))
                        .getInt64();
        }
        return rows;
    }

    // Reduces the found barcodes to the ids of their tickets, to compare with the ticket_id column
    // that the plain LIKE on barcodes selects.
    std::set<std::string> barcodeTickets(const std::string& text) {
        std::set<std::string> ids;
        for (const auto& barcode : database.findBarcodes(Json{{"barcodeLike", text}}, 100)) {
            ids.insert(barcode.ticket->id);
        }
        return ids;
    }
};

TEST_F(TicketSearchIndexTest, EveryTextGivesTheRowsOfThePlainLike) {
    // ?1 stands twice but is one parameter, so plainLike() binds it once. The WHERE must stay a
    // bare chain of ORs, because the query with the e-mail is made by appending one more OR to
    // this string.
    const std::string names =
        "SELECT DISTINCT tickets.id FROM tickets JOIN users ON users.ticket_id = tickets.id "
        "WHERE users.lastname LIKE ?1 OR users.firstname LIKE ?1";
    const std::string mails =
        "SELECT DISTINCT tickets.id FROM tickets JOIN users ON users.ticket_id = tickets.id "
        "WHERE users.email LIKE ?1";
    const std::string everything = names + " OR users.email LIKE ?1";
    const std::string subNumbers = "SELECT id FROM tickets WHERE sub_number LIKE ?1";
    const std::string barcodes = "SELECT ticket_id FROM barcodes WHERE value LIKE ?1";
    // A trigram index needs three literal characters in a row. "ma", "a" and "_" have fewer, and
    // "m_r", "m%d" and "X%4" are broken up by a wildcard, so these must be answered in another
    // way. The others give usable runs, with accents, quotes, wildcards at the edge or no match at
    // all.
    const std::vector<std::string> texts = {
        "mart", "MART", "mArTiN", "example.org", "EXAMPLE", "ma",    "Ma",    "a",  "%ar%",  "m_r",
        "m%d",  "éloï", "ÉLOÏ",   "Éloïse",      "0%_o",    "50\\%", "o\"br", "\"", "zzzz",  "QV-",
        "qv-1", "x_3",  "X%4",    "00-a",        "sub-",    "B-3%",  "%x",    "_",  "owner", "ommo",
    };
    // The rows past what the index covers are read without it: the same rows, whatever the index covers.
    const std::vector<std::pair<std::string, std::function<void()>>> coverages = {
        {"nothing covered yet", [] {}},
        {"part covered", [&] { db::SearchIndex::catchUp(*indexWriter(), 5); }},
        {"all covered", [&] { catchUp(); }},
    };
    // The order of the list matters: coverage grows from one round to the next on the same
    // database, from nothing through a part to everything, and no round takes it back.
    for (const auto& [coverage, cover] : coverages) {
        SCOPED_TRACE(coverage);
        cover();
        for (const auto& text : texts) {
            SCOPED_TRACE(text);
            EXPECT_EQ(searched({"firstname", "lastname"}, text), plainLike(names, text));
            EXPECT_EQ(searched({"email"}, text), plainLike(mails, text));
            EXPECT_EQ(searched({"firstname", "lastname", "email"}, text), plainLike(everything, text));
            EXPECT_EQ(searched({"subNumber"}, text), plainLike(subNumbers, text));
            EXPECT_EQ(barcodeTickets(text), plainLike(barcodes, text));
            // The reader's path is compared on the widest set of fields, which takes in the name
            // and the e-mail columns at once.
            EXPECT_EQ(searchedOffThread({"firstname", "lastname", "email"}, text),
                      plainLike(everything, text));
        }
    }
    EXPECT_EQ(uncoveredRows(), 0);
    // A few of the cases above, spelled out.
    EXPECT_EQ(searched({"firstname", "lastname"}, "MART"), (std::set<std::string>{"T1", "T2"}));
    // SQLite's LIKE folds case for ASCII letters only. Against "Éloïse" the L and O match, but Ï
    // and ï are different characters, so T3 drops out and T4, written in capitals, stays. An index
    // that folds Unicode case may propose T3, but the result must not hold it.
    EXPECT_EQ(searched({"firstname", "lastname"}, "ÉLOÏ"), (std::set<std::string>{"T4"}));
    // The underscore takes exactly one character: "Mar" in Martin, MARTINE and Marchand, and "mar"
    // inside Omar.
    EXPECT_EQ(searched({"firstname", "lastname"}, "m_r"), (std::set<std::string>{"T1", "T2", "T3", "T5"}));
}

// The steps run in order on one database and each builds on the rows the one before left behind,
// so moving or removing a step changes what the later ones should find.
TEST_F(TicketSearchIndexTest, TheIndexFollowsEveryTicketWrite) {
    const Json names = {"firstname", "lastname"};
    struct Step {
        std::string what;
        // Whether the index covers every row before the write: the triggers keep covered rows in step,
        // the search reads the others without the index.
        bool covered;
        std::function<void()> write;
        std::vector<std::pair<std::string, std::set<std::string>>> found; // text, tickets found by name
    };
    const std::vector<Step> steps = {
        {"a renamed holder is found by the new name only",
         true,
         [&] {
             database.insertOrUpdateAllTicketsJson(
                 {searchIndexTicket("T1", searchIndexPerson("HT1", "Gaston", "Dupont", "g@example.org"),
                                    "QV-1000-AB", "SUB-1")});
         },
         {{"martin", {"T2"}}, {"gaston", {"T1"}}, {"dupont", {"T1"}}}},
        {"a page written again unchanged keeps one entry per row",
         true,
         [&] {
             // The same ticket as in the step before, field for field, so an update that changes
             // no text goes through the write path of covered rows.
             database.insertOrUpdateAllTicketsJson(
                 {searchIndexTicket("T1", searchIndexPerson("HT1", "Gaston", "Dupont", "g@example.org"),
                                    "QV-1000-AB", "SUB-1")});
         },
         {{"gaston", {"T1"}}}},
        {"a holder renamed before the index covers it is found by the new name only",
         false,
         [&] {
             // The step before ended with a catch-up, so these new rows lie past the covered
             // range. Both writes happen before the next catch-up, and the index must never offer
             // the first name.
             database.insertOrUpdateAllTicketsJson({searchIndexTicket(
                 "T8", searchIndexPerson("HT8", "Ursula", "Avant", "u@x.org"), "U-8", "S8")});
             database.insertOrUpdateAllTicketsJson({searchIndexTicket(
                 "T8", searchIndexPerson("HT8", "Ursule", "Apres", "u@x.org"), "U-8", "S8")});
         },
         {{"ursula", {}}, {"ursule", {"T8"}}, {"avant", {}}, {"apres", {"T8"}}}},
        // The last rows gone, a new row takes a rowid the index covered: it must still be found.
        {"a row written in place of the last rows deleted is found",
         true,
         [&] {
             // Takes the two highest rowids, the holder and the owner of T8 written by the step
             // before. SQLite gives a new row the highest rowid plus one, so the insert below
             // lands on the first of the freed numbers, which the index has covered under another
             // text.
             database.connection().exec(
                 "DELETE FROM users WHERE rowid >= (SELECT MAX(rowid) - 1 FROM users)");
             database.connection().exec(
                 "INSERT INTO users (id, type, ticket_id, firstname) VALUES ('HT8b', 1, 'T8', 'Reborn')");
         },
         {{"ursule", {}}, {"reborn", {"T8"}}}},
        {"a wipe finds nothing",
         true,
         [&] { database.deleteAllTickets(); },
         {{"gaston", {}}, {"mart", {}}, {"owner", {}}}},
        {"tickets written after a wipe are found",
         false,
         [&] {
             // With the tables emptied, rowids may start low again, below the range covered before
             // the wipe. If that range outlived the wipe, these rows would count as covered
             // without having an entry, and "mart" would find nothing.
             database.insertOrUpdateAllTicketsJson({searchIndexTicket(
                 "T9", searchIndexPerson("HT9", "Martin", "Neuf", "n@x.org"), "NEW-9", "S9")});
         },
         {{"mart", {"T9"}}, {"gaston", {}}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The first step has the rows of SetUp() to cover here. The later ones start from the
        // catch-up that ended the step before, so uncovered rows in them are those the step itself
        // writes.
        if (step.covered) {
            catchUp();
        }
        // The searches that follow run before any catch-up, so they depend on the triggers for
        // covered rows and on the direct read for the rest.
        step.write();
        for (const auto& [text, expected] : step.found) {
            SCOPED_TRACE(text);
            EXPECT_EQ(searched(names, text), expected);
            EXPECT_EQ(searchedOffThread(names, text), expected);
        }
        // Once the index covers the rows, it proposes what they hold now.
        catchUp();
        for (const auto& [text, expected] : step.found) {
            SCOPED_TRACE("covered: " + text);
            EXPECT_EQ(searched(names, text), expected);
        }
    }
    EXPECT_EQ(barcodeTickets("new-"), (std::set<std::string>{"T9"}));
    EXPECT_EQ(barcodeTickets("qv-"), (std::set<std::string>{}));
    EXPECT_EQ(searched({"subNumber"}, "S9"), (std::set<std::string>{"T9"}));
    // The index is whole: its integrity check compares it with nothing it cannot read, so it checks itself.
    const auto writer = indexWriter();
    for (const auto* index :
         {"ticket_search_people", "ticket_search_barcodes", "ticket_search_sub_numbers"}) {
        // FTS5 takes commands as an insert into the hidden column named like the table, hence the
        // index name twice, the second time without its schema. A failed check comes back as an
        // SQL error, which the wrapper throws.
        EXPECT_NO_THROW(writer->exec(std::string("INSERT INTO ticket_search.") + index + " (" + index +
                                     ") VALUES ('integrity-check')"))
            << index;
    }
    // A search can give the right rows although something failed on the way, so the collected
    // errors are checked apart from the results.
    EXPECT_TRUE(errors->lines.empty());
}

TEST_F(TicketSearchIndexTest, AFileWithoutTheIndexOrWithPartOfItGetsItBuiltAtOpen) {
    const std::string indexPath = db::SearchIndex::filePathBeside(database.filePath().toStdString());
    const auto removeIndexFile = [indexPath] {
        // The empty suffix is the index file itself. Its -wal and -shm companions must go too,
        // because committed pages may still sit in the -wal and belong to the file being removed.
        for (const auto* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(QString::fromStdString(indexPath + suffix));
        }
    };
    const std::vector<std::pair<std::string, std::function<void()>>> damages = {
        {"no index file", removeIndexFile},
        // A table rebuilt by an upgrade loses its triggers: a change made meanwhile is missed by the index.
        {"its triggers lost",
         [&] { database.connection().exec("DROP TRIGGER ticket_search_people_stale_on_update"); }},
        {"an index file that is no database",
         [&] {
             removeIndexFile();
             // The bytes lack the header each SQLite file starts with, so opening it as a database
             // fails on reading. The QFile closes when the lambda ends, which puts the bytes on
             // disk before the database is opened again.
             QFile garbage(QString::fromStdString(indexPath));
             ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
             garbage.write(QByteArray(8192, 'x'));
         }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // Each round starts from a fully covered index, so the damage hits entries that searches
        // would otherwise rely on.
        catchUp();
        damage();
        // One covered row changes and one new row is added after the damage, through the
        // connection that was already open. The reopened database has to find both, although the
        // index could not be relied on to record them.
        database.connection().exec("UPDATE users SET firstname = 'Renamed' WHERE firstname = 'Omar'");
        database.connection().exec("INSERT INTO users (id, type, ticket_id, firstname) VALUES "
                                   "('late-" +
                                   what + "', 1, 'T7', 'Latecomer')");
        // Opening a second MyDatabase on the same folder is what detects and repairs the index.
        // The searches right below run before its catch-up, so they must be right while the new
        // index may still be empty.
        MyDatabase reopened(tempPath());
        const Json names{{"fields", {"firstname", "lastname"}}};
        EXPECT_EQ(idsOf(reopened.searchTickets(names, "latecomer")), (std::set<std::string>{"T7"}));
        EXPECT_EQ(idsOf(reopened.searchTickets(names, "mart")), (std::set<std::string>{"T1", "T2"}));
        EXPECT_EQ(idsOf(reopened.searchTickets(names, "renamed")), (std::set<std::string>{"T5"}));
        reopened.catchUpSearchIndexNow();
        EXPECT_EQ(idsOf(reopened.searchTickets(names, "omar")), (std::set<std::string>{}));
        EXPECT_EQ(idsOf(reopened.searchTickets(names, "renamed")), (std::set<std::string>{"T5"}));
        EXPECT_EQ(idsOf(reopened.searchTickets(names, "latecomer")), (std::set<std::string>{"T7"}));
        EXPECT_EQ(idsOf(QCoro::waitFor(reopened.searchReader().searchTickets(names, "mart"))),
                  (std::set<std::string>{"T1", "T2"}));
        // Puts the rows back as SetUp() left them; without a row named Omar, the UPDATE of the
        // next round would change nothing and the search for "renamed" would fail.
        reopened.connection().exec("DELETE FROM users WHERE firstname = 'Latecomer'");
        reopened.connection().exec("UPDATE users SET firstname = 'Omar' WHERE firstname = 'Renamed'");
    }
}

// The index file is a cache of the ticket rows: one built with another tokenizer (an earlier build's words
// instead of trigrams) or with garbled pages must not change what a search finds, from the first start on;
// the next start has a file of the current shape again.
TEST_F(TicketSearchIndexTest, AnIndexFileOfAnotherShapeOrWithGarbledPagesHidesNoTicket) {
    const std::string indexPath = db::SearchIndex::filePathBeside(database.filePath().toStdString());
    // Replaces the people index by one with the same name, columns and options that differs in its
    // tokenizer, so finding the table by name is not enough to accept it. It holds whole words: a
    // match for "mart" would miss Martin and MARTINE, and "rcha" would miss Marchand.
    const auto wordTokenizer = [&] {
        const auto writer = indexWriter();
        writer->exec("DROP TABLE ticket_search.ticket_search_people");
        writer->exec(
            "CREATE VIRTUAL TABLE ticket_search.ticket_search_people USING fts5(firstname, lastname, "
            "email, tokenize = 'unicode61', content = '', columnsize = 0, detail = none)");
        writer->exec("INSERT INTO ticket_search.ticket_search_people (rowid, firstname, lastname, email) "
                     "SELECT rowid, firstname, lastname, email FROM main.users");
    };
    const auto garbledPages = [&] {
        int root = 0;
        int pageSize = 0;
        {
            const auto writer = indexWriter();
            // Moves the pages of the -wal into the main file and empties it. Otherwise SQLite
            // could go on reading a good copy of the page from the -wal, and the bytes written
            // below would have no effect.
            writer->exec("PRAGMA ticket_search.wal_checkpoint(TRUNCATE)");
            // FTS5 keeps the index content in a shadow table with the suffix _data, and its root
            // page is the one to overwrite. The block closes this connection before the file is
            // changed from outside.
            root = writer
                       ->execAndGet("SELECT rootpage FROM ticket_search.sqlite_master WHERE name = "
                                    "'ticket_search_people_data'")
                       .getInt();
            pageSize = writer->execAndGet("PRAGMA ticket_search.page_size").getInt();
        }
        // Page 1 holds the file header and the schema. Staying off it keeps the file openable, so
        // the damage shows when a search reads the index and not at open.
        ASSERT_GT(root, 1);
        QFile file(QString::fromStdString(indexPath));
        // ReadWrite keeps the present content, while WriteOnly alone would cut the file to
        // nothing.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page 5 with pages of 4096 bytes starts at byte 16384.
        ASSERT_TRUE(file.seek(qint64(root - 1) * pageSize));
        file.write(QByteArray(pageSize, '\x5a'));
    };
    using Search = std::function<std::set<std::string>(MyDatabase&, const Json&, const std::string&)>;
    const Search onTheLogicThread = [](MyDatabase& db, const Json& criteria, const std::string& text) {
        return idsOf(db.searchTickets(criteria, text));
    };
    const Search offIt = [](MyDatabase& db, const Json& criteria, const std::string& text) {
        return idsOf(QCoro::waitFor(db.searchReader().searchTickets(criteria, text)));
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
        Search search;
        bool failsASearch; // whether a search through the damaged index fails, rather than being kept from it
    };
    const Case cases[] = {
        {"a word tokenizer, searched on the logic thread", wordTokenizer, onTheLogicThread, false},
        {"a word tokenizer, searched off it", wordTokenizer, offIt, false},
        {"garbled index pages, searched on the logic thread", garbledPages, onTheLogicThread, true},
        {"garbled index pages, searched off it", garbledPages, offIt, true},
    };
    const std::string names =
        "SELECT DISTINCT tickets.id FROM tickets JOIN users ON users.ticket_id = tickets.id "
        "WHERE users.lastname LIKE ?1 OR users.firstname LIKE ?1";
    const Json criteria{{"fields", {"firstname", "lastname"}}};
    // The program may run from any folder: a failed index is marked beside the database, never there.
    const QString runFolder = tempFile("run-folder");
    ASSERT_TRUE(QDir().mkpath(runFolder));
    // The folder is new and empty, so a file that a failed search created relative to the current
    // directory shows up in the listing below.
    const test::WorkingDirectory runningFrom(runFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        catchUp();
        c.damage();
        {
            MyDatabase firstStart(tempPath());
            // "rcha" starts inside a word and "éloï" holds accented letters, two places where a
            // word tokenizer and LIKE part ways. The expected rows come from plainLike() on the
            // first connection, which never asks the index.
            for (const std::string text : {"mart", "MARTIN", "rcha", "éloï", "dupo"}) {
                SCOPED_TRACE(text);
                EXPECT_EQ(c.search(firstStart, criteria, text), plainLike(names, text));
            }
        }
        // Searching is what reveals the garbled page, so the mark is looked for after the searches
        // and before the next start, which builds the index anew.
        if (c.failsASearch) {
            EXPECT_FALSE(db::SearchIndex::usable(indexPath)) << "the garbled index is marked for rebuilding";
        }
        EXPECT_EQ(QDir(runFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ").toStdString(),
                  "");
        MyDatabase nextStart(tempPath());
        nextStart.catchUpSearchIndexNow();
        EXPECT_EQ(c.search(nextStart, criteria, "mart"), (std::set<std::string>{"T1", "T2"}));
        EXPECT_TRUE(db::SearchIndex::usable(indexPath));
        // Asks the index directly, since a search that falls back to LIKE would also give the
        // right tickets. The trigram "art" occurs in the holder rows of Martin and MARTINE, hence
        // 2; with whole words as tokens the count would be 0.
        EXPECT_EQ(nextStart.connection()
                      .execAndGet("SELECT COUNT(*) FROM ticket_search.ticket_search_people WHERE "
                                  "ticket_search_people MATCH '\"art\"'")
                      .getInt(),
                  2);
    }
    // front() is evaluated only when the assertion fails, so it is not called on an empty list.
    // The garbled cases count here too: a search that falls back must not leave an error behind.
    EXPECT_TRUE(errors->lines.empty()) << errors->lines.front();
}

// Earlier versions kept the index in the database file: it is dropped, and the index file takes over.
TEST_F(TicketSearchIndexTest, AnIndexInTheDatabaseFileOfAnEarlierVersionGivesWay) {
    catchUp();
    auto& db = database.connection();
    db.exec(
        "CREATE VIRTUAL TABLE main.ticket_search_people USING fts5(firstname, lastname, email, tokenize = "
        "'trigram', content = '', columnsize = 0, detail = none)");
    db.exec("CREATE TABLE main.ticket_search_coverage (name TEXT PRIMARY KEY NOT NULL, last_rowid INTEGER "
            "NOT NULL) WITHOUT ROWID");
    // A trigger left behind after its table was dropped would make each later UPDATE of users
    // fail, so it has to go together with the table. The UPDATE after reopening runs into this if
    // it stays.
    db.exec("CREATE TRIGGER ticket_search_people_changed AFTER UPDATE ON users BEGIN INSERT INTO "
            "ticket_search_people (rowid, firstname) VALUES (new.rowid, new.firstname); END");
    MyDatabase reopened(tempPath());
    EXPECT_EQ(reopened.connection()
                  .execAndGet("SELECT COUNT(*) FROM main.sqlite_master WHERE name IN "
                              "('ticket_search_people', 'ticket_search_coverage', "
                              "'ticket_search_people_changed')")
                  .getInt(),
              0);
    reopened.connection().exec("UPDATE users SET firstname = 'Gaston' WHERE firstname = 'Martin'");
    EXPECT_EQ(idsOf(reopened.searchTickets(Json{{"fields", {"firstname", "lastname"}}}, "mart")),
              (std::set<std::string>{"T2"}));
    EXPECT_EQ(idsOf(reopened.searchTickets(Json{{"fields", {"firstname", "lastname"}}}, "gaston")),
              (std::set<std::string>{"T1"}));
}

// The worker writes the index file only, and reads the tickets after claiming them: ticket writes go on while
// it holds the index's lock, and a text changed between its claim and its read is found by its new value.
TEST_F(TicketSearchIndexTest, TheWorkerNeitherHoldsUpNorMissesTicketWrites) {
    catchUp();
    const Json names{{"fields", {"firstname", "lastname"}}};
    database.insertOrUpdateAllTicketsJson(
        {searchIndexTicket("T8", searchIndexPerson("HT8", "Ursula", "Avant", "u@x.org"), "U-8", "S8")});
    const auto writer = indexWriter();
    // The callback runs between the claim and the read of this step and renames the holder through
    // the other connection. T8 is the one ticket not yet covered, so its rows are what the step is
    // working on.
    db::SearchIndex::catchUp(*writer, 1000, [&] {
        database.insertOrUpdateAllTicketsJson(
            {searchIndexTicket("T8", searchIndexPerson("HT8", "Ursule", "Apres", "u@x.org"), "U-8", "S8")});
    });
    EXPECT_EQ(uncoveredRows(), 0);
    // "ursul" fits both the old and the new first name, so it shows that the row is found at all;
    // the two searches below tell which last name is in force.
    EXPECT_EQ(idsOf(database.searchTickets(names, "ursul")), (std::set<std::string>{"T8"}));
    EXPECT_EQ(idsOf(database.searchTickets(names, "avant")), (std::set<std::string>{}));
    EXPECT_EQ(idsOf(database.searchTickets(names, "apres")), (std::set<std::string>{"T8"}));

    // The worker in the middle of a step: a write that had to wait for it fails at once here.
    database.connection().exec("PRAGMA busy_timeout = 0");
    // A plain BEGIN takes no lock. The insert that follows takes the write lock on the index file,
    // with a rowid far above the real ones so that it meets no existing entry.
    writer->exec("BEGIN");
    writer->exec("INSERT INTO ticket_search.ticket_search_people (rowid, firstname) VALUES (999999, 'held')");
    // The batch covers both kinds of write at once: T1 is already in the index and changes its
    // name, T9 is new. Neither may need the lock the worker holds.
    EXPECT_NO_THROW(database.insertOrUpdateAllTicketsJson(
        {searchIndexTicket("T1", searchIndexPerson("HT1", "Gaston", "Dupont", "g@example.org"), "QV-1000-AB",
                           "SUB-1"),
         searchIndexTicket("T9", searchIndexPerson("HT9", "Martin", "Neuf", "n@x.org"), "NEW-9", "S9")}));
    EXPECT_EQ(idsOf(database.searchTickets(names, "mart")), (std::set<std::string>{"T2", "T9"}));
    EXPECT_EQ(idsOf(QCoro::waitFor(database.searchReader().searchTickets(names, "gaston"))),
              (std::set<std::string>{"T1"}));
    // Drops the made-up row and frees the index file, which the catch-up below has to write to.
    writer->exec("ROLLBACK");
    catchUp();
    EXPECT_EQ(idsOf(database.searchTickets(names, "mart")), (std::set<std::string>{"T2", "T9"}));
    EXPECT_EQ(idsOf(database.searchTickets(names, "gaston")), (std::set<std::string>{"T1"}));
    EXPECT_TRUE(errors->lines.empty());
}

// A wipe between the worker's claim and its read: nothing of the old rows is indexed for the new ones.
TEST_F(TicketSearchIndexTest, AWipeWhileTheWorkerClaimsStartsTheIndexAgain) {
    catchUp();
    const Json names{{"fields", {"firstname", "lastname"}}};
    database.insertOrUpdateAllTicketsJson(
        {searchIndexTicket("T8", searchIndexPerson("HT8", "Ursula", "Avant", "u@x.org"), "U-8", "S8")});
    const auto writer = indexWriter();
    bool wiped = false;
    // The loop goes on as long as catchUp() reports more to do. The callback may run again in
    // later rounds, so the flag keeps the wipe to the first; otherwise each round would undo the
    // work of the one before.
    while (db::SearchIndex::catchUp(*writer, 1000, [&] {
        if (!wiped) {
            wiped = true;
            database.deleteAllTickets();
            database.insertOrUpdateAllTicketsJson({searchIndexTicket(
                "T9", searchIndexPerson("HT9", "Martin", "Neuf", "n@x.org"), "NEW-9", "S9")});
        }
    })) {
    }
    EXPECT_EQ(uncoveredRows(), 0);
    // "owner" matched every ticket before the wipe, so getting T9 alone shows that no old row is
    // left behind a reused rowid.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::set<std::string>>>{
             {"ursul", {}}, {"mart", {"T9"}}, {"neuf", {"T9"}}, {"owner", {"T9"}}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(idsOf(database.searchTickets(names, text)), expected);
    }
    EXPECT_EQ(barcodeTickets("qv-"), (std::set<std::string>{}));
    EXPECT_EQ(barcodeTickets("new-"), (std::set<std::string>{"T9"}));
    EXPECT_TRUE(errors->lines.empty());
}

// A download's pages leave the index alone; its worker catches up once they pause.
TEST_F(TicketSearchIndexTest, TheIndexCatchesUpOnceTheWritesPause) {
    // With virtual time the quiet delay passes when the test advances the clock, so the test
    // neither sleeps nor depends on the speed of the machine.
    auto time = std::make_shared<test::VirtualTime>();
    database.setTimerSource(time);
    catchUp();
    const auto pause = db::SearchIndexCatchUp::quietDelay;
    for (int page = 0; page < 3; ++page) {
        std::vector<Json> tickets;
        for (int i = 0; i < 200; ++i) {
            const std::string id = "P" + std::to_string(page) + "-" + std::to_string(i);
            tickets.push_back(searchIndexTicket(
                id, searchIndexPerson("H" + id, "Page" + std::to_string(page), "Reader" + id, id + "@x.org"),
                "PG-" + id, "S" + id));
        }
        database.insertOrUpdateAllTicketsJson(tickets);
        // Half the delay passes after each page, one and a half delays over the three. A wait that
        // was not restarted by the next write would have run out by then and started the catch-up
        // in the middle of the download.
        time->advance(pause / 2);
    }
    // 3 pages of 200 tickets with 4 indexed rows each, two persons, a barcode and a sub number,
    // make 2400 rows, none of them covered yet.
    EXPECT_EQ(uncoveredRows(), 3 * 200 * 4);
    time->advance(pause);
    // The clock governs when the worker starts, not how long it works, so its end is awaited
    // before the rows are counted.
    database.searchCatchUp().waitUntilStopped();
    EXPECT_EQ(uncoveredRows(), 0);
    // The holders of the last page are named "Page2", and neither the reader nor the owner names
    // contain that text, so exactly its 200 tickets match.
    EXPECT_EQ(idsOf(database.searchTickets(Json{{"fields", {"firstname", "lastname"}}}, "page2")).size(),
              200U);
    EXPECT_TRUE(errors->lines.empty());
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// Checks the query plans instead of the rows found. Nothing is covered at this point, so the part
// of a search that reads uncovered rows must also get by without a full scan. Each text has a run
// of three literal characters; "mar_in" has "mar" before the wildcard.
TEST_F(TicketSearchIndexTest, ASearchOfThreeLettersReadsOnlyTheRowsTheIndexProposes) {
    test::StatementTrace trace(database);
    database.searchTickets(Json{{"fields", {"firstname", "lastname"}}}, "mart");
    database.searchTickets(Json{{"fields", {"email"}}}, "shop");
    database.searchTickets(Json{{"fields", {"firstname", "lastname", "email"}}}, "mar_in");
    database.searchTickets(Json{{"fields", {"subNumber"}}}, "sub-1");
    database.findBarcodes(Json{{"barcodeLike", "QV-1"}}, 100);
    // The index runs statements of its own on its tables: the searches are those with the LIKE.
    std::vector<std::string> statements;
    for (const auto& sql : trace.stop()) {
        if (sql.find("LIKE ?1") != std::string::npos) {
            statements.push_back(sql);
        }
    }
    // Stops the test if a search ran no LIKE or more than one; with an empty list the loop below
    // would pass without checking anything.
    ASSERT_EQ(statements.size(), 5U);
    for (const auto& sql : statements) {
        // EXPLAIN QUERY PLAN does not run the search, so its parameters can stay unbound. The
        // fourth column of each row holds the readable step.
        SQLite::Statement plan(database.connection(), "EXPLAIN QUERY PLAN " + sql);
        while (plan.executeStep()) {
            const std::string detail = plan.getColumn(3).getString();
            for (const auto* table : {"SCAN tickets", "SCAN users", "SCAN barcodes"}) {
                // rfind from position 0 gives 0 only when the step begins with the table's scan. A
                // scan of a ticket_search_ table does not count, as it differs from "SCAN tickets"
                // after "ticket".
                EXPECT_NE(detail.rfind(table, 0), 0U) << sql << "\n  " << detail;
            }
        }
    }
}

} // namespace
} // namespace quorvel
