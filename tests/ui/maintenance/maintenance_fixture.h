#pragma once

#include "app/routes.h"
#include "core/application/persistence/log_storage_manager_interface.h"
#include "core/application/service/operation_lock.h"
#include "core/config/deployment_config.h"
#include "infrastructure/persistence/files/in_memory_log_storage.h"
#include "infrastructure/persistence/files/log_storage.h"
#include "tests/app/injection_fixture.h"
#include "tests/support/bcrypt_test_hash.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/ui/shell/shell_harness.h"
#include "ui/common/snack_bar.h"
#include "ui/common/ui_pause.h"
#include "ui/config/settings_manager.h"
#include "ui/l10n/localization.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QThreadPool>

#include <memory>
#include <string>

namespace quorvel::test {

// The maintenance pages in a window whose navigator holds the program's routes, over the start-up's own
// services on temporary folders and virtual time, a server client that speaks to the fake server, a log
// buffer of its own with its Logs folder in the temporary documents folder, and test lock hashes.
class MaintenanceTest : public InjectionTest {
protected:
    static constexpr QSize mobile{1000, 700};
    static constexpr QSize tablet{1280, 720};
    static constexpr QSize desktop{1920, 1080};
    static constexpr const char* advancedPassword = "9731-advanced";

    void SetUp() override {
        InjectionTest::SetUp();
        messages::resetForTesting();
        _scope = std::make_unique<LocalizationScope>(
            qApp, [] { return QList<Locale>{Locale::fromLanguageTag(QStringLiteral("en"))}; });
        DependencyOptions given = options();
        given.extraTrustedRoots = FakeAccessControlServer::caCertificate();
        configure(given);
        auto& locator = ServiceLocator::instance();
        auto config = std::make_shared<DeploymentConfig>(*locator.get<DeploymentConfig>());
        config->advancedPasswordHash = bcryptTestHash(advancedPassword);
        locator.registerSingleton<DeploymentConfig>(config);
        // The bars' health checks ask a server that answers at once.
        locator.registerSingleton<NetworkConnectionManager>(
            std::make_shared<NetworkConnectionManager>(health, time));
        settings = locator.get<SettingsManager>();
        settings->setAccessControlApiHost(server.host());
        logs = std::make_unique<InMemoryLogStorage>(
            *time, [folder = documentsFolder()] { return folder; }, [] { return std::int64_t(30); });
        locator.registerFactory<LogStorageManagerInterface>(
            [this] { return std::make_shared<LogStorageManager>(*logs); });
        setPauseWithoutEventsForTesting(
            [this](std::chrono::milliseconds pause) { time->advance(std::chrono::milliseconds(pause)); });

        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("maintenanceTestWindow"));
        navigator = new Navigator(window.get());
        navigator->setRoutes(Routes::getRoutes(), QString::fromLatin1(Routes::fallbackRoute));
    }

    void TearDown() override {
        navigator->closeAllDialogs();
        window.reset();
        settle();
        QThreadPool::globalInstance()->waitForDone(5000);
        EXPECT_TRUE(QTest::qWaitFor([] { return !UploadLock::processWide().isActive(); }, 5000));
        setPauseWithoutEventsForTesting({});
        _scope.reset();
        messages::resetForTesting();
        InjectionTest::TearDown();
    }

    static void settle() {
        for (int round = 0; round < 8; ++round) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static bool waitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

    // Shows a screen under `route` alone in a window of `size`.
    void show(QWidget* screen, const QString& route, QSize size = tablet) {
        window->resize(size);
        window->show();
        navigator->resetTo(screen, route);
        settle();
    }
    // Shows `route` alone, as built by the program's route table.
    void open(const QString& route, QSize size = tablet) { show(navigator->buildScreen(route), route, size); }

    template <class T> T* find(const QString& name = {}) const {
        return navigator->currentScreen() ? navigator->currentScreen()->findChild<T*>(name) : nullptr;
    }
    SnackBar* snackBar() const { return window->findChild<SnackBar*>(); }
    static QString clipboard() { return QApplication::clipboard()->text(); }

    // Saves every shown screen to <QUORVEL_SCREENSHOTS>/<name>.png when that variable names a folder.
    void screenshot(const QString& name) const {
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    FakeAccessControlServer server;
    std::shared_ptr<SwitchableApiClient> health = std::make_shared<SwitchableApiClient>();
    std::shared_ptr<SettingsManager> settings;
    std::unique_ptr<InMemoryLogStorage> logs;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;

private:
    std::unique_ptr<LocalizationScope> _scope;
};

} // namespace quorvel::test
