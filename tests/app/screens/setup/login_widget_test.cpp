/*
 * Drives the login screen through its real widgets, with clicks, key presses and reader events,
 * and checks the result on four sides: the requests a fake server received, the session that was
 * stored, the log, and the route and dialogs shown. Most tests share one path: open the screen,
 * fill or type into the fields, press Enter or Connect, wait for the connection to end, then
 * assert. Time limits and typing pace run on a clock the tests advance by hand, so a pause or a
 * timeout costs no real waiting. Two parameterized suites cover logins that fail and logins
 * overtaken by another one.
 */
#include "tests/app/screens/setup/login_fixture.h"

#include "core/application/service/login_connection.h"
#include "core/application/service/scan_reader_manager.h"
#include "tests/support/keyboard_reach.h"
#include "tests/support/keyboard_walk.h"
#include "ui/common/editor_secret_code_dialog_widget.h"
#include "ui/setup/login_field_widget.h"
#include "ui/setup/tutorial_widget.h"
#include "ui/shell/window_keyboard_reader.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace quorvel::test {
namespace {

namespace kw = keyboard_walk;

// Follows one successful login from the form to the tutorial and on to the zone choice, checking
// each trace it leaves in turn: requests, stored session, settings, log and route.
TEST_F(LoginTest, AConnectionStoresTheSessionAndOpensTheTutorial) {
    // The capture starts before the screen opens, so the password search further down covers the
    // log of the whole connection.
    CapturedLog log;
    openLogin();
    // The login is padded on both sides and ends with a tab, so trimming one side only, or plain
    // spaces only, would break the comparison with agentEmail below.
    fillForm(QStringLiteral("  agent@venue.test \t"), QString::fromLatin1(agentPassword));
    auto* button = find<QPushButton>(QStringLiteral("connectButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // Reaching the tutorial is the sign that the whole connection has ended. qWaitFor keeps the
    // event loop running meanwhile, for up to 10 seconds, and what follows reads results that
    // exist only after that.
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->currentRouteName() == "/tutorial"; }, 10000));

    // The login is sent trimmed, the password as typed.
    const auto logins = server->requestsTo("/api/authentication_token");
    // Asserted rather than expected: the next line indexes the first request, which must exist.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].json(), (Json{{"email", agentEmail}, {"password", agentPassword}}));
    // The device is registered once, under the new token.
    const auto registrations = server->requestsTo("/api/scan/devices");
    ASSERT_EQ(registrations.size(), 1u);
    // The registration carries the token the server has just issued, which proves that it is sent
    // after the login's answer and not beside it.
    EXPECT_EQ(registrations[0].header("Authorization"), QByteArray("Bearer ") + server->lastToken().c_str());

    const auto user = storedUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->username, "jdoe");
    const auto token = storedToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->token, server->lastToken());
    const auto device = storedDevice();
    ASSERT_TRUE(device);
    // The device's identifier is the whole "@id" path the server gave it, and it is stored
    // unshortened. Only the app info below uses its last segment.
    const std::string deviceId = server->collection("/api/scan/devices").at(0)["@id"];
    EXPECT_EQ(device->id, deviceId);

    // No agent name was typed, so the stored one stays empty and a default is generated instead.
    // The false argument leaves that default out of the answer, as the next lines find one set.
    EXPECT_EQ(settings->getAgent(false), "");
    const std::string defaultAgent = settings->getDefaultAgent();
    // The default is the username, an underscore and six digits of which the first is not zero:
    // jdoe_100000 matches, jdoe_012345 and jdoe_12345 do not. The anchors refuse anything before
    // or after it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^jdoe_[1-9][0-9]{5}$"))
                    .match(QString::fromStdString(defaultAgent))
                    .hasMatch())
        << defaultAgent;
    // The app info has five parts joined by '#': application with version and build, machine name,
    // serial number, device and agent. The device part is what follows the last slash of its
    // identifier, so /api/scan/devices/12 would give 12. A device without a serial number is
    // expected to show "?" in its place.
    EXPECT_EQ(settings->getHttpXAppInfo(), "Quorvel-Android#2.8.1+20801#GATE-PC-3#" +
                                               device->serialNumber.value_or("?") + "#" +
                                               deviceId.substr(deviceId.rfind('/') + 1) + "#" + defaultAgent);
    EXPECT_TRUE(settings->getIsUserNewConnection());
    EXPECT_FALSE(settings->getIsTutorialAlreadySeen());

    // Both texts of a record are searched, as an error detail could carry the request's body even
    // when the message does not.
    for (const LogRecord& record : log.records()) {
        EXPECT_EQ(record.message.find("s3cret"), std::string::npos) << record.message;
        EXPECT_EQ(record.error.find("s3cret"), std::string::npos) << record.error;
    }

    // The tutorial's button leads on to the zone choice and marks the tutorial seen.
    auto* tutorialButton = find<QPushButton>(QStringLiteral("tutorialButton"));
    ASSERT_NE(tutorialButton, nullptr);
    QTest::mouseClick(tutorialButton, Qt::LeftButton);
    settle();
    EXPECT_TRUE(settings->getIsTutorialAlreadySeen());
    EXPECT_EQ(navigator->currentRouteName(), "/access_config_choice");
}

// Covers the other source of the agent's name: one typed into the form, which replaces the stored
// one and takes the place of the generated default in the app info.
TEST_F(LoginTest, ATypedAgentNameIsStoredCleanedAndEndsTheAppInfo) {
    // Set before the screen opens, because the field is expected to show the stored name as soon
    // as the screen is there.
    settings->setAgent("previous_agent");
    openLogin();
    EXPECT_EQ(field("agentField")->text(), "previous_agent") << "the stored agent name, without the default";
    fillForm(QString::fromLatin1(agentEmail), QString::fromLatin1(agentPassword),
             QStringLiteral("Gate 3-North"));
    pressEnterIn("agentField");
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->currentRouteName() == "/tutorial"; }, 10000));
    // The space and the hyphen are dropped while letters, their case and digits stay: "Gate
    // 3-North" becomes "Gate3North".
    EXPECT_EQ(settings->getAgent(false), "Gate3North");
    const std::string appInfo = settings->getHttpXAppInfo();
    // The agent is the last part, so the text after the last '#' is the name alone. The stored
    // form of the name holds no '#', which keeps this cut exact.
    EXPECT_EQ(appInfo.substr(appInfo.rfind('#') + 1), "Gate3North");
}

