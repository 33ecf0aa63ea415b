/*
 * Runs a key-value storage over a store that answers from memory and rewrites one JSON document
 * later. The tests make changes through the storage, wait on the store's written() task, whose
 * bool tells whether the disk has caught up, and then read the file or open a second store on the
 * same path to see what was really saved. Several tests put a torn file, a folder, a full disk or
 * a freeze in the way of that rewrite.
 */
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"

#include "tests/support/file_mode.h"
#include "tests/support/full_file_disk.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QWidget>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

class KeyValueStorageTest : public test::TempDirTest {
protected:
    QString documentPath() const { return tempFile("quorvel_prefs.json"); }

    // Each call builds a new store on the same path, so what a second one answers has come from
    // the document and not from the first one's memory.
    std::shared_ptr<KeyValueStore> open() { return std::make_shared<KeyValueStore>(documentPath()); }

    // A file that can't be opened gives the same empty array as an empty file; parsing that as
    // JSON throws.
    QByteArray readDocument() const {
        QFile file(documentPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // An empty path means the document itself. ASSERT_TRUE returns from this helper only, so the
    // calling test goes on after a failed open.
    void writeDocument(const QByteArray& content, const QString& path = {}) const {
        QFile file(path.isEmpty() ? documentPath() : path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
};

TEST_F(KeyValueStorageTest, WritesAreReadBackAtOnceAndTheRewrittenDocumentMatches) {
    auto store = open();
    KeyValueStorage storage(store);
    storage.setString("PREVIOUS_SCREEN", "/menu");
    // Above 2^32 (4,294,967,296), so a number cut to 32 bits in memory or in the JSON would fail
    // the comparisons.
    storage.setInt("ACCESS_CONTROL_API_PAGE_SIZE", 5'000'000'000);
    storage.setBool("AUTOMATIC_STAMP", false);
    storage.setString("gone", "soon");
    storage.remove("gone");

    // Answered from memory before the document is written.
    EXPECT_FALSE(QFile::exists(documentPath()));
    EXPECT_EQ(storage.getString("PREVIOUS_SCREEN", ""), "/menu");
    EXPECT_EQ(storage.getInt("ACCESS_CONTROL_API_PAGE_SIZE", 0), 5'000'000'000);
    // The default is the opposite of the stored value: a lookup that missed the key would give
    // true.
    EXPECT_FALSE(storage.getBool("AUTOMATIC_STAMP", true));
    EXPECT_EQ(storage.getString("gone", "absent"), "absent");

    EXPECT_TRUE(QCoro::waitFor(store->written()));
    const auto document = nlohmann::json::parse(readDocument().toStdString());
    // Comparing parsed values ignores key order and spacing, but a leftover "quorvel.gone" would
    // still fail.
    EXPECT_EQ(document, nlohmann::json::parse(R"({"quorvel.PREVIOUS_SCREEN": "/menu",
        "quorvel.ACCESS_CONTROL_API_PAGE_SIZE": 5000000000, "quorvel.AUTOMATIC_STAMP": false})"));
    // Octal 0600 lets the owner read and write, and group and others do nothing.
    EXPECT_EQ(test::fileMode(documentPath()), 0600);

    KeyValueStorage reopened(open());
    EXPECT_EQ(reopened.getString("PREVIOUS_SCREEN", ""), "/menu");
    EXPECT_EQ(reopened.getInt("ACCESS_CONTROL_API_PAGE_SIZE", 0), 5'000'000'000);
    EXPECT_FALSE(reopened.getBool("AUTOMATIC_STAMP", true));
}

TEST_F(KeyValueStorageTest, AbsentKeysGiveTheDefaultAndWrongTypesFailWithoutChangingTheStore) {
    writeDocument(R"({"quorvel.text": "a", "quorvel.number": 7, "quorvel.flag": true, "quorvel.real": 1.5,
                      "other.key": "kept"})");
    auto store = open();
    KeyValueStorage storage(store);
    EXPECT_EQ(storage.getString("absent", "default"), "default");
    EXPECT_EQ(storage.getInt("absent", -3), -3);
    EXPECT_TRUE(storage.getBool("absent", true));

    // A present key of another type throws instead of giving the default. 1.5 is not rounded to an
    // integer, and 7 does not count as a true flag.
    EXPECT_THROW(storage.getString("number", ""), KeyValueTypeError);
    EXPECT_THROW(storage.getInt("text", 0), KeyValueTypeError);
    EXPECT_THROW(storage.getInt("real", 0), KeyValueTypeError);
    EXPECT_THROW(storage.getBool("number", false), KeyValueTypeError);
    EXPECT_THROW(storage.getString("flag", ""), KeyValueTypeError);
    EXPECT_EQ(storage.getInt("number", 0), 7);

    // Keys without the store's prefix are not ours, but survive the next rewrite.
    EXPECT_EQ(storage.getString("other.key", "absent"), "absent");
    // This has to be a real change (true to false): setting the value already held causes no
    // rewrite, and the check below would only see the original file.
    storage.setBool("flag", false);
    EXPECT_TRUE(QCoro::waitFor(store->written()));
    EXPECT_EQ(nlohmann::json::parse(readDocument().toStdString())["other.key"], "kept");
}

TEST_F(KeyValueStorageTest, AnInterruptedRewriteNeverDamagesTheDocument) {
    {
        auto store = open();
        // The temporary storage is gone after this statement, but the change lives on in the
        // store.
        KeyValueStorage(store).setString("current_user", "kept");
        ASSERT_TRUE(QCoro::waitFor(store->written()));
    }
    // A crash in the middle of a rewrite leaves a torn temporary file beside the document.
    writeDocument(R"({"quorvel.current_user": "to)", documentPath() + ".tmp");

    auto store = open();
    KeyValueStorage storage(store);
    EXPECT_EQ(storage.getString("current_user", ""), "kept");

    storage.setString("current_user", "next");
    EXPECT_TRUE(QCoro::waitFor(store->written()));
    EXPECT_FALSE(QFile::exists(documentPath() + ".tmp"));
    EXPECT_EQ(KeyValueStorage(open()).getString("current_user", ""), "next");
}

TEST_F(KeyValueStorageTest, ADocumentThatIsNotAJsonObjectCannotBeOpened) {
    // Text cut off inside an object, valid JSON with an array on top, and a file of zero length.
    // The last is refused although a missing file is a valid, empty start.
    for (const QByteArray& content : {QByteArray("{\"quorvel.a\": "), QByteArray("[]"), QByteArray("")}) {
        writeDocument(content);
        EXPECT_THROW(open(), KeyValueStoreError) << content.toStdString();
    }
}

TEST_F(KeyValueStorageTest, ChangesAreWrittenInCallOrder) {
    auto store = open();
    KeyValueStorage storage(store);
    // The final 1000 lies outside the loop's 0 to 99 and follows a remove, so a change written out
    // of turn would show as a smaller number or as the default 0.
    for (int i = 0; i < 100; ++i)
        storage.setInt("counter", i);
    storage.remove("counter");
    storage.setInt("counter", 1000);
    EXPECT_TRUE(QCoro::waitFor(store->written()));
    EXPECT_EQ(KeyValueStorage(open()).getInt("counter", 0), 1000);
}

// A screen that notes when it is drawn.
class DrawnWidget : public QWidget {
public:
    // May be empty: paintEvent checks it first, since calling an empty std::function throws.
    std::function<void()> onPaint;

protected:
    void paintEvent(QPaintEvent*) override {
        if (onPaint)
            onPaint();
    }
};

// A scan counts its entry, then asks for its decision to be drawn: the drawing does not wait for the disk.
TEST_F(KeyValueStorageTest, TheRewriteComesAfterTheRepaintAskedForJustAfterTheChange) {
    auto store = open();
    KeyValueStorage storage(store);
    DrawnWidget screen;
    screen.resize(40, 40);
    screen.show();
    // Lets the window's first painting go by while onPaint is still empty, so it isn't noted as
    // the repaint under test.
    QCoreApplication::processEvents();
    std::vector<std::string> order;
    screen.onPaint = [&] { order.push_back("drawn"); };
    QObject::connect(store.get(), &KeyValueStore::documentWritten, [&] { order.push_back("written"); });

    // The change comes before the repaint request, so handling both in the order they were asked
    // for would give "written" first.
    storage.setInt("SCAN_MANUAL_COUNTER", 1);
    screen.update();
    // Ends once both entries are there. The limit of 100 turns makes a missing paint or signal
    // fail the comparison below instead of hanging the test.
    for (int turn = 0; turn < 100 && order.size() < 2; ++turn)
        QCoreApplication::processEvents();

    EXPECT_EQ(order, (std::vector<std::string>{"drawn", "written"}));
}

TEST_F(KeyValueStorageTest, AValueSetAgainAsItStandsRewritesNothingUnlessTheLastWriteFailed) {
    auto store = open();
    KeyValueStorage storage(store);
    storage.setString("MANUAL_BARCODE", "");
    ASSERT_TRUE(QCoro::waitFor(store->written()));
    // A marker in place of the document shows whether it is rewritten.
    writeDocument("marker");
    storage.setString("MANUAL_BARCODE", "");
    EXPECT_TRUE(QCoro::waitFor(store->written()));
    EXPECT_EQ(readDocument(), "marker");

    // A write that fails (a folder where the temporary file goes) leaves the disk behind memory: the same
    // value set again is written once the disk takes it.
    ASSERT_TRUE(QDir().mkpath(documentPath() + ".tmp"));
    storage.setString("MANUAL_BARCODE", "2001");
    EXPECT_FALSE(QCoro::waitFor(store->written()));
    ASSERT_TRUE(QDir(documentPath() + ".tmp").removeRecursively());
    // Memory already holds "2001", so a check against memory alone would skip this write and leave
    // "marker" on the disk, which can't be opened as a document.
    storage.setString("MANUAL_BARCODE", "2001");
    EXPECT_TRUE(QCoro::waitFor(store->written()));
    EXPECT_EQ(KeyValueStorage(open()).getString("MANUAL_BARCODE", ""), "2001");
}

// A change the full disk refused stays waiting: once there is room again, the next flush or the store's close
// writes it, though no change came after it.
TEST_F(KeyValueStorageTest, AChangeTheFullDiskRefusedIsWrittenByTheNextFlushOrTheClose) {
    // make runs while the disk is full; expectKept runs on a new store opened from the document
    // afterwards.
    struct Change {
        const char* name;
        std::function<void(KeyValueStorage&)> make;
        std::function<void(const KeyValueStorage&)> expectKept;
    };
    // Both changes differ from the starting document (counter 1 to 7, current_user present to
    // absent), so a lost write can't pass for a kept one.
    const std::vector<Change> changes = {
        {"a setting", [](KeyValueStorage& storage) { storage.setInt("SCAN_MANUAL_COUNTER", 7); },
         [](const KeyValueStorage& storage) { EXPECT_EQ(storage.getInt("SCAN_MANUAL_COUNTER", 0), 7); }},
        {"a log-out", [](KeyValueStorage& storage) { storage.remove("current_user"); },
         [](const KeyValueStorage& storage) { EXPECT_FALSE(storage.containsKey("current_user")); }}};
    // run takes the pointer by reference so that the close can reset the test's own handle, not a
    // copy of it.
    struct Write {
        const char* name;
        std::function<void(std::shared_ptr<KeyValueStore>&)> run;
    };
    const std::vector<Write> writes = {
        {"the next flush", [](std::shared_ptr<KeyValueStore>& store) { EXPECT_TRUE(store->flush()); }},
        {"the close", [](std::shared_ptr<KeyValueStore>& store) { store.reset(); }}};

    for (const Change& change : changes) {
        for (const Write& write : writes) {
            SCOPED_TRACE(std::string(change.name) + ", then " + write.name);
            writeDocument(R"({"quorvel.current_user": "agent", "quorvel.SCAN_MANUAL_COUNTER": 1})");
            auto store = open();
            {
                // The disk is full until this block ends. The storage ends with it, so it no
                // longer uses the store when write.run closes it.
                test::FullFileDisk disk;
                KeyValueStorage storage(store);
                change.make(storage);
                EXPECT_FALSE(QCoro::waitFor(store->written()));
                // Proves that the false result above goes with a write the disk really turned
                // away.
                EXPECT_GT(disk.refusedWrites(), 0);
            }
            write.run(store);
            // Does nothing after the close, where the pointer is already null; after the flush it
            // lets go of the store before the document is opened again.
            store.reset();
            change.expectKept(KeyValueStorage(open()));
        }
    }
}

TEST_F(KeyValueStorageTest, AFrozenStoreNeverWritesTheDocumentAgain) {
    writeDocument(R"({"quorvel.restored": true})");
    auto store = open();
    KeyValueStorage storage(store);
    store->freeze();
    storage.setBool("restored", false);
    EXPECT_FALSE(storage.getBool("restored", true)); // memory still answers
    EXPECT_FALSE(QCoro::waitFor(store->written()));
    store.reset();
    // Compared as bytes, not as parsed JSON, so a rewrite that only changed the spacing would show
    // too.
    EXPECT_EQ(readDocument(), R"({"quorvel.restored": true})");
}

} // namespace
} // namespace quorvel
