#pragma once

#include "app/routes.h"
#include "core/application/persistence/backup_trigger_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/operation_lock.h"
#include "core/config/deployment_config.h"
#include "core/domain/repository/repository_interfaces.h"
#include "tests/app/injection_fixture.h"
#include "tests/support/background_work.h"
#include "tests/support/bcrypt_test_hash.h"
#include "tests/support/screen_harness.h"
#include "tests/ui/shell/shell_harness.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/ui_pause.h"
#include "ui/shell/menu_disconnect_widget.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/menu_gate_widget.h"
#include "ui/shell/menu_navigation_widget.h"
#include "ui/shell/menu_screen.h"
#include "ui/shell/menu_widget.h"
#include "ui/shell/menu_zone_widget.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::test {

// Counts the backups the screens ask for.
class CountingBackupTrigger final : public BackupTriggerInterface {
public:
    void triggerBackup() override { ++count; }
    int count = 0;
};

// A local database whose gates cannot be counted.
class UncountableGates final : public GateRepositoryInterface {
public:
    QCoro::Task<std::int64_t> totalItems(std::optional<Json>) override {
        throw std::runtime_error("database is locked");
    }
};

// The menu in a window whose navigator holds the program's routes, over the start-up's own services on
// temporary folders and virtual time; backups are counted, and the password dialogs check test hashes.
class MenuTest : public InjectionTest, public ScreenHarness {
protected:
    static constexpr const char* classicPassword = "0412-classic";
    static constexpr const char* advancedPassword = "9731-advanced";

    void SetUp() override {
        InjectionTest::SetUp();
        useLanguage();
        configure();
        auto& locator = ServiceLocator::instance();
        auto config = std::make_shared<DeploymentConfig>(*locator.get<DeploymentConfig>());
        config->classicPasswordHash = bcryptTestHash(classicPassword);
        config->advancedPasswordHash = bcryptTestHash(advancedPassword);
        locator.registerSingleton<DeploymentConfig>(config);
        locator.registerSingleton<BackupTriggerInterface>(backups);
        // The bars' health checks ask a server that answers at once, never the shipped host.
        locator.registerSingleton<NetworkConnectionManager>(
            std::make_shared<NetworkConnectionManager>(health, time));
        settings = locator.get<SettingsManager>();
        setPauseWithoutEventsForTesting(
            [this](std::chrono::milliseconds pause) { time->advance(std::chrono::milliseconds(pause)); });

        buildMenuWindow();
    }

    // The window over the program's routes.
    void buildMenuWindow() {
        buildWindow(Routes::getRoutes(), QString::fromLatin1(Routes::fallbackRoute),
                    QStringLiteral("menuTestWindow"));
    }

    void TearDown() override {
        closeWindow();
        test::waitForBackgroundWork(5000);
        EXPECT_TRUE(QTest::qWaitFor([] { return !UploadLock::processWide().isActive(); }, 5000));
        setPauseWithoutEventsForTesting({});
        endLanguage();
        InjectionTest::TearDown();
    }