// One failure of the connection and what the agent is told.
struct LoginFailureCase {
    const char* name;
    // Runs on the server before the screen opens, so that the first request already meets the
    // failure.
    std::function<void(FakeAccessControlServer&)> prepare;
    // A function and not a text, because the expected message is read from the open login screen,
    // which does not exist yet when the table of cases is built.
    std::function<QString(const S&)> message;
    // Set when the server never answers: the test then has to move the clock itself to end the
    // connection.
    bool timesOut = false;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by its name
// in a failure report; without it, the report would show the raw bytes of the structure.
void PrintTo(const LoginFailureCase& c, std::ostream* out) {
    *out << c.name;
}

// A 200 answer with the token cookies and this body.
Fault loginAnswerWithTokens(const Json& body) {
    // Starts from a plain JSON answer and adds the cookies to it. They are two separate header
    // entries, since a Set-Cookie header carries one cookie and the two cannot be joined into one
    // line.
    Fault fault = Fault::json(200, body);
    fault.answer->headers.append(qMakePair(QByteArray("Set-Cookie"),
                                           QByteArray("BEARER=eyJ.refused.token; path=/; secure; httponly")));
    fault.answer->headers.append(qMakePair(
        QByteArray("Set-Cookie"), QByteArray("refresh_token=cmVmdXNlZA==; path=/api/auth/refresh; secure")));
    return fault;
}

// LoginTest already brings the GoogleTest base class, so only the parameter interface is added.
// Deriving from TestWithParam as well would bring in that base a second time.
class LoginFailureTest : public LoginTest, public ::testing::WithParamInterface<LoginFailureCase> {};

// One body for all the failures: whatever step refuses the login, the agent sees one warning with
// the case's message, keeps what was typed and can retry, and nothing of the attempt remains in
// storage, in the settings or on later requests.
TEST_P(LoginFailureTest, ShowsItsMessageKeepsTheFieldsAndLeavesNoSession) {
    const LoginFailureCase& c = GetParam();
    CapturedLog log;
    c.prepare(*server);
    // Taken before the attempt, to be compared with the value after it: a failed login must not
    // leave its agent or device in the app info.
    const std::string appInfoBefore = settings->getHttpXAppInfo();
    openLogin();
    fillForm(QString::fromLatin1(agentEmail), QString::fromLatin1(agentPassword), QStringLiteral("gate_3"));
    // Gives the focus a known place before the dialog takes it; the last line of the test expects
    // it back here.
    field("passwordField")->setFocus();
    pressEnterIn("passwordField");
    // The request must have reached the server before the clock moves. Advanced earlier, the 61
    // seconds would pass before the wait for an answer had begun, and the connection would stay
    // open.
    if (c.timesOut) {
        ASSERT_TRUE(server->waitForRequests(1));
        time->advance(std::chrono::seconds(61));
    }
    ASSERT_TRUE(waitForConnectionEnd());
    // Asserted, because the lines below call methods on the screen and would otherwise go through
    // a null pointer.
    ASSERT_NE(login(), nullptr) << "the screen stays";
    EXPECT_EQ(navigator->currentRouteName(), "/login");

    const S s = S::of(login());
    EXPECT_TRUE(dialogHasTitle("WARNING"));
    EXPECT_EQ(dialogText(), c.message(s));
    EXPECT_EQ(field("loginField")->text(), agentEmail);
    EXPECT_EQ(field("passwordField")->text(), agentPassword);
    // The field keeps the name as typed although, as checked below, no agent name was stored: a
    // name is kept in the settings only once the login succeeds.
    EXPECT_EQ(field("agentField")->text(), "gate_3");
    EXPECT_TRUE(login()->isConnectEnabled());
    EXPECT_NE(find<QPushButton>(QStringLiteral("connectButton")), nullptr);

    // These checks weigh most for the cases that fail late. With DeviceRegistration500 the server
    // has already accepted the login and issued a token when the registration fails, and still
    // none of the three may remain.
    EXPECT_FALSE(storedUser());
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(storedDevice());
    EXPECT_EQ(settings->getAgent(false), "");
    EXPECT_EQ(settings->getDefaultAgent(), "");
    EXPECT_EQ(settings->getHttpXAppInfo(), appInfoBefore);
    // Empty storage alone would not show a token still held in memory, so the next request itself
    // is examined.
    EXPECT_FALSE(nextRequestIsAuthorized());
    for (const LogRecord& record : log.records())
        EXPECT_EQ(record.message.find("s3cret"), std::string::npos) << record.message;

    // Ok closes the dialog; the agent can try again.
    QTest::mouseClick(navigator->topDialog()->findChild<QPushButton*>(QStringLiteral("loginErrorOk")),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
    // The window's own focus widget is compared, not hasFocus(), since it is known even while the
    // window is not the active one.
    EXPECT_EQ(window->focusWidget(), field("passwordField")) << "the focus goes back where the agent left it";
}

// Shared by failures at both steps, with different outcomes: at the login the body is shown to the
// agent under the general text, at the device registration only the device message appears.
const Json kServerFailureBody{{"detail", "database down"}};

// The cases go from a refused login, through answers that cannot be used and users who are not
// admitted, to a failing registration. The last function turns each case's name into the end of
// the test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, LoginFailureTest,
    ::testing::Values(
        LoginFailureCase{
            "WrongPassword",
            [](FakeAccessControlServer& server) { server.addUser(LoginTest::agentEmail, "other", {}); },
            [](const S& s) { return s.connectionLoginErrorMsg(); }},
        LoginFailureCase{
            "ServerErrorWithJson",
            [](FakeAccessControlServer& server) {
                // A JSON error body is shown to the agent: the general server text, a blank line,
                // then the body with the HTTP status added to it as "code", here 500.
                server.addFault("POST", "/api/authentication_token", Fault::json(500, kServerFailureBody));
            },
            [](const S& s) {
                return s.serverErrorMsg() + "\n\n" +
                       QString::fromStdString(Json{{"detail", "database down"}, {"code", 500}}.dump());
            }},
        LoginFailureCase{"TokenWithoutUser",
                         [](FakeAccessControlServer& server) {
                             // The status and the cookies are those of a success, yet without a
                             // user in the body the login counts as a server error. The message
                             // then shows the body with "code" 200.
                             server.addFault("POST", "/api/authentication_token",
                                             loginAnswerWithTokens({{"tokenExpiresAt", 1797339600}}));
                         },
                         [](const S& s) {
                             return s.serverErrorMsg() + "\n\n" +
                                    QString::fromStdString(
                                        Json{{"tokenExpiresAt", 1797339600}, {"code", 200}}.dump());
                         }},
        LoginFailureCase{"HtmlBody",
                         [](FakeAccessControlServer& server) {
                             // A body that is not JSON is not shown: the agent gets the same
                             // message as when no answer comes.
                             server.addFault("POST", "/api/authentication_token",
                                             Fault::html(502, "<html><body>Bad gateway</body></html>"));
                         },
                         [](const S& s) { return s.connectionServerErrorMsg(); }},
        LoginFailureCase{"NoAnswer",
                         [](FakeAccessControlServer& server) {
                             // The server takes the request and never replies, so this is the one
                             // case here that needs timesOut.
                             server.addFault("POST", "/api/authentication_token", Fault::hang());
                         },
                         [](const S& s) { return s.connectionServerErrorMsg(); }, true},
        LoginFailureCase{"RoleRefused",
                         [](FakeAccessControlServer& server) {
                             // Email and password are right and the server accepts them; the
                             // refusal comes from the application, which does not admit a user
                             // with this role alone.
                             server.addUser(LoginTest::agentEmail, LoginTest::agentPassword,
                                            LoginTest::agentUser(Json::array({"ROLE_SCAN_MARK_DOWN"})));
                         },
                         [](const S& s) { return s.connectionUserErrorMsg(); }},
        LoginFailureCase{"ActiveAbsent",
                         [](FakeAccessControlServer& server) {
                             // The role would be accepted, as TheAdminRolesAloneAreAccepted shows,
                             // so the refusal can come only from the false passed for the active
                             // state.
                             server.addUser(LoginTest::agentEmail, LoginTest::agentPassword,
                                            LoginTest::agentUser(Json::array({"ROLE_ADMIN"}), false));
                         },
                         [](const S& s) { return s.connectionUserErrorMsg(); }},
        LoginFailureCase{"DeviceRegistration500",
                         [](FakeAccessControlServer& server) {
                             // The login itself succeeds; the connection fails at its second
                             // request and must undo or withhold what the first one brought.
                             server.addFault("POST", "/api/scan/devices",
                                             Fault::json(500, kServerFailureBody));
                         },
                         [](const S& s) { return s.connectionDeviceErrorMsg(); }},
        LoginFailureCase{"UserWithoutUsername",
                         [](FakeAccessControlServer& server) {
                             // The user is complete and admitted except for the username, which is
                             // removed before the server learns of it. The expected text is the
                             // device message, not the one for refused users.
                             Json user = LoginTest::agentUser();
                             user.erase("username");
                             server.addUser(LoginTest::agentEmail, LoginTest::agentPassword, user);
                         },
                         [](const S& s) { return s.connectionDeviceErrorMsg(); }}),
    [](const ::testing::TestParamInfo<LoginFailureCase>& info) { return std::string(info.param.name); });

// A login the agent left while its answer was on the way, for a new login: however it ends, the session
// of the login that replaced it goes on untouched, and the screen it was made on shows nothing.
struct LeftLoginCase {
    const char* name;
    const char* heldPath; // the request of the first login whose answer waits
    Fault fault;
    // Set for a request with no answer to release: only the clock can end that login.
    bool timesOut = false;
};

void PrintTo(const LeftLoginCase& c, std::ostream* out) {
    *out << c.name;
}

// Works on its own copy and marks the answer to be kept back until releaseHeldAnswers(), so any
// prepared failure can be made to arrive late.
Fault heldAnswer(Fault fault) {
    fault.holdAnswer = true;
    return fault;
}

class LeftLoginTest : public LoginTest, public ::testing::WithParamInterface<LeftLoginCase> {};

// Runs two logins that overlap: the first is stopped at a chosen request, the second completes and
// owns the session, then the first is let go. Everything recorded after the second login must read
// the same at the end.
TEST_P(LeftLoginTest, EndsWithoutTouchingTheSessionThatReplacedIt) {
    const LeftLoginCase& c = GetParam();
    // Another email, username and id than the agent's, so that the stored values tell which of the
    // two logins wrote them.
    server->addUser("second@venue.test", "other pass",
                    Json{{"@id", "/api/users/8"},
                         {"email", "second@venue.test"},
                         {"username", "bsmith"},
                         {"roles", {"ROLE_SCAN_BASIC"}},
                         {"active", true}});
    // The fault is used up by the first request to the path. The second login goes through the
    // same path and is expected to be answered normally.
    server->addFault("POST", QString::fromLatin1(c.heldPath), c.fault);
    openLogin();
    fillForm(QString::fromLatin1(agentEmail), QString::fromLatin1(agentPassword));
    pressEnterIn("passwordField");
    // Makes sure that the first login has taken the fault. If the second one started earlier, it
    // could meet the held answer itself and never end.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !server->requestsTo(QString::fromLatin1(c.heldPath)).empty(); }, 10000));

    // Run directly and not through the form, because the screen is still busy with the first
    // login.
    LoginConnection replacing(LoginConnection::Services::fromLocator());
    ASSERT_EQ(runTask(replacing.run("second@venue.test", "other pass", "")).outcome, LoginOutcome::connected);
    // Copied now: once the held answer is released, the server's last token may no longer be the
    // one of the session in use.
    const std::string bearer = server->lastToken();
    const std::string appInfo = settings->getHttpXAppInfo();
    const auto device = storedDevice();
    ASSERT_TRUE(device);

    if (c.timesOut)
        time->advance(std::chrono::seconds(61));
    else
        server->releaseHeldAnswers();
    // A screen that has gone also ends the wait, so the lambda never calls a method on a null
    // login; the checks below then tell whether it should still be there.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !login() || !login()->isLoading(); }, 10000));
    settle();

    // An erased session gives an empty default here, so the comparison fails with a readable
    // message instead of reading a missing value.
    EXPECT_EQ(storedToken().value_or(Token{}).token, bearer);
    EXPECT_EQ(storedUser().value_or(User{}).username, "bsmith");
    EXPECT_EQ(storedDevice().value_or(Device{}).id, device->id);
    EXPECT_EQ(settings->getHttpXAppInfo(), appInfo);
    // This sends a request of its own, which is therefore the last one the server holds; the next
    // line reads its header to see whose token it carries.
    ASSERT_TRUE(nextRequestIsAuthorized());
    EXPECT_EQ(server->requests().back().header("Authorization").toStdString(), "Bearer " + bearer);

    EXPECT_EQ(navigator->currentRouteName(), "/login");
    // Holds for the refused, failed and timed-out cases too: an error about a login already
    // replaced is not shown to the agent.
    EXPECT_EQ(navigator->openDialogCount(), 0);
    ASSERT_NE(login(), nullptr);
    // The first login's end must still free the form, or the screen would stay locked.
    EXPECT_TRUE(login()->isConnectEnabled());
}

// The first three cases stop the old login before it has a token, the last two after it has one,
// while its device is being registered. Late success is covered at both steps, since an answer
// that arrives well could overwrite the newer session.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, LeftLoginTest,
    ::testing::Values(LeftLoginCase{"LoginAnsweredLate", "/api/authentication_token", Fault::held()},
                      LeftLoginCase{
                          "LoginRefusedLate", "/api/authentication_token",
                          heldAnswer(Fault::json(401, {{"code", 401}, {"message", "Invalid credentials."}}))},
                      LeftLoginCase{"LoginWithoutAnswer", "/api/authentication_token", Fault::hang(), true},
                      LeftLoginCase{"RegistrationFailingLate", "/api/scan/devices",
                                    heldAnswer(Fault::json(500, kServerFailureBody))},
                      LeftLoginCase{"RegistrationAnsweredLate", "/api/scan/devices", Fault::held()}),
    [](const ::testing::TestParamInfo<LeftLoginCase>& info) { return std::string(info.param.name); });

