/*
 * Sets up a window with a disconnect card over a working set of log-out services, with helpers to
 * drive and inspect it. SetUp fills the process-wide locator before it builds the window, because
 * the menu's card takes its services from there. Each new menu screen makes a new card, which
 * starts its own check for unsent stamps. Virtual time replaces real pauses and time-outs, while
 * waits for uploads and dialogs run the real event loop for up to five seconds. TearDown undoes
 * this in an order that keeps the services until the widgets are gone.
 */
#pragma once

#include "app/menu_services.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/operation_lock.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/config/deployment_config.h"
#include "core/platform/service_locator.h"
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/security/bcrypt_password_hash_verifier.h"
#include "ui/common/dialog_frame_widget.h"
#include "ui/common/ui_pause.h"
#include "ui/shell/menu_disconnect_widget.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include "tests/core/application/service/synchronization_manager_fixture.h"
#include "tests/support/bcrypt_test_hash.h"
#include "tests/support/screen_harness.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

// A window with a navigator whose "/menu" screen holds the disconnect card, over the services a log-out
// uses: the virtual clock, the settings and the key-value user, token, gate and zone in a real document,
// a real stamp database and managers that upload to the fake server through the logged-in client.
class LogoutTest : public SynchronizationManagerTest, public ScreenHarness {
protected:
    static constexpr const char* menuRoute = "/menu";
    static constexpr const char* loginRoute = "/login";
    static constexpr const char* unsentStampsRoute = "/barcode_audit_error_list";
    static constexpr const char* classicPassword = "0412-classic";
    static constexpr const char* advancedPassword = "9731-advanced";

    void SetUp() override {
        useLanguage();

        auto& locator = ServiceLocator::instance();
        // One object serves as both timer source and clock, so advancing it moves the time-outs
        // and the current time together.
        locator.registerSingleton<TimerSource>(time);
        locator.registerSingleton<Clock>(time);
        locator.registerSingleton<SettingsManager>(settings);
        locator.registerSingleton<AccessControlApiClientInterface>(client);
        // The lambda reads managerStamps when a manager is made, not now, so a test can swap the
        // stamps before it shows the menu.
        locator.registerFactory<SynchronizationManager>([this] { return makeManager(managerStamps); });
        locator.registerFactory<UserRepositoryInterface>(
            [this] { return std::make_shared<key_value::UserRepository>(keyValues); }, "keyValue");
        locator.registerFactory<TokenRepositoryInterface>([this] { return tokenRepository(); }, "keyValue");
        locator.registerFactory<GateRepositoryInterface>(
            [this] { return std::make_shared<key_value::GateRepository>(keyValues); }, "keyValue");
        locator.registerFactory<ZoneRepositoryInterface>(
            [this] { return std::make_shared<key_value::ZoneRepository>(keyValues); }, "keyValue");
        // What the password dialog checks against.
        auto config = std::make_shared<DeploymentConfig>();
        config->classicPasswordHash = bcryptTestHash(classicPassword);
        config->advancedPasswordHash = bcryptTestHash(advancedPassword);
        locator.registerSingleton<DeploymentConfig>(config);
        locator.registerSingleton<PasswordHashVerifier>(std::make_shared<BcryptPasswordHashVerifier>());
        locator.registerSingleton<ScanReaderManager>(std::make_shared<ScanReaderManager>());

        // Takes the place of the blocking pause: it returns at once, notes the length and the
        // route shown at that moment, and moves the clock on. A pause of 100 ms adds 100000 to the
        // microsecond clock.
        setPauseWithoutEventsForTesting([this](std::chrono::milliseconds pause) {
            pauses.push_back(pause);
            routesDuringPauses.push_back(navigator->currentRouteName());
            time->setNow(time->nowMicros() + std::chrono::microseconds(pause).count());
        });

        buildWindow({{menuRoute, [](const QVariantMap&) { return menuScreen(); }},
                     {loginRoute, [](const QVariantMap&) { return routeLabel(loginRoute); }},
                     {unsentStampsRoute, [](const QVariantMap&) { return routeLabel(unsentStampsRoute); }}},
                    menuRoute);
        window->resize(420, 760);
        window->show();
    }

    void TearDown() override {
        // The window goes first, so its widgets die while their services are still registered. The
        // deferred deletes are then sent by hand, so that they too happen before the locator is
        // emptied.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // No test leaves the process-wide upload lock behind.
        EXPECT_TRUE(waitForUploadsToEnd());
        // The hook holds a pointer to this fixture, as do the factories in the locator, so both
        // are dropped before the fixture is gone.
        setPauseWithoutEventsForTesting({});
        ServiceLocator::instance().reset();
        endLanguage();
    }

