/*
 * Runs the login screen against a fake HTTPS server, with the program's real routes and services
 * around it. `SetUp` starts the server, configures the services with its host and certificate, and
 * then replaces single entries in the locator before it builds the window. A test calls
 * `openLogin`, types into the form, and calls `waitForConnectionEnd` before it reads a dialog or
 * the stored user, token and device. `TearDown` takes things apart so that the window goes before
 * the server.
 */
#pragma once

#include "app/routes.h"
#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/config/deployment_config.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"
#include "tests/app/injection_fixture.h"
#include "tests/support/bcrypt_test_hash.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/ui/shell/shell_harness.h"
#include "ui/common/ui_pause.h"
#include "ui/config/settings_manager.h"
#include "ui/l10n/localization.h"
#include "ui/setup/login_connect_area.h"
#include "ui/setup/login_screen.h"
#include "ui/setup/login_widget.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <memory>
#include <string>

namespace quorvel::test {

// The login screen in a window whose navigator holds the program's routes, over the start-up's own
// services on temporary folders and virtual time, talking HTTPS to the fake server.
class LoginTest : public InjectionTest {
public:
    static constexpr QSize mobile{1000, 700};
    static constexpr QSize tablet{1280, 720};
    static constexpr QSize desktop{1920, 1080};
    static constexpr const char* agentEmail = "agent@venue.test";
    // Spaces at both ends: the password is sent exactly as typed.
    static constexpr const char* agentPassword = " s3cret pass ";
    static constexpr const char* secretCode = "4711";

    static Json agentUser(Json roles = Json::array({"ROLE_SCAN_BASIC"}), bool withActive = true) {
        Json user{{"@id", "/api/users/7"}, {"email", agentEmail}, {"username", "jdoe"}, {"roles", roles}};
        // Without the flag the key is left out altogether, which is a different answer from
        // `active` being false.
        if (withActive)
            user["active"] = true;
        return user;
    }

protected:
    void SetUp() override {
        InjectionTest::SetUp();
        QCoreApplication::setApplicationVersion(QStringLiteral("2.8.1+20801"));
        messages::resetForTesting();
        // Fixes the language to English whatever the machine's own is, so that tests can compare
        // texts such as "WARNING".
        _scope = std::make_unique<LocalizationScope>(
            qApp, [] { return QList<Locale>{Locale::fromLanguageTag(QStringLiteral("en"))}; });
        // Has to exist before the options are filled in, since they take their default host from
        // it.
        server = std::make_unique<FakeAccessControlServer>();
        server->setCollection("/api/scan/devices", {});
        server->addUser(agentEmail, agentPassword, agentUser());

        DependencyOptions given = options();
        given.defaultHost = server->host();
        given.extraTrustedRoots = FakeAccessControlServer::caCertificate();
        configure(given);
        auto& locator = ServiceLocator::instance();
        // A changed copy is registered in place of the configured one, so all the other values
        // stay as `configure` left them. It can only be made after that call.
        auto config = std::make_shared<DeploymentConfig>(*locator.get<DeploymentConfig>());
        config->secretCodeHash = bcryptTestHash(secretCode);
        locator.registerSingleton<DeploymentConfig>(config);
        // The bars' health checks ask a stand-in, so the fake server sees only what the screen sends.
        locator.registerSingleton<NetworkConnectionManager>(
            std::make_shared<NetworkConnectionManager>(health, time));
        settings = locator.get<SettingsManager>();
        // A pause moves the virtual clock on by its length and returns at once, so no real time is
        // spent waiting. The hook captures this fixture, which is why `TearDown` has to clear it.
        setPauseWithoutEventsForTesting(
            [this](std::chrono::milliseconds pause) { time->advance(std::chrono::milliseconds(pause)); });

        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("loginTestWindow"));
        navigator = new Navigator(window.get());
        navigator->setRoutes(Routes::getRoutes(), QString::fromLatin1(Routes::fallbackRoute));
    }