// Calls the check directly, without screen or server. Either admin role is enough by itself, but
// only for an active user: the same user is refused as soon as active is false, and a user with no
// role at all is refused too.
TEST_F(LoginTest, TheAdminRolesAloneAreAccepted) {
    for (const char* role : {"ROLE_ADMIN", "ROLE_SUPER_ADMIN"}) {
        User user = User::fromJson(agentUser(Json::array({role})));
        EXPECT_TRUE(LoginConnection::checkUser(user)) << role;
        user.active = false;
        EXPECT_FALSE(LoginConnection::checkUser(user)) << role;
    }
    EXPECT_FALSE(LoginConnection::checkUser(User::fromJson(agentUser(Json::array()))));
}

// The form must ignore Enter while a connection runs, whichever field it comes from.
TEST_F(LoginTest, EnterTwiceWhileConnectingStartsOneConnection) {
    openLogin();
    fillForm(QString::fromLatin1(agentEmail), QString::fromLatin1(agentPassword));
    pressEnterIn("passwordField");
    // Without this, the later presses could fall after the connection had ended and would prove
    // nothing.
    ASSERT_TRUE(login()->isLoading());
    EXPECT_NE(find<QWidget>(QStringLiteral("connectProgress")), nullptr);
    EXPECT_TRUE(find<QWidget>(QStringLiteral("connectProgress"))->isVisible());
    pressEnterIn("passwordField");
    pressEnterIn("loginField");
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->currentRouteName() == "/tutorial"; }, 10000));
    // Leaves a second connection the time to send its requests before they are counted.
    settle();
    EXPECT_EQ(server->requestsTo("/api/authentication_token").size(), 1u);
    EXPECT_EQ(server->requestsTo("/api/scan/devices").size(), 1u);
}

