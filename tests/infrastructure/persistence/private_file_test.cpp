/*
 * Checks that replacing a file puts the new content on disk before it takes the old one's place.
 * The fixture installs a watching sync in PrivateFile, which records both files' content at the
 * moment of the sync and can be told to fail. The same checks run over an atomic write and over a
 * copy followed by a replace; the platform's own sync is tested apart from them.
 */
#include "infrastructure/persistence/private_file.h"

#include "infrastructure/persistence/file_sync.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

// Stands for the platform's sync: notes what the disk holds at that moment, then answers as told.
class WatchedFileSync final : public FileSync {
public:
    struct Call {
        QString file;
        QByteArray fileContent; // of the file being synced
        QByteArray target;      // of the file the write replaces, at the same moment
    };

    explicit WatchedFileSync(QString target) : _target(std::move(target)) {}

    bool toDisk(QFile& file) override {
        calls.push_back({file.fileName(), contentOf(file.fileName()), contentOf(_target)});
        return succeeds;
    }

    // "(none)" keeps a file that can't be opened apart from one that is empty.
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    std::vector<Call> calls;
    bool succeeds = true;

private:
    QString _target;
};

class PrivateFileTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        target = tempFile("prefs.json");
        // Written before the watching sync is installed, so this first write isn't recorded.
        ASSERT_TRUE(PrivateFile::write(target, "old"));
        sync = std::make_unique<WatchedFileSync>(target);
        PrivateFile::setFileSync(sync.get());
    }
    // PrivateFile is handed a raw pointer that would outlive the fixture's sync object, so it is
    // cleared before that object is destroyed.
    void TearDown() override { PrivateFile::setFileSync(nullptr); }

    QString target;
    std::unique_ptr<WatchedFileSync> sync;
};

// Both ways a file is replaced: the document's own write and a restored copy (a backup put back).
struct Replacement {
    const char* name;
    std::function<bool(const QString& target, const QByteArray& content, QString* error)> run;
};

bool writePlainFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The folder is captured by value because the returned functions run after this call has ended.
std::vector<Replacement> replacements(const QString& folder) {
    return {{"writeAtomically",
             [](const QString& target, const QByteArray& content, QString* error) {
                 return PrivateFile::writeAtomically(target, content, error);
             }},
            {"copy then replace", [folder](const QString& target, const QByteArray& content, QString* error) {
                 const QString backup = folder + "/backup.json";
                 const QString copy = target + ".restore";
                 // The && chain stops at the first failure, so a copy whose sync failed never
                 // reaches replace and the target stays untouched.
                 return writePlainFile(backup, content) && PrivateFile::copy(backup, copy, error) &&
                        PrivateFile::replace(copy, target, error);
             }}};
}

TEST_F(PrivateFileTest, TheNewContentIsSyncedBeforeItTakesTheTargetsPlace) {
    for (const Replacement& replacement : replacements(tempPath())) {
        SCOPED_TRACE(replacement.name);
        ASSERT_TRUE(PrivateFile::write(target, "old"));
        // The round before left "new" in the target, and writing "old" again may add calls of its
        // own; clearing afterwards leaves only those of the replacement.
        sync->calls.clear();
        QString error;
        ASSERT_TRUE(replacement.run(target, "new", &error)) << error.toStdString();
        // An ASSERT, because calls[0] below would be out of range on an empty list.
        ASSERT_EQ(sync->calls.size(), 1u);
        EXPECT_NE(sync->calls[0].file, target) << "synced beside the target, not in its place";
        EXPECT_EQ(sync->calls[0].fileContent, "new");
        EXPECT_EQ(sync->calls[0].target, "old") << "the sync comes before the rename";
        EXPECT_EQ(WatchedFileSync::contentOf(target), "new");
    }
}

TEST_F(PrivateFileTest, ASyncThatFailsFailsTheWriteAndLeavesTheTargetAsItWas) {
    // The target isn't rewritten between rounds: each failed replacement has to leave the "old"
    // from SetUp.
    sync->succeeds = false;
    for (const Replacement& replacement : replacements(tempPath())) {
        SCOPED_TRACE(replacement.name);
        QString error;
        EXPECT_FALSE(replacement.run(target, "new", &error));
        EXPECT_TRUE(error.startsWith("cannot sync")) << error.toStdString();
        EXPECT_EQ(WatchedFileSync::contentOf(target), "old");
    }
    EXPECT_FALSE(QFileInfo::exists(target + ".tmp")) << "no temporary file is left behind";
}

TEST(PlatformFileSyncTest, AnOpenFileIsSyncedAndOneThatIsNotOpenIsAFailure) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("synced"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("content"), 7);
    // Moves the bytes from QFile's own buffer to the system, since a sync of the descriptor can't
    // reach what is still in the buffer.
    ASSERT_TRUE(file.flush());
    PlatformFileSync sync;
    EXPECT_TRUE(sync.toDisk(file));
    file.close();
    // A closed QFile has no descriptor to sync, and that must be reported as false, not passed
    // over as success.
    EXPECT_FALSE(sync.toDisk(file));
}

} // namespace
} // namespace quorvel
