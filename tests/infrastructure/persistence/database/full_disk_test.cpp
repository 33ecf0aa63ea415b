// A write that a full disk refuses: every place that opens a transaction or a savepoint fails with the disk's
// own error and leaves its connection out of any transaction, and the next stamp is saved once the disk has
// room again.
#include "database_files.h"

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/model/zone_rule.h"
#include "core/platform/log.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/ticket_search_reader.h"
#include "infrastructure/persistence/database/transaction_scope.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// SQLite's own text for the error SQLITE_FULL. It is looked for inside longer messages, so words
// around it do no harm.
constexpr const char* diskFull = "database or disk is full";

// Gives a related record that carries nothing but its id, enough for a stamp to point at it.
template <class Record> std::shared_ptr<Record> ref(const std::string& id) {
    auto record = std::make_shared<Record>();
    record->id = id;
    return record;
}

// A stamp made on this device, waiting for its upload (status 0), or the server's copy of one (status 2).
BarcodeAudit stamp(const std::string& barcode, std::int64_t status = 0, const std::string& id = "") {
    // Ticket, rule, device, type and time are the same for each stamp, so the barcode is what
    // tells two of them apart in the table's key. A case that needs a row of its own must pass a
    // barcode of its own.
    BarcodeAudit s;
    s.id = id;
    s.status = status;
    s.ticket = ref<Ticket>("T1");
    s.zoneRule = ref<ZoneRule>("R1");
    s.device = ref<Device>("d1");
    s.barcode = barcode;
    s.type = BarcodeAuditType::marked;
    s.compostedAt = DateTime::fromSeconds(1'700'000'000);
    return s;
}

// Derives the inner ids and names from the ticket's: T1 gets the barcode bT1 with the value QV-T1,
// and the holder HT1 named Ada HolderT1. The search case relies on that last name.
Json ticketJson(const std::string& id) {
    return Json{{"id", id},
                {"showIri", "S1"},
                {"status", 0},
                {"purchasedAt", "2026-04-01T12:00:00.000Z"},
                {"subNumber", "SUB-" + id},
                {"holder", Json{{"id", "H" + id}, {"firstname", "Ada"}, {"lastname", "Holder" + id}}},
                {"barcodes",
                 {Json{{"id", "b" + id},
                       {"value", "QV-" + id},
                       {"type", 1},
                       {"status", 0},
                       {"createdAt", "2026-05-01T09:00:00.000Z"}}}}};
}

// Numbers run from first to first + count - 1: tickets(1, 50) gives T1 to T50 and tickets(51, 10)
// gives T51 to T60, with no overlap.
std::vector<Json> tickets(int first, int count) {
    std::vector<Json> list;
    for (int i = first; i < first + count; ++i) {
        list.push_back(ticketJson("T" + std::to_string(i)));
    }
    return list;
}

// What one case works on: the database of a folder of its own, and the search index's worker connection
// for the cases that write through it.
struct Rig {
    // Declared first so that it is destroyed last: both connections are closed before the folder
    // and its files are removed. The database's initializer also needs its path.
    QTemporaryDir folder;
    std::unique_ptr<MyDatabase> database = std::make_unique<MyDatabase>(folder.path());
    std::unique_ptr<SQLite::Database> indexWriter;

    QString filePath() const { return QDir(folder.path()).filePath(MyDatabase::fileName); }
    std::string indexPath() const { return db::SearchIndex::filePathBeside(filePath().toStdString()); }
};

// The cases name their fields, which must follow the order of declaration; those left out keep the
// defaults. The write runs twice on the same rig, first on the full disk and then with room, so it
// has to stand being repeated after a refusal.
struct RefusedWrite {
    const char* place;
    // With room on the disk.
    std::function<void(Rig&)> before = {};
    // While the disk is full.
    std::function<void(Rig&)> write = {};
    // The database is opened by the write, on the full disk; else before it.
    bool opensOnFullDisk = false;
    // The database could not be opened: the next stamp waits for the program's next start.
    bool restarts = false;
    // A read: it needs no room, and succeeds.
    bool reads = false;
};

void storeTickets(Rig& rig) {
    rig.database->insertOrUpdateAllTicketsJson(tickets(1, 50));
}

const std::vector<RefusedWrite>& refusedWrites() {
    // Asking for the connection is what opens the file, so this one call serves for creation,
    // upgrade and the start with no index file.
    const auto open = [](Rig& rig) { rig.database->connection(); };
    static const std::vector<RefusedWrite> cases = {
        {.place = "a stamp",
         .write = [](Rig& rig) { rig.database->insertOrUpdateAllBarcodeAudits({stamp("QV-refused")}); }},
        {.place = "the server's copies of stamps, their sync deferred",
         .write =
             [](Rig& rig) {
                 rig.database->insertOrUpdateAllBarcodeAudits({stamp("QV-copy", 2, "/api/barcode_audits/9")});
             }},
        {.place = "a stamp's upload state",
         .before = [](Rig& rig) { rig.database->insertOrUpdateAllBarcodeAudits({stamp("QV-sent")}); },
         .write =
             [](Rig& rig) {
                 // Reading the stamp back needs no room, so it works on the full disk. An empty
                 // list would make at(0) throw an error that is not the disk's, and the test would
                 // fail on its text.
                 auto sent = rig.database->findNotSynchronizedBarcodeAudits().at(0);
                 sent.status = 2;
                 sent.id = "/api/barcode_audits/5";
                 rig.database->updateBarcodeAuditUploadState(sent);
             }},
        {.place = "a page of a download",
         .write = [](Rig& rig) { rig.database->insertOrUpdateAllTicketsJson(tickets(1, 50)); }},
        {.place = "a batch of rows",
         .write =
             [](Rig& rig) {
                 Partner partner;
                 partner.id = "p1";
                 partner.name = "Box office";
                 rig.database->insertOrUpdateAllPartners({partner});
             }},
        {.place = "a transaction holding a savepoint",
         .write =
             [](Rig& rig) {
                 rig.database->transaction([&] {
                     rig.database->insertOrUpdateAllBarcodeAudits({stamp("QV-inner")});
                     // No stamp bears this barcode, so the statement removes nothing and the
                     // repeated run still ends with the inner stamp stored.
                     rig.database->connection().exec("DELETE FROM barcode_audits WHERE barcode = 'none'");
                 });
             }},
        {.place = "the wipe of the tickets",
         .before = &storeTickets,
         .write = [](Rig& rig) { rig.database->deleteAllTickets(); }},
        {.place = "a bulk delete",
         .before =
             [](Rig& rig) {
                 // Stored beforehand so that the delete has a row to take away.
                 Event event;
                 event.id = "e1";
                 event.name = "Fair";
                 rig.database->insertOrUpdateAllEvents({event});
             },
         .write = [](Rig& rig) { rig.database->deleteAllEvents(); }},
        {.place = "the delete of the sent stamps",
         .before =
             [](Rig& rig) {
                 rig.database->insertOrUpdateAllBarcodeAudits({stamp("QV-old", 2, "/api/barcode_audits/3")});
             },
         .write = [](Rig& rig) { rig.database->deleteAllBarcodeAudits(); }},
        {.place = "the creation of the file", .write = open, .opensOnFullDisk = true, .restarts = true},
        {.place = "the upgrade of the file",
         .before = [](Rig& rig) { test::writeDatabaseFileOfVersion(rig.filePath(), 15); },
         .write = open,
         .opensOnFullDisk = true,
         .restarts = true},
        {.place = "the search index file made again at a start",
         .before =
             [](Rig& rig) {
                 rig.database->connection();
                 // The old database, and its connection with it, is gone after this assignment, so
                 // no open connection holds the index files when they are removed. The new one
                 // stays unopened until the write.
                 rig.database = std::make_unique<MyDatabase>(rig.folder.path());
                 for (const auto* suffix : {"", "-wal", "-shm"}) {
                     // The side files of write-ahead logging go with the main one, or a new index
                     // could meet the log of the old. A file that does not exist just makes remove
                     // return false, which is ignored.
                     QFile::remove(QString::fromStdString(rig.indexPath() + suffix));
                 }
             },
         .write = open,
         .opensOnFullDisk = true},
        {.place = "the search index's reset",
         .before =
             [](Rig& rig) {
                 storeTickets(rig);
                 rig.indexWriter = db::SearchIndex::openWriter(rig.filePath().toStdString());
             },
         .write = [](Rig& rig) { db::SearchIndex::catchUp(*rig.indexWriter, 2000); }},
        {.place = "the search index's catch-up",
         .before =
             [](Rig& rig) {
                 storeTickets(rig);
                 rig.indexWriter = db::SearchIndex::openWriter(rig.filePath().toStdString());
                 // This round, with room, deals with T1 to T50. T51 to T60 are stored after it, so
                 // the refused round has new tickets to index instead of a first build.
                 db::SearchIndex::catchUp(*rig.indexWriter, 2000);
                 rig.database->insertOrUpdateAllTicketsJson(tickets(51, 10));
             },
         .write =
             [](Rig& rig) {
                 // The claim is written; a disk that is full for this write fills up before the rows are
                 // indexed.
                 const bool full = test::RefusingDisk::isFull();
                 // The state is remembered because this write also runs at the end with room. On
                 // the full disk full is true, and the callback fills the disk again midway; in
                 // the later run it is false, and the callback changes nothing.
                 test::RefusingDisk::setFull(false);
                 db::SearchIndex::catchUp(*rig.indexWriter, 2000,
                                          [full] { test::RefusingDisk::setFull(full); });
             }},
        {.place = "a ticket read",
         .before = &storeTickets,
         .write = [](Rig& rig) { ASSERT_TRUE(rig.database->findTicketById("T1")); },
         .reads = true},
        {.place = "a search off the logic thread",
         .before = &storeTickets,
         .write =
             [](Rig& rig) {
                 // Blocks until the search task is finished, so a failure inside it is thrown
                 // here, within the test's try.
                 const auto found = QCoro::waitFor(rig.database->searchReader().searchTickets(
                     Json{{"fields", Json::array({"firstname", "lastname"})}}, "HolderT1"));
                 // A failed ASSERT returns from this lambda only: the failure is recorded, and the
                 // test goes on with its other checks.
                 ASSERT_FALSE(found.empty());
             },
         .reads = true},
    };
    return cases;
}

// Keeps both parts of each record, since the disk's text may stand in either.
std::string linesOf(test::CapturedLog& log) {
    std::string lines;
    for (const auto& record : log.records()) {
        lines += record.message + " | " + record.error + "\n";
    }
    return lines;
}

// Counts through a second, read-only connection, which sees committed rows only. A stamp still
// held in an open transaction of the first connection would count as 0.
std::int64_t storedCopies(const QString& path, const std::string& barcode) {
    SQLite::Database other(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(other, "SELECT COUNT(*) FROM barcode_audits WHERE barcode = ?");
    query.bind(1, barcode);
    return query.executeStep() ? query.getColumn(0).getInt64() : -1;
}

TEST(FullDisk, EveryRefusedWriteLeavesNoTransactionOpenAndTheNextStampIsSavedOnceTheDiskHasRoom) {
    test::RefusingDisk::install();
    for (const auto& write : refusedWrites()) {
        SCOPED_TRACE(write.place);
        Rig rig;
        ASSERT_TRUE(rig.folder.isValid());
        if (write.before) {
            write.before(rig);
        }
        // Opened while there is room, so that the refusal falls on the write itself and not on the
        // creation of the file.
        if (!write.opensOnFullDisk) {
            rig.database->connection();
        }
        std::string failure;
        // Starts after the preparation, so errors logged by it are not taken for those of the
        // write.
        test::CapturedLog log(LogLevel::error);
        // The count runs on from case to case, so only its growth tells whether this write was
        // refused.
        const int refusedBefore = test::RefusingDisk::refusedWrites();
        {
            // Lasts until the closing brace: the checks and the next stamp below have room again.
            const test::FullDisk full;
            try {
                write.write(rig);
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
        // A failure may be thrown or only logged, so both are searched together.
        const std::string said = failure + "\n" + linesOf(log);
        if (write.reads) {
            EXPECT_EQ(failure, "");
        } else {
            // Guards against a case that passes without touching the disk, for example because its
            // write had nothing to change.
            EXPECT_GT(test::RefusingDisk::refusedWrites(), refusedBefore) << "the write reached the disk";
            EXPECT_NE(said.find(diskFull), std::string::npos) << said;
        }
        // The error of the disk, never one of a transaction left behind.
        EXPECT_EQ(said.find("within a transaction"), std::string::npos) << said;
        // These texts come from SQLite when a rollback or release finds nothing to end, just as a
        // BEGIN inside an open transaction gives "cannot start a transaction within a
        // transaction". Either would hide the disk's error.
        EXPECT_EQ(said.find("no such savepoint"), std::string::npos) << said;
        EXPECT_EQ(said.find("no transaction is active"), std::string::npos) << said;
        // Left out for the cases that need a restart, as asking for the connection would try to
        // open the file again.
        if (!write.restarts) {
            EXPECT_FALSE(db::isInTransaction(rig.database->connection()));
        }
        if (rig.indexWriter) {
            EXPECT_FALSE(db::isInTransaction(*rig.indexWriter));
        }

        if (write.restarts) {
            rig.database = std::make_unique<MyDatabase>(rig.folder.path());
        }
        // Made from the case's place, as in "QV-next-a stamp", so a count of 1 can come only from
        // the insert that follows.
        const std::string barcode = std::string("QV-next-") + write.place;
        EXPECT_NO_THROW(rig.database->insertOrUpdateAllBarcodeAudits({stamp(barcode)}));
        EXPECT_EQ(storedCopies(rig.filePath(), barcode), 1);
        if (rig.indexWriter) {
            // The worker's own next round goes through too.
            EXPECT_NO_THROW(db::SearchIndex::catchUp(*rig.indexWriter, 2000));
            EXPECT_FALSE(db::isInTransaction(*rig.indexWriter));
        }
        // The write refused goes through once the disk has room, as a retry makes it.
        if (!write.reads) {
            // Runs last, after the next stamp, so that stamp is shown to be saved without the
            // refused write having been retried first.
            EXPECT_NO_THROW(write.write(rig));
        }
    }
}

} // namespace
} // namespace quorvel
