/*
 * Tests the start of the application: how the environment file is parsed, what stops the start,
 * and what the crash-reporting setup logs. The fixture points the application's folders into a
 * temporary one and hands startApplication() registrations that only set a flag. Most start tests
 * then compare the returned value, that flag and the recorded failure texts.
 */
#include "app/app_start.h"

#include "core/platform/log.h"
#include "core/platform/service_locator.h"
#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/home_lock.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/temp_dir.h"
#include "ui/common/app_version_widget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <string>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

class AppStartTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
        // The log printer the start installs writes its files here, never in the user's folders.
        AppFolders::setDocuments(tempFile("documents"));
        AppFolders::setAppSupport(tempFile("support"));
    }
    // The logger, the folders and the locator are process-wide: what a start leaves in them would
    // reach the next test.
    void TearDown() override {
        Logger::instance().clearPrinters();
        AppFolders::setDocuments({});
        AppFolders::setAppSupport({});
        ServiceLocator::instance().reset();
    }

    // A failed ASSERT leaves this helper only; the calling test goes on with the failure recorded.
    void writeEnvironment(const QByteArray& content) {
        QFile file(tempFile(".env.prod"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QStringList failures;
    std::function<void(const QString&)> recordFailure = [this](const QString& reason) { failures << reason; };

    // Starts with registrations that only note that they ran.
    bool startNotingRegistrations(QWidget& view, bool& configured) {
        // The registrations finish without suspending, so the reference to the flag is not needed
        // across a wait.
        return startApplication(
            &view, tempPath(),
            [&configured]() -> QCoro::Task<> {
                configured = true;
                co_return;
            },
            recordFailure);
    }
};

TEST_F(AppStartTest, TheEnvironmentFileIsReadAsKeyValueLines) {
    const EnvironmentFile file = EnvironmentFile::parse(
        "# comment\nSENTRY_DSN=https://key@collector.invalid/4\r\nOTHER = a=b\n\nBROKEN\n");
    EXPECT_EQ(file.value("SENTRY_DSN"), "https://key@collector.invalid/4");
    // The line is split at its first equals sign and the spaces around that sign are dropped, so
    // the value keeps its own "=".
    EXPECT_EQ(file.value("OTHER"), "a=b");
    EXPECT_EQ(file.value("BROKEN"), std::nullopt);
    // A key with nothing after the sign is present with an empty value, unlike BROKEN, which has
    // no sign and gives no value.
    EXPECT_EQ(EnvironmentFile::parse("SENTRY_DSN=").value("SENTRY_DSN"), "");
}

TEST_F(AppStartTest, AMissingOrEmptyEnvironmentFileStopsTheStartBeforeAnyScreen) {
    // Three cases: no file, a file of zero bytes and one with blanks only.
    for (const char* content : {static_cast<const char*>(nullptr), "", " \n"}) {
        failures.clear();
        // The rounds share one folder: without the removal the case of the missing file would
        // depend on its place in the list.
        QFile::remove(tempFile(".env.prod"));
        if (content)
            writeEnvironment(content);
        bool configured = false;
        QWidget view;
        const bool started = startNotingRegistrations(view, configured);
        EXPECT_FALSE(started);
        EXPECT_FALSE(configured);
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].contains(".env.prod")) << failures[0].toStdString();
        EXPECT_TRUE(view.children().isEmpty());
    }
}

TEST_F(AppStartTest, ARegistrationFailureIsReportedOnceWhetherAtOnceOrLater) {
    writeEnvironment("SENTRY_DSN=\n");
    QWidget view;
    // This lambda has no co_await or co_return, so it is a plain function: the exception leaves
    // the call itself, before there is a task to hold it.
    const bool atOnce = startApplication(
        &view, tempPath(),
        []() -> QCoro::Task<> { throw std::runtime_error("deployment.json is malformed"); }, recordFailure);
    EXPECT_FALSE(atOnce);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], "deployment.json is malformed");
    EXPECT_EQ(appVersionText(), "v 2.8.1");

    failures.clear();
    const bool later = startApplication(
        &view, tempPath(),
        []() -> QCoro::Task<> {
            // The wait suspends the coroutine, so startApplication() returns first; the exception
            // comes when the event loop has run the timer.
            QTimer timer;
            timer.start(1);
            co_await timer;
            throw std::runtime_error("the key-value store is beyond repair");
        },
        recordFailure);
    // True means here that the start is under way, not that it succeeded: the failure arrives
    // through the callback.
    EXPECT_TRUE(later);
    EXPECT_TRUE(failures.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 5'000));
    EXPECT_EQ(failures, QStringList{"the key-value store is beyond repair"});
    EXPECT_EQ(view.findChild<QWidget*>("myApp"), nullptr);
}