    void TearDown() override {
        // Dialogs are closed while the window and navigator still exist. After the window is gone,
        // the pending deletions run and pool jobs get up to 5 seconds to finish, all before the
        // server they may be talking to is destroyed.
        navigator->closeAllDialogs();
        window.reset();
        settle();
        QThreadPool::globalInstance()->waitForDone(5000);
        server.reset();
        settle();
        setPauseWithoutEventsForTesting({});
        _scope.reset();
        messages::resetForTesting();
        InjectionTest::TearDown();
    }

    static void settle() {
        // Handling events can post new ones, and `processEvents` alone does not carry out all
        // deferred deletions, so the two calls alternate. The fixed number of rounds ends the loop
        // even if something keeps posting.
        for (int round = 0; round < 8; ++round) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    LoginWidget* openLogin(QSize size = tablet) {
        // The size is set before the screen is built, so the screen starts in the layout for that
        // size. The result is null if the current screen is not the login screen.
        window->resize(size);
        window->show();
        navigator->resetTo(navigator->buildScreen(QStringLiteral("/login")), QStringLiteral("/login"));
        settle();
        return login();
    }
    LoginWidget* login() const {
        auto* screen = qobject_cast<LoginScreen*>(navigator->currentScreen());
        return screen ? screen->login() : nullptr;
    }
    template <class T> T* find(const QString& name) const {
        // Looks only below the current screen and gives null when there is no screen or no such
        // child.
        return navigator->currentScreen() ? navigator->currentScreen()->findChild<T*>(name) : nullptr;
    }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(QString::fromLatin1(name)); }

    void type(const char* name, const QString& text) {
        QLineEdit* edit = field(name);
        // A failed assertion leaves only this function, so `fillForm` would still go on to the
        // next field.
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void fillForm(const QString& login, const QString& password, const QString& agent = {}) {
        type("loginField", login);
        type("passwordField", password);
        type("agentField", agent);
    }
    void pressEnterIn(const char* name) { QTest::keyClick(field(name), Qt::Key_Return); }

    // Waits until the connection has ended, by a dialog or by leaving the screen.
    bool waitForConnectionEnd() {
        // Leaving the login screen makes `login()` null, which counts as an end. While the screen
        // stays, loading must be over and a dialog open; either one alone is not enough. The
        // result is false after 10 seconds.
        return QTest::qWaitFor(
            [this] { return !login() || (!login()->isLoading() && navigator->openDialogCount() > 0); },
            10000);
    }
    QString dialogText() const {
        QWidget* dialog = navigator->topDialog();
        auto* text = dialog ? dialog->findChild<QLabel*>(QStringLiteral("loginErrorText")) : nullptr;
        return text ? text->text() : QString();
    }
    QString dialogTitle() const {
        QWidget* dialog = navigator->topDialog();
        if (!dialog)
            return {};
        // Answers with "WARNING" or an empty string only, so any other title reads as none.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("WARNING"))
                return label->text();
        }
        return {};
    }

    std::optional<User> storedUser() {
        // The user, the token and the device are each looked up under the fixed key "id" in their
        // own repository.
        return runTask(service<UserRepositoryInterface>("keyValue")->findOne("id"));
    }
    std::optional<Token> storedToken() {
        return runTask(service<TokenRepositoryInterface>("keyValue")->findOne("id"));
    }
    std::optional<Device> storedDevice() {
        return runTask(service<DeviceRepositoryInterface>("keyValue")->findOne("id"));
    }
    // Whether the client would send a token with its next request.
    bool nextRequestIsAuthorized() {
        // Earlier requests are dropped first, so that only the one made here is judged.
        server->clearRequests();
        auto client = service<AccessControlApiClientInterface>();
        (void)runTask(client->get("/api/zones"));
        const auto sent = server->requestsTo("/api/zones");
        // The reply does not matter, only the header that was sent. False also results when no
        // request reached the server.
        return !sent.empty() && sent.back().hasHeader("Authorization");
    }

    std::unique_ptr<FakeAccessControlServer> server;
    std::shared_ptr<SwitchableApiClient> health = std::make_shared<SwitchableApiClient>();
    std::shared_ptr<SettingsManager> settings;
    std::unique_ptr<QWidget> window;
    // Not to be used after `TearDown` has reset the window.
    Navigator* navigator = nullptr;

private:
    std::unique_ptr<LocalizationScope> _scope;
};

} // namespace quorvel::test