    // A user with these roles (none: no role list at all).
    void storeUser(std::optional<std::vector<std::string>> roles = std::vector<std::string>{"ROLE_SCAN"}) {
        Json record{{"login", "agent@venue.test"}, {"id", "/api/users/7"}};
        if (roles)
            record["roles"] = *roles;
        runTask(service<UserRepositoryInterface>("keyValue")->insert(User::fromJson(record)));
    }
    void storeZone() {
        runTask(service<ZoneRepositoryInterface>("keyValue")
                    ->insert(Zone::fromJson(Json{{"@id", "/api/zones/1"}, {"name", "Hall A"}})));
    }
    void storeGate() {
        runTask(service<GateRepositoryInterface>("keyValue")
                    ->insert(Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "North"}})));
    }
    void addLocalGates(int count) {
        std::vector<Gate> gates;
        for (int i = 1; i <= count; ++i) {
            gates.push_back(Gate::fromJson(
                Json{{"@id", "/api/gates/" + std::to_string(i)}, {"name", "Gate " + std::to_string(i)}}));
        }
        runTask(service<GateRepositoryInterface>("database")->insertOrUpdateAll(gates));
    }
    // A device whose tickets are downloaded and whose agent has left the first connection behind.
    void makeReady() {
        storeUser();
        storeZone();
        settings->setIsTicketsDownloaded(true);
        settings->setIsUserNewConnection(false);
    }

    // Shows "/menu" alone in a window of `size` and waits until it has read what it reads after its first
    // frame and its cards have reported.
    MenuWidget* openMenu(QSize size = mobile) {
        showRoute(QStringLiteral("/menu"), size);
        EXPECT_TRUE(QTest::qWaitFor([this] { return menu() && menu()->isOpened(); }, 5000));
        settle();
        return menu();
    }

    MenuWidget* menu() const {
        auto* screen = qobject_cast<MenuScreen*>(navigator->currentScreen());
        return screen ? screen->menu() : nullptr;
    }
    template <class T> T* find(const QString& name = {}) const { return findOnScreen<T>(name); }

    // The entries of the current tab in their order: the route of each setup entry, "logout" for the log-out
    // card, "zone", "gate" and "events" for the cards.
    QStringList entries() const {
        QStringList names;
        auto* list = find<QWidget>(QStringLiteral("menuEntries"));
        if (!list)
            return names;
        for (int i = 0; i < list->layout()->count(); ++i) {
            QWidget* entry = list->layout()->itemAt(i)->widget();
            if (!entry || entry->isHidden())
                continue;
            if (auto* navigation = qobject_cast<MenuNavigationWidget*>(entry))
                names << navigation->route() + (navigation->needsPassword() ? "*" : "");
            else if (qobject_cast<MenuDisconnectWidget*>(entry))
                names << "logout";
            else if (qobject_cast<MenuZoneWidget*>(entry))
                names << "zone";
            else if (qobject_cast<MenuGateWidget*>(entry))
                names << "gate";
            else if (qobject_cast<MenuEventsWidget*>(entry))
                names << "events";
            else
                names << entry->objectName();
        }
        return names;
    }
    // The tab buttons in their order, the current one marked with "*".
    QStringList tabs() const {
        QStringList names;
        auto* row = find<QWidget>(QStringLiteral("menuTabRow"));
        if (!row)
            return names;
        for (int i = 0; i < row->layout()->count(); ++i) {
            if (auto* button = qobject_cast<QPushButton*>(row->layout()->itemAt(i)->widget()))
                names << button->objectName() + (button->property("current").toBool() ? "*" : "");
        }
        return names;
    }
    void pressTab(const char* name) {
        auto* button = find<QPushButton>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    void tapEntry(const QString& route) {
        auto* entry = find<MenuNavigationWidget>(QStringLiteral("menuEntry") + route);
        ASSERT_NE(entry, nullptr) << route.toStdString();
        QTest::mouseClick(entry, Qt::LeftButton);
        settle();
    }
    CheckPasswordDialogWidget* passwordDialog() const {
        return qobject_cast<CheckPasswordDialogWidget*>(navigator->topDialog());
    }
    // Types into the open password dialog and confirms; waits until the check has ended.
    void answerPassword(const std::string& text) {
        CheckPasswordDialogWidget* dialog = passwordDialog();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("passwordField"), QString::fromStdString(text));
        QTest::mouseClick(dialog->findChild<QPushButton*>("mainActionButton"), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return navigator->openDialogCount() == 0; }, 5000));
        settle();
    }
    QString route() const { return navigator->currentRouteName(); }

    std::shared_ptr<SwitchableApiClient> health = std::make_shared<SwitchableApiClient>();
    std::shared_ptr<CountingBackupTrigger> backups = std::make_shared<CountingBackupTrigger>();
    std::shared_ptr<SettingsManager> settings;
};

} // namespace quorvel::test