// A program already runs on this home: the second start tells the agent so, on standard output and in a
// message box, and stops before it reads or writes anything of the home (no log file, the document as it
// was).
TEST_F(AppStartTest, AStartOnAHomeWhereAProgramRunsIsToldAndTouchesNothingOfIt) {
    writeEnvironment("SENTRY_DSN=\n");
    // The test holds the lock itself until its end, in the place of the other program.
    HomeLock running(AppFolders::appSupport());
    ASSERT_EQ(running.take(), HomeLock::Outcome::taken);
    const QByteArray document = R"({"quorvel.current_user": "agent"})";
    {
        QFile file(AppFolders::appSupport() + "/quorvel_prefs.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document);
    }

    // The box waits for an answer: it is closed once it shows, its texts noted.
    QStringList shown;
    // The start blocks in the box's own event loop, so the answer must come from a timer set going
    // beforehand.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // An accepted box is hidden, so a later tick does not note it twice.
            if (box && box->isVisible()) {
                shown << box->windowTitle() + " | " + box->text();
                box->accept();
            }
        }
    });
    answer.start(5);
    bool configured = false;
    QWidget view;
    testing::internal::CaptureStdout();
    const bool started = startNotingRegistrations(view, configured);
    const std::string printed = testing::internal::GetCapturedStdout();
    answer.stop();

    const QString message = "Quorvel is already open for this user account. Use the window that is open, or "
                            "close it before starting Quorvel again.";
    EXPECT_FALSE(started);
    EXPECT_FALSE(configured);
    EXPECT_EQ(shown, QStringList{"Already open | " + message});
    EXPECT_EQ(printed, "quorvel: " + message.toStdString() + "\n");
    ASSERT_EQ(failures.size(), 1);
    // The reported reason names the lock file, which the message to the agent leaves out.
    EXPECT_TRUE(failures[0].contains(HomeLock::fileName)) << failures[0].toStdString();
    EXPECT_TRUE(view.children().isEmpty());
    // Lines logged so far would reach their file on the event loop.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(AppFolders::documents())) << "no log file is written";
    QFile file(AppFolders::appSupport() + "/quorvel_prefs.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), document);
}

TEST_F(AppStartTest, ACollectorNamedInTheEnvironmentIsLoggedAsNotStarted) {
    CapturedLog log(LogLevel::error);
    const PackageInfo package{"2.8.1", "20801"};
    // An empty value and a missing key both mean that no collector is named: neither logs an
    // error.
    QCoro::waitFor(initSentry(EnvironmentFile::parse("SENTRY_DSN=\n"), package));
    QCoro::waitFor(initSentry(EnvironmentFile::parse("OTHER=1\n"), package));
    EXPECT_TRUE(log.records().empty());

    QCoro::waitFor(
        initSentry(EnvironmentFile::parse("SENTRY_DSN=https://secret@collector.invalid/4\n"), package));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].message, "Sentry initialization failed");
    // The release is built as name@version+build from the package's two texts.
    EXPECT_NE(log.records()[0].error.find("ac-quorvel-app@2.8.1+20801"), std::string::npos);
    EXPECT_EQ(log.records()[0].error.find("secret"), std::string::npos) << "the collector address stays out";
}

TEST_F(AppStartTest, TheDistributionReplacesEveryOtherCharacterOfTheSystemVersion) {
    // The blank and the bracket become "__", the blank and the quote "__", and the quote, the
    // bracket and the underscore already there "___"; letters, digits, dots and hyphens stay.
    const auto options =
        crashReportOptions("dsn", {"2.8.1", "20801"}, "windows", "10.0 (Build \"19045\")_x.y-z");
    EXPECT_EQ(options.distribution, "windows-10.0__Build__19045___x.y-z");
    EXPECT_EQ(options.release, "ac-quorvel-app@2.8.1+20801");
    EXPECT_EQ(options.environment, "production");
}

} // namespace
} // namespace quorvel::test
