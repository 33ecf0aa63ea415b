// The built program started as it ships, in a home folder of its own.
#include "core/config/deployment_config.h"
#include "infrastructure/persistence/home_lock.h"
#include "tests/support/temp_dir.h"
#include "ui/l10n/locale.h"
#include "ui/l10n/localization.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using quorvel::test::TempDirTest;

class ProgramStartTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(home()));
    }

    QString home() const { return tempFile("home"); }

    // A copy of the built program with its data folder, without the files named.
    QString installCopy(const QStringList& leftOut) {
        const QString built = QFileInfo(QStringLiteral(QUORVEL_PROGRAM)).absolutePath();
        const QString root = tempFile("program");
        EXPECT_TRUE(QDir().mkpath(root + "/data"));
        EXPECT_TRUE(QFile::copy(built + "/quorvel", root + "/quorvel"));
        QFile::setPermissions(root + "/quorvel", QFile::permissions(built + "/quorvel"));
        for (const QString& name :
             {QStringLiteral("app.so"), QStringLiteral("deployment.json"), QStringLiteral(".env.prod")}) {
            if (!leftOut.contains(name)) {
                EXPECT_TRUE(QFile::copy(built + "/data/" + name, root + "/data/" + name))
                    << name.toStdString();
            }
        }
        return root + "/quorvel";
    }

    // Starts the program offscreen with HOME and the XDG folders inside the test's folder.
    void start(QProcess& process, const QString& program) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home());
        environment.insert("XDG_DATA_HOME", home() + "/.local/share");
        environment.insert("XDG_CONFIG_HOME", home() + "/.config");
        environment.insert("XDG_CACHE_HOME", home() + "/.cache");
        environment.insert("XDG_RUNTIME_DIR", tempFile("runtime"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(tempPath());
        process.start(program);
        ASSERT_TRUE(process.waitForStarted(10'000));
    }

    QString readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The file of that name anywhere under the home folder; empty when none.
    QString findUnderHome(const QString& nameFilter) {
        QDirIterator it(home(), {nameFilter}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    QString todaysLogName() const {
        return "quorvel_logs_" + QDate::currentDate().toString("yyyyMMdd") + ".txt";
    }

    // How many times the day's log holds `text`; none without a log.
    int countInLog(const QString& text) {
        const QString path = findUnderHome(todaysLogName());
        return path.isEmpty() ? 0 : int(readAll(path).count(text));
    }

    // Waits, while `process` runs, until the day's log holds the login screen shown `times` times. On a
    // loaded machine, or under the sanitizers, a start takes a while.
    bool waitForLoginShown(QProcess& process, int times) {
        for (int waited = 0; waited < 60'000 && process.state() == QProcess::Running; waited += 200) {
            if (countInLog("Navigator - show /login") >= times)
                return true;
            process.waitForFinished(200);
        }
        return countInLog("Navigator - show /login") >= times;
    }
};

TEST_F(ProgramStartTest, StartsOnANewComputerWithTheLoginAndKeepsRunning) {
    QProcess process;
    start(process, QStringLiteral(QUORVEL_PROGRAM));
    // The first screen is logged once shown.
    waitForLoginShown(process, 1);
    const QString logName = todaysLogName();
    // It stays up: a few seconds more pass without it ending.
    EXPECT_FALSE(process.waitForFinished(3'000)) << process.readAllStandardError().toStdString();
    process.terminate();
    process.waitForFinished(10'000);

    const QString logPath = findUnderHome(logName);
    ASSERT_FALSE(logPath.isEmpty()) << "no log file " << logName.toStdString();
    EXPECT_EQ(QFileInfo(logPath).absolutePath(), home() + "/Documents/Logs");
    const QString log = readAll(logPath);
    const QString firstLine = log.section('\n', 0, 0);
    EXPECT_TRUE(firstLine.contains("] 💡 [INFO] - Device Info : ")) << firstLine.toStdString();
    EXPECT_TRUE(log.contains("ScanReaderManager - Init Barcode Reader : Not supported platform"));
    EXPECT_TRUE(log.contains("Navigator - show /login")) << log.toStdString();

    // The key-value document lies in the application-support folder named after organisation and application.
    const QString prefs = home() + "/.local/share/com.vantorra/quorvel/quorvel_prefs.json";
    ASSERT_TRUE(QFileInfo::exists(prefs)) << findUnderHome("*.json").toStdString();
    const QString document = readAll(prefs);
    EXPECT_TRUE(document.contains("Quorvel-Android#2.8.1+20801#unknown#unknown#unknown#"))
        << document.toStdString();
    // The default host is the shipped configuration's: the demo build ships the demo server's.
    const QString shipped = QFileInfo(QStringLiteral(QUORVEL_PROGRAM)).absolutePath() + "/data/" +
                            quorvel::DeploymentConfig::kFileName;
    const std::string host =
        quorvel::DeploymentConfig::load(shipped.toStdString()).hostsByDomainId.at("ovr_global_prod");
    EXPECT_TRUE(document.contains("ACCESS_CONTROL_API_HOST\":\"" + QString::fromStdString(host) + "\""))
        << document.toStdString();
}

// Two programs on one home: the second is refused before it writes anything there, the first one goes on;
// once the first is killed, its lock left behind does not stop the next start.
TEST_F(ProgramStartTest, ASecondProgramOnTheHomeIsRefusedAndAKilledOnesLockIsTakenOver) {
    QProcess first;
    start(first, QStringLiteral(QUORVEL_PROGRAM));
    ASSERT_TRUE(waitForLoginShown(first, 1)) << first.readAllStandardError().toStdString();

    // In the languages of this process, which the programs started from it share.
    quorvel::S texts =
        quorvel::AppLocalizationDelegate().load(quorvel::resolveLocale(quorvel::systemPreferredLocales()));
    const QString refusal = "quorvel: " + texts.alreadyRunningMessage();
    QProcess second;
    start(second, QStringLiteral(QUORVEL_PROGRAM));
    QString printed;
    for (int waited = 0; waited < 60'000 && !printed.contains(refusal) && second.state() == QProcess::Running;
         waited += 100) {
        second.waitForReadyRead(100);
        printed += QString::fromLocal8Bit(second.readAllStandardOutput());
    }
    EXPECT_TRUE(printed.contains(refusal)) << printed.toStdString();
    // It waits for its message box to be closed; the agent would close it, the test ends it.
    EXPECT_EQ(second.state(), QProcess::Running);
    second.kill();
    second.waitForFinished(10'000);
    EXPECT_EQ(countInLog("Navigator - show /login"), 1) << "the second program showed no screen";
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    ASSERT_TRUE(first.waitForFinished(10'000));
    const QString lock = home() + "/.local/share/com.vantorra/quorvel/" + quorvel::HomeLock::fileName;
    ASSERT_TRUE(QFileInfo::exists(lock)) << "a killed program leaves its lock behind";

    QProcess third;
    start(third, QStringLiteral(QUORVEL_PROGRAM));
    EXPECT_TRUE(waitForLoginShown(third, 2)) << third.readAllStandardError().toStdString();
    EXPECT_FALSE(QString::fromLocal8Bit(third.readAllStandardOutput()).contains(refusal));
    third.terminate();
    third.waitForFinished(10'000);
}

TEST_F(ProgramStartTest, WithoutItsDeploymentConfigurationItExitsOneNamingIt) {
    QProcess process;
    start(process, installCopy({"deployment.json"}));
    ASSERT_TRUE(process.waitForFinished(30'000)) << "the program kept running";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains("deployment.json")) << errors.toStdString();
}

TEST_F(ProgramStartTest, WithoutItsEnvironmentFileItExitsOneNamingIt) {
    QProcess process;
    start(process, installCopy({".env.prod"}));
    ASSERT_TRUE(process.waitForFinished(30'000)) << "the program kept running";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(".env.prod")) << errors.toStdString();
    // Nothing of the start-up ran: no log, no key-value document.
    EXPECT_TRUE(findUnderHome("quorvel_prefs.json").isEmpty());
}

} // namespace
