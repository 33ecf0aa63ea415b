// The built program started as a process, with a stand-in application library that reports what it got.
#include "engine/app_entry.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using quorvel::test::TempDirTest;

// An exit code of -1 stands for a run that did not end normally, so a crash matches neither the 0
// nor the 1 the tests expect.
struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test installs a copy of the program in its temporary folder, runs it to its end and reads
// the labelled lines left on its output. The helpers that return values check with EXPECT, because
// ASSERT works only in functions returning void.
class HostProgramTest : public TempDirTest {
protected:
    // Lays out a program folder as it ships: the program and data/app.so beside it (none when empty).
    QString installProgram(const QString& folder, const QString& appLibrary) {
        const QString root = tempFile(folder);
        // Creates the program's folder along with data, so both copies below have a place to go.
        EXPECT_TRUE(QDir().mkpath(root + "/data"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUORVEL_PROGRAM), root + "/quorvel"));
        // The copy must keep the execute permission, or it could not be started.
        QFile::setPermissions(root + "/quorvel", QFile::permissions(QStringLiteral(QUORVEL_PROGRAM)));
        if (!appLibrary.isEmpty()) {
            EXPECT_TRUE(QFile::copy(appLibrary, root + "/data/app.so"));
        }
        return root + "/quorvel";
    }

    // Runs it offscreen from the test's folder, never the program's own.
    HostRun run(const QString& program, const QStringList& arguments = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Lets the program open its window on a machine without a display; the rest of the
        // environment is inherited.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(tempPath());
        process.start(program, arguments);
        // A program still running after a minute fails the test here, and the QProcess destructor
        // then kills it.
        EXPECT_TRUE(process.waitForFinished(60'000)) << "the program did not end";
        // exitCode() means something only after a normal exit, so a crash is turned into -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Returns what follows the prefix on each matching line, in output order. The prefix must
    // stand at the start: "arg: " does not pick up "args: 0", nor "typed: " the line "other typed:
    // ".
    static QStringList lines(const QString& out, const QString& prefix) {
        QStringList found;
        for (const QString& line : out.split('\n')) {
            if (line.startsWith(prefix))
                found << line.mid(prefix.size());
        }
        return found;
    }
};

TEST_F(HostProgramTest, HandsEveryArgumentButTheProgramPathToTheApplicationInOrder) {
    const QString program = installProgram("first", QStringLiteral(QUORVEL_PROBE_LIBRARY));
    const HostRun withTwo = run(program, {"a", "b c"});
    EXPECT_EQ(withTwo.exitCode, 0) << withTwo.err.toStdString();
    // The space inside the second argument must not split it in two.
    EXPECT_EQ(lines(withTwo.out, "arg: "), (QStringList{"a", "b c"})) << withTwo.out.toStdString();

    // Arguments that look like the toolkit's own options are the application's too, and text stays UTF-8.
    const HostRun withOptions = run(program, {"-style", "Entrée", "--zone=Zone Nord"});
    EXPECT_EQ(lines(withOptions.out, "arg: "), (QStringList{"-style", "Entrée", "--zone=Zone Nord"}))
        << withOptions.out.toStdString();

    const HostRun none = run(program);
    EXPECT_EQ(none.exitCode, 0) << none.err.toStdString();
    // The count line shows that the application ran and got nothing; missing "arg: " lines alone
    // would not prove that.
    EXPECT_EQ(lines(none.out, "args: "), QStringList{"0"});
    EXPECT_TRUE(lines(none.out, "arg: ").isEmpty());
}

TEST_F(HostProgramTest, OpensTheWindowTitledQuorvelAtItsPlaceWithTheViewFillingIt) {
    const HostRun result = run(installProgram("first", QStringLiteral(QUORVEL_PROBE_LIBRARY)));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Comparing with a list of one also requires the line to be printed exactly once.
    EXPECT_EQ(lines(result.out, "title: "), QStringList{"quorvel"});
    EXPECT_EQ(lines(result.out, "visible: "), QStringList{"1"});
    // The offscreen screen is a 96-DPI one with a frame: the outer rectangle is the one asked for.
    EXPECT_EQ(lines(result.out, "frame: "), QStringList{"10 10 1280 720"}) << result.out.toStdString();
    EXPECT_EQ(lines(result.out, "view fills: "), QStringList{"1"});
}

TEST_F(HostProgramTest, ReleasesTheApplicationOnceWhileTheLoopStillRunsThenExitsZero) {
    const HostRun result = run(installProgram("first", QStringLiteral(QUORVEL_PROBE_LIBRARY)));
    // A list of one entry: a second release would add a line and fail the comparison.
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Inside the event loop, and before the program deleted the application's view.
    EXPECT_EQ(lines(result.out, "release: "), QStringList{"loop level 1, view whole"})
        << result.out.toStdString();
    EXPECT_GT(result.out.indexOf("release: "), result.out.indexOf("title: "));
}

TEST_F(HostProgramTest, KeysTypedAfterTheWindowIsActivatedAgainReachTheApplicationsField) {
    const HostRun result =
        run(installProgram("first", QStringLiteral(QUORVEL_PROBE_LIBRARY)), {"--probe-focus"});
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_EQ(lines(result.out, "focus: "), QStringList{"probeField"}) << result.out.toStdString();
    EXPECT_EQ(lines(result.out, "typed: "), QStringList{"4006381333931"});
    // One empty entry, not an empty list: the line was printed, and the other field received no
    // keys.
    EXPECT_EQ(lines(result.out, "other typed: "), QStringList{""});
}

TEST_F(HostProgramTest, ExitsOneNamingTheCauseWhenTheApplicationCannotStart) {
    struct Case {
        const char* name;
        QString library;
        QStringList arguments;
        QString cause;
    };
    // Each row gets one step further than the one before: no file, a file that does not load (the
    // program itself copied as app.so), a library lacking one of its two symbols, and a complete
    // library whose entry returns a failure. The entry's code, 7, appears in the message, while
    // the process itself exits with 1.
    const Case cases[] = {
        {"no library", {}, {}, "the application library is missing: "},
        {"not a library", QStringLiteral(QUORVEL_PROGRAM), {}, "cannot load the application library "},
        {"no entry point",
         QStringLiteral(QUORVEL_PROBE_NO_ENTRY_LIBRARY),
         {},
         "has no entry point quorvel_app_main"},
        {"no release call",
         QStringLiteral(QUORVEL_PROBE_NO_RELEASE_LIBRARY),
         {},
         "has no release call quorvel_app_release"},
        {"entry failing",
         QStringLiteral(QUORVEL_PROBE_LIBRARY),
         {"--probe-fail"},
         "failed to start (code 7)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is also the folder name, so each case has its own installation, under a
        // path with a space in it.
        const QString program = installProgram(c.name, c.library);
        const HostRun result = run(program, c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(c.cause)) << result.err.toStdString();
        // Besides the cause, the message must give the full path of the library that was tried.
        EXPECT_TRUE(result.err.contains(QDir(tempFile(c.name)).filePath("data/app.so")))
            << result.err.toStdString();
        EXPECT_TRUE(lines(result.out, "title: ").isEmpty()) << "no window was shown";
        // The failing entry belongs to the same library that prints a release line in a good run,
        // so its absence here shows that release is not called after a failed start.
        EXPECT_TRUE(lines(result.out, "release: ").isEmpty());
    }
}

TEST_F(HostProgramTest, FindsItsDataFolderBesideItselfWhereverItIsStartedFrom) {
    const QString first = installProgram("first", QStringLiteral(QUORVEL_PROBE_LIBRARY));
    // A data folder in the working directory must not be taken for the program's own.
    ASSERT_TRUE(QDir().mkpath(tempFile("data")));
    // This library has no entry point, so picking it up would end the run with 1 instead of 0.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_PROBE_NO_ENTRY_LIBRARY), tempFile("data/app.so")));
    EXPECT_EQ(run(first).exitCode, 0);

    const QString moved = tempFile("elsewhere/deeper");
    ASSERT_TRUE(QDir().mkpath(moved + "/data"));
    ASSERT_TRUE(QFile::copy(first, moved + "/quorvel"));
    QFile::setPermissions(moved + "/quorvel", QFile::permissions(first));
    ASSERT_TRUE(QFile::copy(tempFile("first/data/app.so"), moved + "/data/app.so"));
    // With the first folder gone, a run that still depended on the old place could not succeed.
    ASSERT_TRUE(QDir(tempFile("first")).removeRecursively());

    const HostRun result = run(moved + "/quorvel");
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(lines(result.out, "title: "), QStringList{"quorvel"});
}

TEST(AppLibrary, ExportsItsEntryPointAndReleaseCallAndRefusesToStartWithoutAView) {
    // The library's start itself is run by the program's own tests (program_start_test.cpp): in-process it
    // would fill this test's folders.
    QLibrary library(QStringLiteral(QUORVEL_APP_LIBRARY));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    // resolve returns an untyped function pointer, so the cast must name the signature the library
    // really exports.
    auto entry = reinterpret_cast<QuorvelAppEntry>(library.resolve(QUORVEL_APP_ENTRY_SYMBOL));
    ASSERT_NE(entry, nullptr);
    // Any code but zero will do, as zero is what a successful start returns.
    EXPECT_NE(entry(nullptr, 0, nullptr), 0);
    EXPECT_NE(library.resolve(QUORVEL_APP_RELEASE_SYMBOL), nullptr);
}

} // namespace