// Leaving the screen does not cancel the connection, but its end may no longer navigate: the agent
// stays where they went.
TEST_F(LoginTest, AScreenLeftWhileConnectingIsNotReplacedByTheTutorial) {
    openLogin();
    fillForm(QString::fromLatin1(agentEmail), QString::fromLatin1(agentPassword));
    pressEnterIn("passwordField");
    ASSERT_TRUE(login()->isLoading());
    navigator->replaceWith(QStringLiteral("/menu"));
    settle();
    // Proves that the screen is really gone while the connection is still running, which is the
    // situation under test.
    ASSERT_EQ(login(), nullptr);
    // The connection ends all the same and keeps what it stored.
    ASSERT_TRUE(QTest::qWaitFor([this] { return storedUser().has_value(); }, 10000));
    settle();
    EXPECT_EQ(navigator->currentRouteName(), "/menu");
    EXPECT_EQ(server->requestsTo("/api/scan/devices").size(), 1u);
}

// The button and Enter follow different rules: the button needs both fields filled, while Enter
// sends the form as it stands and leaves the refusal to the server.
TEST_F(LoginTest, EmptyFieldsKeepTheButtonInertButEnterStillSends) {
    openLogin();
    auto* button = find<QPushButton>(QStringLiteral("connectButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(server->requestsTo("/api/authentication_token").empty());
    EXPECT_FALSE(login()->isConnectEnabled());

    // Spaces alone are no login.
    type("loginField", QStringLiteral("   "));
    // With the password filled, only the login made of spaces can keep the button disabled; one
    // letter in its place then enables it.
    type("passwordField", QStringLiteral("x"));
    EXPECT_FALSE(login()->isConnectEnabled());
    type("loginField", QStringLiteral("a"));
    EXPECT_TRUE(login()->isConnectEnabled());
    type("loginField", QString());
    type("passwordField", QString());

    pressEnterIn("loginField");
    ASSERT_TRUE(waitForConnectionEnd());
    const auto logins = server->requestsTo("/api/authentication_token");
    ASSERT_EQ(logins.size(), 1u);
    // Empty fields are sent as empty strings, not left out of the body.
    EXPECT_EQ(logins[0].json(), (Json{{"email", ""}, {"password", ""}}));
    EXPECT_EQ(dialogText(), S::of(login()).connectionLoginErrorMsg());
}

// Each read goes to the field with the focus and passes the focus on, so three reads fill the form
// in order. The results are checked right after each event, as the fields change before
// emitBarcode returns.
TEST_F(LoginTest, AReaderFillsTheFocusedFieldAndMovesOn) {
    openLogin();
    window->activateWindow();
    // A widget reports hasFocus() only in the active window, so the focus checks need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(field("loginField")->hasFocus()) << "the login field has the first focus";
    auto reader = service<ScanReaderManager>();
    reader->emitBarcode(QStringLiteral("reader-login"));
    EXPECT_EQ(field("loginField")->text(), "reader-login");
    EXPECT_TRUE(field("passwordField")->hasFocus());
    reader->emitBarcode(QStringLiteral("reader-pass"));
    EXPECT_EQ(field("passwordField")->text(), "reader-pass");
    EXPECT_TRUE(field("agentField")->hasFocus());
    reader->emitBarcode(QStringLiteral("reader-agent"));
    EXPECT_EQ(field("agentField")->text(), "reader-agent");
    // After a built-in reader's read the last field gives up the focus, unlike after a keyboard
    // scanner's run, where the field keeps it.
    EXPECT_FALSE(field("agentField")->hasFocus());
    // With no field focused, a read changes nothing.
    reader->emitBarcode(QStringLiteral("stray"));
    EXPECT_EQ(field("loginField")->text(), "reader-login");
    EXPECT_EQ(field("passwordField")->text(), "reader-pass");
    EXPECT_EQ(field("agentField")->text(), "reader-agent");
}

// A keyboard scanner's run is read as the built-in reader's is: it fills the focused field and moves on,
// and its Enter never sends the form. Nothing of it reaches the log.
TEST_F(LoginTest, AKeyboardScannersRunFillsTheFocusedFieldAndNeverSendsTheForm) {
    // The tests about typing pace put this reader in place before they send any key, so it sees
    // each run from its first character.
    new WindowKeyboardReader(*navigator);
    openLogin();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(field("loginField")->hasFocus());
    CapturedLog log;
    // Whatever opening the screen sent is dropped, so an empty list later speaks only of the
    // scanner's runs.
    server->clearRequests();
    // The clock does not move between the keys, so they arrive as one burst. The focused widget is
    // looked up again for each run, which lets the second run land in the field the first one
    // moved to.
    const auto scannersRun = [](const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
    };
    scannersRun(QStringLiteral("badge-login"));
    EXPECT_EQ(field("loginField")->text(), "badge-login");
    EXPECT_TRUE(field("passwordField")->hasFocus());
    scannersRun(QStringLiteral("badge-pass"));
    EXPECT_EQ(field("passwordField")->text(), "badge-pass");
    EXPECT_TRUE(field("agentField")->hasFocus());
    scannersRun(QStringLiteral("badge-agent"));
    EXPECT_EQ(field("agentField")->text(), "badge-agent");
    // The last field keeps the focus: the agent's own Enter sends the form from there.
    EXPECT_TRUE(field("agentField")->hasFocus());
    EXPECT_TRUE(server->requestsTo("/api/authentication_token").empty()) << "a run's Enter sent the form";
    EXPECT_FALSE(login()->isLoading());
    // The three texts share the start "badge-", so one search finds any of them.
    for (const auto& record : log.records())
        EXPECT_EQ(record.message.find("badge-"), std::string::npos) << record.message;
}

// A badge read by a scanner that pauses inside it, into the empty password field: the whole badge stays in
// the field, the focus moves on, and nothing is sent.
TEST_F(LoginTest, ABadgePausedInsideFillsThePasswordWholeAndSendsNothing) {
    using namespace std::chrono_literals;
    new WindowKeyboardReader(*navigator);
    openLogin();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    field("passwordField")->setFocus();
    server->clearRequests();
    const QString badge = QStringLiteral("BADGE-0042");
    for (int i = 0; i < badge.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), badge[i].toLatin1());
        // The long gap comes after the third key: "BAD", 600 ms, then "GE-0042" at 5 ms a key. A
        // reader that took only the fast part as the badge would lose the start or split the text.
        time->advance(i == 2 ? 600ms : 5ms);
        settle();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Moves the clock past the end of the run, so that anything decided only after a short silence
    // has happened before the checks.
    time->advance(300ms);
    settle();
    EXPECT_EQ(field("passwordField")->text(), badge);
    EXPECT_TRUE(field("agentField")->hasFocus());
    EXPECT_TRUE(server->requestsTo("/api/authentication_token").empty()) << "the badge's Enter sent the form";
}

// A badge or a password typed at a machine's pace where the login takes no text (Connect, the password's eye,
// a link of the side bar, the button of the message a failed connection left open): its keys and its Enter
// are dropped, and only counted; it is never named in the log nor shown, and nothing is pressed or sent.
TEST_F(LoginTest, ARunOnALoginControlThatTakesNoTextIsDroppedCountedAndNeverNamed) {
    using namespace std::chrono_literals;
    struct Case {
        const char* control;
        bool afterAFailure; // a wrong password sent first: its message is open
    };
    const std::vector<Case> cases{{"connectButton", false},
                                  {"passwordFieldEyeButton", false},
                                  {"navHome", false},
                                  {"loginErrorOk", true}};
    const std::string badge = "Door7secret";
    // One reader serves all the cases; only the screen is opened again for each.
    new WindowKeyboardReader(*navigator);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        openLogin();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The texts are set directly and not typed, so the badge is the first run of keys the
        // reader sees in this round.
        field("loginField")->setText(QString::fromLatin1(agentEmail));
        field("passwordField")
            ->setText(c.afterAFailure ? QStringLiteral("wrong") : QString::fromLatin1(agentPassword));
        // The form must be ready to send. With Connect disabled, an Enter that wrongly pressed it
        // would do nothing and the test would pass for the wrong reason.
        ASSERT_TRUE(login()->isConnectEnabled());
        if (c.afterAFailure) {
            pressEnterIn("passwordField");
            ASSERT_TRUE(waitForConnectionEnd());
        }
        settle();
        // Removes the failed attempt's own request, so that any login request found later comes
        // from the badge.
        server->clearRequests();
        // The message's button belongs to the dialog and the other controls to the screen, so the
        // search starts from whichever is on top.
        QWidget* control = navigator->topDialog()
                               ? navigator->topDialog()->findChild<QWidget*>(QString::fromLatin1(c.control))
                               : find<QWidget>(QString::fromLatin1(c.control));
        ASSERT_TRUE(control && control->isVisible());
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        // One when the failure message is open, otherwise none expected. An Enter that pressed Ok
        // would lower it, one that pressed something else could raise it.
        const int dialogs = navigator->openDialogCount();
        CapturedLog log;
        for (const char key : badge) {
            QTest::keyClick(control, key);
            time->advance(20ms);
        }
        QTest::keyClick(control, Qt::Key_Return);
        time->advance(300ms);
        settle();
        EXPECT_EQ(navigator->currentRouteName(), "/login") << "the Enter followed a link";
        EXPECT_EQ(navigator->openDialogCount(), dialogs) << "the Enter pressed a button";
        EXPECT_TRUE(server->requestsTo("/api/authentication_token").empty()) << "the Enter sent the form";
        EXPECT_FALSE(login()->isLoading());
        EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Password) << "the Enter showed the password";
        // The notice stands on the window, over the screen.
        auto* notice = window->findChild<QWidget*>(QStringLiteral("notScannedNotice"));
        EXPECT_FALSE(notice && notice->isVisible()) << "the badge was shown";
        // Every record is searched for the badge, while a single warning with the count is enough.
        // "Door7secret" has 11 characters, so the text looked for is "11 keys": the Enter is not
        // part of the count.
        bool counted = false;
        for (const auto& record : log.records()) {
            EXPECT_EQ(record.message.find(badge), std::string::npos) << record.message;
            counted |= record.level == LogLevel::warning &&
                       record.message.find(std::to_string(badge.size()) + " keys") != std::string::npos;
        }
        EXPECT_TRUE(counted) << "no warning counts the badge's keys";
        navigator->closeAllDialogs();
        settle();
    }
}

