/*
 * Runs configureDependencies() for a test on temporary folders and virtual time. SetUp() empties
 * the process-wide locator and makes the folders; options() gives the usual inputs, which a test
 * may change before it passes them to configure(). The test then reads what was registered through
 * service(), and TearDown() clears the shared state again.
 */
#pragma once

#include "app/injection.h"
#include "core/platform/service_locator.h"
#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/prefs_restore_pending.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_time.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace quorvel::test {

// The platform's answer, at once.
inline QCoro::Task<Json> promptDeviceInfo() {
    co_return Json{{"computerName", "GATE-PC-3"}};
}

// A type or name that is not registered throws ServiceNotFoundError rather than giving null.
template <class T> std::shared_ptr<T> service(const std::string& name = {}) {
    return ServiceLocator::instance().get<T>(name);
}

// The whole start-up fill of the locator on temporary folders, the shipped deployment configuration and
// virtual time.
class InjectionTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ServiceLocator::instance().reset();
        prefsRestorePending = false;
        ASSERT_TRUE(QDir().mkpath(supportFolder()));
        ASSERT_TRUE(QDir().mkpath(documentsFolder()));
    }

    void TearDown() override {
        ServiceLocator::instance().reset();
        AppFolders::setAppSupport({});
        AppFolders::setDocuments({});
        prefsRestorePending = false;
    }

    QString supportFolder() const { return tempFile("support"); }
    QString documentsFolder() const { return tempFile("documents"); }
    QString documentPath() const { return supportFolder() + "/quorvel_prefs.json"; }

    // Call it before configure() when the start has to find this content, such as a stored
    // setting.
    void writeDocument(const QByteArray& content) {
        QFile file(documentPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    DependencyOptions options() const {
        DependencyOptions given;
        given.appSupportFolder = supportFolder();
        given.documentsFolder = documentsFolder();
        given.deploymentConfigPath = QUORVEL_SOURCE_DIR "/config/deployment.default.json";
        // One object is both timer source and clock, so moving the time in a test concerns both.
        given.timers = time;
        given.clock = time;
        given.deviceInfoSource = &promptDeviceInfo;
        return given;
    }

    void configure() { configure(options()); }
    // Takes its own copy, so a test can change its options and start again with them.
    void configure(DependencyOptions given) { runTask(configureDependencies(std::move(given))); }
    // The start-up fill with the fake server as the shipped host, its certificate trusted.
    template <class Server> void configureFor(const Server& server) {
        DependencyOptions given = options();
        given.defaultHost = server.host();
        given.extraTrustedRoots = Server::caCertificate();
        configure(given);
    }

    // The text of the error the call raises, or "no error".
    template <class F> static std::string errorText(F&& call) {
        // Catches std::exception and what derives from it; another thrown type goes through to the
        // test.
        try {
            call();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }

    // A new fixture object is built for each test, so the time starts afresh.
    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
};

} // namespace quorvel::test
