// The main window in this process, on the stand-in application library.
#include "host/engine_project.h"
#include "host/host_window.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The probe library is loaded into this same process, so its release count travels through a
// property of the shared application object and needs no symbol lookup from the test.
class HostWindowTest : public ::testing::Test {
protected:
    // The probe adds one to whatever count it finds, so a count left by an earlier test would
    // otherwise carry into this one.
    void SetUp() override { qApp->setProperty("probeReleases", 0); }

    static EngineProject probeProject(std::string entryPoint = {}) {
        EngineProject project;
        project.assetFolder = QFileInfo(QStringLiteral(QUORVEL_PROBE_LIBRARY)).absolutePath();
        project.appLibrary = QStringLiteral(QUORVEL_PROBE_LIBRARY);
        project.entryPoint = std::move(entryPoint);
        // The probe reads its mode from the first argument; without this one it would report and
        // close the window by itself while the test is still looking at it.
        project.entryArguments = {"--probe-stay"};
        return project;
    }

    static int releases() { return qApp->property("probeReleases").toInt(); }
};

TEST_F(HostWindowTest, TheViewFillsTheClientAreaAsTheWindowIsResized) {
    HostWindow window(probeProject());
    ASSERT_TRUE(window.create(QStringLiteral("quorvel"), {10, 10}, {1280, 720}))
        << window.failure().toStdString();
    EXPECT_EQ(window.windowTitle(), "quorvel");
    EXPECT_TRUE(window.isVisible());
    // The size asked for is the outer one, frame included, hence frameGeometry() and not
    // geometry().
    EXPECT_EQ(window.frameGeometry(), QRect(10, 10, 1280, 720));
    ASSERT_NE(window.view(), nullptr);
    EXPECT_EQ(window.view()->geometry(), window.rect());
    // The application's own control keeps the focus it took at start.
    EXPECT_EQ(window.focusWidget(), window.view()->findChild<QLineEdit*>(QStringLiteral("probeField")));

    window.resize(900, 500);
    // The view may follow only once the resize has been handled, so this polls the event loop
    // instead of comparing at once.
    QTRY_COMPARE(window.view()->geometry(), window.rect());
    EXPECT_EQ(window.view()->size(), QSize(900, 500));
}

TEST_F(HostWindowTest, ClosingReleasesTheApplicationOnceAndDeletesItsView) {
    auto window = std::make_unique<HostWindow>(probeProject());
    ASSERT_TRUE(window->create(QStringLiteral("quorvel"), {10, 10}, {1280, 720}));
    // A QPointer turns null when its widget is deleted, which tells a deleted view from one the
    // window merely no longer returns.
    QPointer<QWidget> view = window->view();
    EXPECT_EQ(releases(), 0);

    EXPECT_TRUE(window->close());
    EXPECT_EQ(releases(), 1);
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(window->view(), nullptr);

    // Neither a second close nor the destructor may release again: the count stays at 1 through
    // both.
    window->close();
    window.reset();
    EXPECT_EQ(releases(), 1);
}

TEST_F(HostWindowTest, AWindowDestroyedWithoutClosingStillReleases) {
    // The application may end the loop itself; the window then goes without a close.
    {
        HostWindow window(probeProject());
        ASSERT_TRUE(window.create(QStringLiteral("quorvel"), {10, 10}, {1280, 720}));
    }
    EXPECT_EQ(releases(), 1);
}

TEST_F(HostWindowTest, ANamedEntryPointIsTheOneCalled) {
    HostWindow named(probeProject("quorvel_app_main"));
    EXPECT_TRUE(named.create(QStringLiteral("quorvel"), {10, 10}, {1280, 720}))
        << named.failure().toStdString();

    // The probe exports no function of this name, so create() must fail with the name in its
    // message and leave no window shown.
    HostWindow missing(probeProject("quorvel_other_main"));
    EXPECT_FALSE(missing.create(QStringLiteral("quorvel"), {10, 10}, {1280, 720}));
    EXPECT_TRUE(missing.failure().contains("has no entry point quorvel_other_main"))
        << missing.failure().toStdString();
    EXPECT_FALSE(missing.isVisible());
    EXPECT_EQ(missing.view(), nullptr);
}

TEST(EngineProject, TheDataFolderIsTakenFromTheProgramsFolderNeverTheWorkingDirectory) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The lambda bounds the life of `elsewhere`: the project is built while it exists, and the
    // expectations run after it is gone.
    const EngineProject project = [] {
        const test::WorkingDirectory elsewhere(QDir::tempPath());
        return EngineProject::forDataFolder(QStringLiteral("data"), {"a", "b c"});
    }();

    EXPECT_EQ(project.assetFolder, programFolder + "/data");
    EXPECT_EQ(project.appLibrary, programFolder + "/data/app.so");
    EXPECT_TRUE(project.entryPoint.empty());
    EXPECT_EQ(project.entryArguments, (std::vector<std::string>{"a", "b c"}));
    // An absolute data folder is kept as given, without the program's folder in front.
    EXPECT_EQ(EngineProject::forDataFolder(QStringLiteral("/opt/quorvel/data"), {}).appLibrary,
              "/opt/quorvel/data/app.so");
}

} // namespace
} // namespace quorvel