// A dialog opened from the login keeps its own place: the secret code read at a machine's pace on the
// secret-code dialog's button is that dialog's text, confirmed, and never logged.
TEST_F(LoginTest, TheSecretCodeReadOnItsDialogsButtonOpensTheAdvancedSettings) {
    using namespace std::chrono_literals;
    new WindowKeyboardReader(*navigator);
    openLogin();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Ten quick taps on the hidden area ask for the code.
    for (int tap = 0; tap < 10; ++tap)
        QTest::mouseClick(find<QWidget>(QStringLiteral("hiddenArea")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(navigator->topDialog() && navigator->topDialog()->objectName() == "editorSecretCodeDialog");
    // The button is found by its traits, not by name: the loop keeps the last visible push button
    // of the dialog that can take the focus.
    QPushButton* ok = nullptr;
    for (QPushButton* button : navigator->topDialog()->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->focusPolicy() != Qt::NoFocus)
            ok = button;
    }
    ASSERT_NE(ok, nullptr);
    ok->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), ok);
    CapturedLog log;
    // The keys go to a button, which takes no text by itself. Reaching the advanced settings
    // therefore shows that the dialog received the code as its text and that the Enter confirmed
    // it.
    for (const char key : std::string(secretCode)) {
        QTest::keyClick(ok, key);
        time->advance(20ms);
    }
    QTest::keyClick(ok, Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return navigator->currentRouteName() == "/advanced_settings"; }, 10000));
    for (const auto& record : log.records())
        EXPECT_EQ(record.message.find(secretCode), std::string::npos) << record.message;
}

