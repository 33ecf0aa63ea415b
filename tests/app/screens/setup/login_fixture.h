/*
 * Gives the login tests a window on the login screen, a fake server that knows one user, and
 * helpers to fill in the form and read back the result. A test opens the screen, fills the form,
 * presses Enter and calls waitForConnectionEnd before it looks at dialogs or at the stored user,
 * token and device. The server, the settings and the service locator are shared state that SetUp
 * prepares for each test.
 */
#pragma once

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/config/deployment_config.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "tests/support/bcrypt_test_hash.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/app/screens/shell/menu_fixture.h"
#include "ui/setup/login_screen.h"
#include "ui/setup/login_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

namespace quorvel::test {

// The login screen in the menu's test window (the program's routes over the start-up's own services on
// temporary folders and virtual time), its client talking HTTPS to the fake server.
class LoginTest : public MenuTest {
public:
    static constexpr const char* agentEmail = "agent@venue.test";
    // Spaces at both ends: the password is sent exactly as typed.
    static constexpr const char* agentPassword = " s3cret pass ";
    static constexpr const char* secretCode = "4711";

    // Without withActive the key is missing altogether, which is a different answer from "active"
    // being false.
    static Json agentUser(Json roles = Json::array({"ROLE_SCAN_BASIC"}), bool withActive = true) {
        Json user{{"@id", "/api/users/7"}, {"email", agentEmail}, {"username", "jdoe"}, {"roles", roles}};
        if (withActive)
            user["active"] = true;
        return user;
    }

protected:
    void SetUp() override {
        // Set before the base class builds the services, so whatever reads the version there
        // already finds this one.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.8.1+20801"));
        MenuTest::SetUp();
        server = std::make_unique<FakeAccessControlServer>();
        server->setCollection("/api/scan/devices", {});
        server->addUser(agentEmail, agentPassword, agentUser());
        settings->setAccessControlApiHost(server->host());
        service<AccessControlApiClient>()->addTrustedRootCertificates(
            FakeAccessControlServer::caCertificate());
        auto& locator = ServiceLocator::instance();
        // Works on a copy and registers that, so the configuration object others may already hold
        // stays as it was.
        auto config = std::make_shared<DeploymentConfig>(*locator.get<DeploymentConfig>());
        config->secretCodeHash = bcryptTestHash(secretCode);
        locator.registerSingleton<DeploymentConfig>(config);
        // The window was built before: its locked dialogs read the secret code's hash from it.
        navigator->setServices(windowServicesFromLocator());
    }

    // The base class is torn down while the server still stands, and the last settle handles what
    // the server's end leaves behind.
    void TearDown() override {
        MenuTest::TearDown();
        server.reset();
        settle();
    }

    LoginWidget* openLogin(QSize size = tablet) {
        showRoute(QStringLiteral("/login"), size);
        return login();
    }
    // Null once another screen is current, which waitForConnectionEnd takes as the sign of a
    // successful login.
    LoginWidget* login() const {
        auto* screen = qobject_cast<LoginScreen*>(navigator->currentScreen());
        return screen ? screen->login() : nullptr;
    }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(QString::fromLatin1(name)); }

    // Replaces the field's text by real key events, so the widget reacts as it does to a user. The
    // assertion leaves only this helper; the calling test goes on.
    void type(const char* name, const QString& text) {
        QLineEdit* edit = field(name);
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
        // Not loading isn't enough, since that also holds before the connection starts; a dialog
        // must be open as well, unless the screen has been left.
        return QTest::qWaitFor(
            [this] { return !login() || (!login()->isLoading() && navigator->openDialogCount() > 0); },
            10000);
    }
    // Empty both without a dialog and with one that has no error text.
    QString dialogText() const {
        QWidget* dialog = navigator->topDialog();
        auto* text = dialog ? dialog->findChild<QLabel*>(QStringLiteral("loginErrorText")) : nullptr;
        return text ? text->text() : QString();
    }
    // Compares the whole text of each label in the topmost dialog, so a title that is only part of
    // a label doesn't count.
    bool dialogHasTitle(const QString& title) const {
        QWidget* dialog = navigator->topDialog();
        if (!dialog)
            return false;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() == title)
                return true;
        }
        return false;
    }

    std::optional<User> storedUser() {
        return runTask(service<UserRepositoryInterface>("keyValue")->findOne("id"));
    }
    std::optional<Token> storedToken() {
        return runTask(service<TokenRepositoryInterface>("keyValue")->findOne("id"));
    }
    std::optional<Device> storedDevice() {
        return runTask(service<DeviceRepositoryInterface>("keyValue")->findOne("id"));
    }
    // Whether the client sends a token with its next request.
    bool nextRequestIsAuthorized() {
        // Forgets earlier requests so that only the one below is judged; a test that needs them
        // must read them before. The result of the call is dropped, because the header matters
        // whatever the server answers.
        server->clearRequests();
        auto client = service<AccessControlApiClientInterface>();
        (void)runTask(client->get("/api/zones"));
        const auto sent = server->requestsTo("/api/zones");
        return !sent.empty() && sent.back().hasHeader("Authorization");
    }

    std::unique_ptr<FakeAccessControlServer> server;
};

} // namespace quorvel::test
