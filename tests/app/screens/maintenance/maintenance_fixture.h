#pragma once

#include "app/routes.h"
#include "core/application/persistence/log_storage_manager_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/operation_lock.h"
#include "core/config/deployment_config.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/persistence/files/in_memory_log_storage.h"
#include "infrastructure/persistence/files/log_storage.h"
#include "tests/support/bcrypt_test_hash.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/app/screens/shell/menu_fixture.h"
#include "ui/common/snack_bar.h"
#include "ui/common/ui_pause.h"
#include "ui/l10n/localization.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QThreadPool>

#include <memory>
#include <string>

namespace quorvel::test {

// The maintenance pages in the menu's window, over the start-up's own services on temporary folders and
// virtual time (see MenuTest), with a server client that trusts the fake server and speaks to it, and a log
// buffer of its own whose Logs folder lies in the temporary documents folder.
class MaintenanceTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        service<AccessControlApiClient>()->addTrustedRootCertificates(
            FakeAccessControlServer::caCertificate());
        settings->setAccessControlApiHost(server.host());
        logs = std::make_unique<InMemoryLogStorage>(
            *time, [folder = documentsFolder()] { return folder; }, [] { return std::int64_t(30); });
        ServiceLocator::instance().registerFactory<LogStorageManagerInterface>(
            [this] { return std::make_shared<LogStorageManager>(*logs); });
        window->setObjectName(QStringLiteral("maintenanceTestWindow"));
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
    void open(const QString& route, QSize size = tablet) { showRoute(route, size); }

    SnackBar* snackBar() const { return window->findChild<SnackBar*>(); }
    static QString clipboard() { return QApplication::clipboard()->text(); }

    FakeAccessControlServer server;
    std::unique_ptr<InMemoryLogStorage> logs;
};

} // namespace quorvel::test