// A person whose last keys come as fast as a scanner's: what they typed stays, the fast keys after the slow
// ones, and the password's Enter sends the form with both fields whole, whatever the pace of their last keys.
TEST_F(LoginTest, TheFormSendsExactlyWhatWasTypedWhateverThePaceOfItsLastKeys) {
    using namespace std::chrono_literals;
    struct Case {
        std::string name;
        // Counts from the start of each text. With 4, the first four keys of "Door7secret" are
        // followed by the slow gap and the remaining seven come 20 ms apart.
        int slowKeys; // typed `slowGap` apart; the rest 20 ms apart
        Qt::Key loginEnd;
        std::chrono::milliseconds slowGap = 200ms;
    };
    const QString login = QStringLiteral("door@venue.test");
    const QString password = QStringLiteral("Door7secret");
    // 100 exceeds the length of both texts (15 and 11 characters), which makes every key slow. The
    // names of the last two cases count the password's keys: 11 - 4 = 7 and 11 - 7 = 4. The login,
    // being longer, ends with 11 and 8 fast keys.
    const std::vector<Case> cases{{"every key slow", 100, Qt::Key_Tab},
                                  {"every key at a steady 80 ms", 100, Qt::Key_Tab, 80ms},
                                  {"the last seven keys fast", 4, Qt::Key_Tab},
                                  {"the last four keys fast", 7, Qt::Key_Tab}};
    new WindowKeyboardReader(*navigator);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openLogin();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(field("loginField")->hasFocus());
        server->clearRequests();
        // Types into whatever has the focus and ends with the given key, then waits 300 ms so that
        // a run held back for a decision is settled before the fields are read.
        const auto typeInFocus = [&](const QString& text, Qt::Key end) {
            for (int i = 0; i < text.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), text[i].toLatin1());
                time->advance(i < c.slowKeys ? c.slowGap : 20ms);
            }
            QTest::keyClick(QApplication::focusWidget(), end);
            time->advance(300ms);
            settle();
        };
        typeInFocus(login, c.loginEnd);
        EXPECT_EQ(field("loginField")->text(), login);
        // Asserted because the password is typed into the focused widget: with the focus
        // elsewhere, the rest of the round would test the wrong field.
        ASSERT_TRUE(field("passwordField")->hasFocus());
        EXPECT_TRUE(field("passwordField")->text().isEmpty()) << "the login's keys filled one field";
        typeInFocus(password, Qt::Key_Return);
        ASSERT_TRUE(waitForConnectionEnd());
        const auto logins = server->requestsTo("/api/authentication_token");
        ASSERT_EQ(logins.size(), 1u);
        // How the server judges this login does not matter here; the body shows whether any key
        // was lost, doubled or moved to the other field.
        EXPECT_EQ(logins[0].json(),
                  (Json{{"email", login.toStdString()}, {"password", password.toStdString()}}));
        navigator->closeAllDialogs();
        settle();
    }
}