    std::shared_ptr<key_value::TokenRepository> tokenRepository() {
        // Each call makes a new repository over the same document and key file, so a token written
        // through one can be read through another.
        return std::make_shared<key_value::TokenRepository>(
            keyValues, "current_token", TokenProtection(QDir(folder.path()).filePath("token.key")));
    }

    // What an agent who chose a zone and a gate leaves in the store.
    void storeLoggedInAgent(bool withGate = true) {
        run(key_value::UserRepository(keyValues).insert(User::fromJson(
            Json{{"@id", "/api/users/7"}, {"email", "agent@venue.test"}, {"roles", {"ROLE_SCAN_BASIC"}}})));
        run(tokenRepository()->insert(Token{"access-1", "refresh-1"}));
        if (withGate) {
            run(key_value::GateRepository(keyValues).insert(
                Gate::fromJson(Json{{"@id", "/api/gates/2"}, {"name", "North"}})));
        }
        // The zone goes in with or without a gate, and it outlives a log-out, unlike the user,
        // token and gate.
        run(key_value::ZoneRepository(keyValues).insert(
            Zone::fromJson(Json{{"@id", "/api/zones/1"}, {"name", "Hall A"}})));
        settings->setIsTutorialAlreadySeen(true);
        settings->setLastConnectedAccount(R"({"host":"venue.test","id":"/api/users/7","username":"jdoe"})");
        settings->setAutomaticStamp(false);
    }

    // Shows the menu screen, whose card starts its check, and waits for that check to end.
    MenuDisconnectWidget* showMenu() {
        // Replaces the screen even when the menu is already shown, so the check runs again against
        // the present stamps.
        navigator->replaceWith(menuRoute);
        EXPECT_TRUE(waitForUploadsToEnd());
        return card();
    }
    MenuDisconnectWidget* card() const {
        return navigator->currentScreen() ? navigator->currentScreen()->findChild<MenuDisconnectWidget*>()
                                          : nullptr;
    }
    // Needs the menu screen to be current, because card() gives null on the other routes.
    QLabel* cardLabel() const { return card()->findChild<QLabel*>(QStringLiteral("disconnectLabel")); }

    // The lock belongs to the process, so this also waits for an upload whose screen is gone. It
    // returns true at once when none is running.
    static bool waitForUploadsToEnd() {
        return QTest::qWaitFor([] { return !UploadLock::processWide().isActive(); }, 5000);
    }

    // The dialog over the screen once one opens, else null.
    DialogFrameWidget* waitForDialog() {
        (void)QTest::qWaitFor([this] { return navigator->topDialog() != nullptr; }, 5000);
        return qobject_cast<DialogFrameWidget*>(navigator->topDialog());
    }
    static QString textOf(const QWidget* dialog) {
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("logoutDialogText"));
        return label ? label->text() : QStringLiteral("(no text)");
    }
    static QStringList buttonsOf(const QWidget* dialog) {
        QStringList labels;
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            // For example "mainActionButton:Confirm", in the order findChildren returns them,
            // which a test compares as it stands.
            labels << button->objectName() + ":" + button->text();
        }
        return labels;
    }
    // Presses the button of that objectName (mainActionButton, secondaryActionButton) in the dialog.
    static void press(QWidget* dialog, const char* button) {
        auto* found = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    bool stored(const std::string& key) const { return keyValues->value(key).has_value(); }

    // Declared before the settings, which are built from it: members are initialised in the order
    // they are declared.
    std::shared_ptr<KeyValueStorage> storage = std::make_shared<KeyValueStorage>(keyValues);
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(storage);
    // The local stamps the managers built from now on upload.
    std::shared_ptr<BarcodeAuditRepositoryInterface> managerStamps = localStamps;
    std::vector<std::chrono::milliseconds> pauses;
    QStringList routesDuringPauses;

private:
    static QWidget* routeLabel(const char* route) {
        auto* label = new QLabel(QString::fromLatin1(route));
        label->setObjectName(QString::fromLatin1(route));
        return label;
    }
    static QWidget* menuScreen() {
        auto* screen = new QWidget;
        screen->setObjectName(QStringLiteral("menuScreen"));
        auto* layout = new QVBoxLayout(screen);
        // logoutServices() is called for each screen, so a card made later can get other services
        // than the one before it.
        layout->addWidget(new MenuDisconnectWidget(logoutServices(), screen));
        layout->addStretch(1);
        return screen;
    }
};

} // namespace quorvel::test
