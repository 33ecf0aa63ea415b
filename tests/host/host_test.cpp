#include "engine/app_entry.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using quorvel::test::TempDirTest;

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

class HostProgramTest : public TempDirTest {
protected:
    // Lays out a program folder as it ships: the program and data/app.so beside it.
    QString installProgram(const QString& folder, const QString& appLibrary) {
        const QString root = tempFile(folder);
        EXPECT_TRUE(QDir().mkpath(root + "/data"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUORVEL_PROGRAM), root + "/quorvel"));
        QFile::setPermissions(root + "/quorvel", QFile::permissions(QStringLiteral(QUORVEL_PROGRAM)));
        if (!appLibrary.isEmpty()) {
            EXPECT_TRUE(QFile::copy(appLibrary, root + "/data/app.so"));
        }
        return root + "/quorvel";
    }

    RunResult run(const QString& program, const QStringList& arguments = {}) {
        QProcess process;
        process.setWorkingDirectory(tempPath()); // never the program's own folder
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60'000)) << "the program did not end";
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(HostProgramTest, ShowsTheLibraryInAWindowTitledQuorvelAndExitsZeroWhenItCloses) {
    const QString program = installProgram("first", QStringLiteral(QUORVEL_PROBE_LIBRARY));
    const RunResult result = run(program, {"--zone", "Entrée"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("title: quorvel\n"));
    EXPECT_TRUE(result.out.contains("visible: 1\n"));
    EXPECT_TRUE(result.out.contains("probe: 1\n"));
    // Arguments reach the library without the program path, as UTF-8.
    EXPECT_TRUE(result.out.contains("arg: --zone\narg: Entrée\n")) << result.out.toStdString();
    EXPECT_FALSE(result.out.contains("arg: " + program));
}

TEST_F(HostProgramTest, StillStartsWhenCopiedWithItsDataFolderElsewhere) {
    const QString first = installProgram("first", QStringLiteral(QUORVEL_PROBE_LIBRARY));
    const QString moved = tempFile("elsewhere/deeper");
    ASSERT_TRUE(QDir().mkpath(moved + "/data"));
    ASSERT_TRUE(QFile::copy(first, moved + "/quorvel"));
    QFile::setPermissions(moved + "/quorvel", QFile::permissions(first));
    ASSERT_TRUE(QFile::copy(tempFile("first/data/app.so"), moved + "/data/app.so"));
    ASSERT_TRUE(QDir(tempFile("first")).removeRecursively());

    const RunResult result = run(moved + "/quorvel");
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("title: quorvel\n"));
}

TEST_F(HostProgramTest, FailsWithAClearMessageWithoutItsLibrary) {
    const QString program = installProgram("bare", {});
    const RunResult result = run(program);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains("application library is missing")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("data/app.so"));
}

TEST(AppLibrary, ExportsItsEntryPointAndRefusesToStartWithoutAView) {
    // The library's start itself is run by the program's own tests (program_start_test.cpp): in-process it
    // would fill this test's folders.
    QLibrary library(QStringLiteral(QUORVEL_APP_LIBRARY));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto entry = reinterpret_cast<QuorvelAppEntry>(library.resolve(QUORVEL_APP_ENTRY_SYMBOL));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry(nullptr, 0, nullptr), 0);
}

} // namespace