// The agent clicks the next field right after their last key and types there: their keys fill the field
// they clicked, and their Enter sends the form.
TEST_F(LoginTest, AFieldClickedRightAfterTheLastKeyTakesTheNextKeysAndEnterSends) {
    using namespace std::chrono_literals;
    new WindowKeyboardReader(*navigator);
    openLogin();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(field("loginField")->hasFocus());
    server->clearRequests();
    // 120 ms a key lies between the scanner's pace and the slow typing of the other tests.
    const auto typeInFocus = [this](const QString& text) {
        for (const QChar character : text) {
            QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
            time->advance(120ms);
        }
        settle();
    };
    typeInFocus(QString::fromLatin1(agentEmail));
    // Added to the 120 ms that already follow the last key, this puts the click 300 ms after it.
    time->advance(180ms);
    QTest::mouseClick(field("passwordField"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(field("passwordField")->hasFocus());
    typeInFocus(QString::fromLatin1(agentPassword));
    EXPECT_EQ(field("loginField")->text().toStdString(), agentEmail);
    EXPECT_EQ(field("passwordField")->text().toStdString(), agentPassword);
    // The Enter comes 120 ms after the password's last key and must still count as the agent's
    // own.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->currentRouteName() == "/tutorial"; }, 10000));
    const auto logins = server->requestsTo("/api/authentication_token");
    ASSERT_EQ(logins.size(), 1u) << "the Enter sent nothing";
    EXPECT_EQ(logins[0].json(), (Json{{"email", agentEmail}, {"password", agentPassword}}));
}

// Triggers the eye's action directly, so only the switch itself is tested, in both directions; the
// keyboard's way to it has its own test below.
TEST_F(LoginTest, ThePasswordHidesUntilTheEyeShowsIt) {
    openLogin();
    auto* box = find<LoginFieldWidget>(QStringLiteral("passwordFieldBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Password);
    box->findChild<QAction*>(QStringLiteral("passwordFieldEye"))->trigger();
    EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Normal);
    box->findChild<QAction*>(QStringLiteral("passwordFieldEye"))->trigger();
    EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Password);
}

// The form filled by Tab in its visible order, at a person's pace: each text lands in its own field, the
// password stays hidden whatever was typed (its spaces, the agent's name), and Enter in any of the fields,
// reached back by Shift+Tab, sends the whole form.
TEST_F(LoginTest, TheFormFilledByTabKeepsEachTextInItsFieldAndEnterInAnyFieldSendsIt) {
    using namespace std::chrono_literals;
    struct Case {
        const char* field; // where Enter is pressed
        int backtabs;      // Shift+Tabs from the agent's name to it
    };
    const std::vector<Case> cases{{"agentField", 0}, {"passwordField", 1}, {"loginField", 2}};
    const QString agent = QStringLiteral("Gate 3-North");
    new WindowKeyboardReader(*navigator);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // An earlier round has stored "Gate3North", which the new screen would show in the agent
        // field and mix with the name typed here.
        settings->setAgent("");
        openLogin();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(field("loginField")->hasFocus());
        server->clearRequests();
        // Looks up the focused widget at each press, so a Tab sends the next key to the field it
        // reached.
        const auto press = [this](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
            time->advance(200ms);
            settle();
        };
        const auto typeSlowly = [&](const QString& text) {
            for (const QChar character : text) {
                QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
                time->advance(200ms);
            }
            settle();
        };
        typeSlowly(QString::fromLatin1(agentEmail));
        press(Qt::Key_Tab);
        typeSlowly(QString::fromLatin1(agentPassword));
        press(Qt::Key_Tab);
        typeSlowly(agent);
        EXPECT_EQ(field("loginField")->text().toStdString(), agentEmail);
        EXPECT_EQ(field("passwordField")->text().toStdString(), agentPassword);
        EXPECT_EQ(field("agentField")->text().toStdString(), agent.toStdString());
        // The agent's field is the last one filled, so none, one or two steps back reach the
        // agent's, password and login fields.
        for (int step = 0; step < c.backtabs; ++step)
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(field(c.field)->hasFocus()) << kw::nameOf(QApplication::focusWidget()).toStdString();
        press(Qt::Key_Return);
        // Read before the wait for the tutorial, which replaces the login screen and its fields.
        EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Password)
            << "a key meant for a field showed it";

        ASSERT_TRUE(QTest::qWaitFor([this] { return navigator->currentRouteName() == "/tutorial"; }, 10000));
        const auto logins = server->requestsTo("/api/authentication_token");
        ASSERT_EQ(logins.size(), 1u);
        EXPECT_EQ(logins[0].json(), (Json{{"email", agentEmail}, {"password", agentPassword}}));
        EXPECT_EQ(settings->getAgent(false), "Gate3North");
    }
}

// The window resized across the size of another layout while a field is typed into: the field moves into the
// new layout with the focus and its text, and the next keys go on after what was typed, never replacing it.
TEST_F(LoginTest, AFieldBeingTypedIntoKeepsItsTextAcrossAChangeOfLayout) {
    using namespace std::chrono_literals;
    new WindowKeyboardReader(*navigator);
    openLogin();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Generic so that one helper takes both a character and a Qt key, for which QTest has separate
    // overloads.
    const auto press = [this](auto key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        time->advance(200ms);
        settle();
    };
    bool first = true;
    for (const char* name : {"loginField", "passwordField", "agentField"}) {
        SCOPED_TRACE(name);
        // The login field has the focus from the start, so the first round presses no Tab; each
        // later round takes one step to the next field.
        if (!std::exchange(first, false))
            press(Qt::Key_Tab);
        ASSERT_TRUE(field(name)->hasFocus()) << kw::nameOf(QApplication::focusWidget()).toStdString();
        press('a');
        press('b');
        std::string typed = "ab";
        // Each size is expected to keep the field usable: the text grows from "ab" to "abc",
        // "abcc" and "abccc". The last size is the tablet's, from which the next field's round
        // starts.
        for (const QSize size : {QSize(1000, 700), QSize(1920, 1080), tablet}) {
            SCOPED_TRACE(size.width());
            window->resize(size);
            settle();
            ASSERT_TRUE(field(name)->hasFocus());
            press('c');
            typed += 'c';
            // Focus gained anew can select a field's whole content, and the next key would then
            // replace it: the text would be "c" instead of "abc".
            EXPECT_EQ(field(name)->text().toStdString(), typed);
        }
    }
}

// The window resized across the size of another layout while another window is active: once the agent comes
// back to it, the login field has the focus, as it had before, and takes the keys.
TEST_F(LoginTest, TheFirstFocusStaysWhenTheWindowIsResizedWhileInactive) {
    openLogin();
    // Deleted by its own close() because of the attribute below, so the pointer must not be used
    // after that call.
    auto* other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    ASSERT_FALSE(window->isActiveWindow());
    // While another window is active no field here has hasFocus(), so the window's remembered
    // focus widget is what must survive each resize.
    ASSERT_EQ(window->focusWidget(), field("loginField"));
    for (const QSize size : {QSize(1920, 1080), QSize(1000, 700), tablet}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        EXPECT_EQ(window->focusWidget(), field("loginField"));
    }
    other->close();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(field("loginField")->hasFocus());
}

// From the login field, once round the chain: the fields in their order, the password's eye never between
// two.
TEST_F(LoginTest, TabGoesThroughTheFieldsInTheirOrderAndToThePasswordsEyeOnlyAfterThem) {
    openLogin();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(field("loginField")->hasFocus());
    QStringList stops;
    // The limit ends the walk even if the chain never comes back to the login field. Step 0 is
    // that field itself, which is why the stop condition starts at step 1.
    for (int step = 0; step < 40; ++step) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (step > 0 && focused == field("loginField"))
            break;
        stops << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const std::string chain = stops.join(QStringLiteral(" > ")).toStdString();
    EXPECT_EQ(stops.mid(0, 3).join(QStringLiteral(" > ")).toStdString(),
              "loginField > passwordField > agentField")
        << chain;
    // Positions 0 to 2 are the three fields. An eye that Tab never reaches gives -1, which fails
    // this check as well.
    EXPECT_GT(stops.indexOf(QStringLiteral("passwordFieldEyeButton")), 2) << chain;
}

// The eye is worked by keyboard like any button: Tab reaches it with its focus mark, and Space or Enter there
// shows and hides the password, and sends nothing.
TEST_F(LoginTest, ThePasswordsEyeIsReachedByTabAndWorkedByItsKeys) {
    // Each key gets a freshly opened screen, so both rounds start with the password hidden.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Enter");
        openLogin();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        fillForm(QString::fromLatin1(agentEmail), QString::fromLatin1(agentPassword));
        // Cleared after the form is filled, so a request found below can come only from the Tabs
        // or the keys on the eye. The form is complete, so an Enter passed on to it would send it.
        server->clearRequests();
        auto* eye = find<QWidget>(QStringLiteral("passwordFieldEyeButton"));
        ASSERT_NE(eye, nullptr);
        ASSERT_TRUE(reachByTab(*eye));
        EXPECT_TRUE(showsFocusRing(*eye));
        EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Password) << "Tab showed it";
        QTest::keyClick(eye, key);
        settle();
        EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Normal);
        EXPECT_TRUE(eye->hasFocus());
        QTest::keyClick(eye, key);
        settle();
        EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(field("passwordField")->text(), agentPassword);
        EXPECT_TRUE(server->requestsTo("/api/authentication_token").empty()) << "the eye sent the form";
        EXPECT_FALSE(login()->isLoading());
    }
}

// The line gets its last two labels by looking up the current host in the deployment table, so the
// test enters the fake server's host there.
TEST_F(LoginTest, TheVersionLineNamesTheServerEnvironmentAndDomain) {
    auto& locator = ServiceLocator::instance();
    // A copy is changed and registered in place of the original, so whoever still holds the
    // earlier object sees no new entry.
    auto config = std::make_shared<DeploymentConfig>(*locator.get<DeploymentConfig>());
    config->hostsByDomainId["ovr_korva_staging"] = server->host();
    locator.registerSingleton<DeploymentConfig>(config);
    // Table and host are both set before the screen opens. With this entry the host gives the
    // labels "Staging" and "KORVA".
    settings->setAccessControlApiHost(server->host());
    openLogin();
    EXPECT_EQ(find<QLabel>(QStringLiteral("loginVersionLine"))->text(), "v2.8.1 (20801) - Staging - KORVA");

    // A host outside the table leaves both labels empty.
    settings->setAccessControlApiHost("elsewhere.invalid");
    openLogin();
    // The separators stay when the labels are empty, hence the two spaces between the dashes and
    // the one at the end.
    EXPECT_EQ(find<QLabel>(QStringLiteral("loginVersionLine"))->text(), "v2.8.1 (20801) -  - ");
}

} // namespace
} // namespace quorvel::test
