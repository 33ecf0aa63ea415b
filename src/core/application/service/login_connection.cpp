/*
 * Takes one login from the request to the stored connection and reports how it ended as an
 * outcome. `run` wraps `attempt`, which sends the credentials, checks the answer and its user,
 * then has `storeConnection` register the device and write the settings and the user. Unless that
 * ends connected, `run` removes the token and whatever user was written. The session number taken
 * as the request leaves is compared again after the long waits, so an overtaken login stops before
 * touching state that now belongs to another session. `_session` and `_userStored` describe the
 * latest run, which resets both.
 */
#include "core/application/service/login_connection.h"

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/http_client/x_app_info.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/current_device_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/package_info.h"
#include "core/platform/service_locator.h"
#include "core/platform/type_name.h"

#include <QRandomGenerator>
#include <QString>

#include <exception>
#include <stdexcept>

namespace quorvel {

namespace {

// The default agent number runs from 100000 to 999998.
constexpr int kDefaultAgentDraws = 899999;
constexpr int kDefaultAgentBase = 100000;

std::string trimmedLogin(const std::string& login) {
    return QString::fromStdString(login).trimmed().toStdString();
}

// Deletes the record a key-value repository holds, if any; a failure is logged, the refusal goes on.
template <class Repository>
QCoro::Task<> removeStoredRecord(std::shared_ptr<Repository> repository, std::string what) {
    try {
        // The record is read first because `remove` takes the stored object itself; with nothing
        // stored, nothing is removed.
        auto reading = repository->findOne("id");
        auto stored = co_await std::move(reading);
        if (stored) {
            auto removing = repository->remove(*stored);
            co_await std::move(removing);
        }
    } catch (const std::exception& error) {
        log::e("Login - the " + what + " of the refused connection could not be deleted", error.what());
    }
}

// The type is tested before the value is read, so a missing code or one sent as text, such as
// "401", is no match instead of an exception.
bool answerCodeIs(const Json& answer, int code) {
    const auto found = answer.find("code");
    return found != answer.end() && found->is_number_integer() && found->get<int>() == code;
}

} // namespace

LoginConnection::Services LoginConnection::Services::fromLocator() {
    auto& locator = ServiceLocator::instance();
    return {locator.get<AccessControlApiClientInterface>(),
            locator.get<CurrentDeviceManager>(),
            locator.get<UserRepositoryInterface>("keyValue"),
            locator.get<TokenRepositoryInterface>("keyValue"),
            locator.get<SettingsManager>(),
            [](int bound) { return int(QRandomGenerator::system()->bounded(bound)); },
            {.chosenZone = locator.get<ZoneRepositoryInterface>("keyValue"),
             .chosenGate = locator.get<GateRepositoryInterface>("keyValue"),
             .localGates = locator.get<GateRepositoryInterface>("database"),
             .localEvents = locator.get<EventRepositoryInterface>("database"),
             .settings = locator.get<SettingsManager>()}};
}

LoginConnection::LoginConnection(Services services) : _services(std::move(services)) {}

bool LoginConnection::checkUser(const User& user) {
    // Missing and empty roles are refused alike, so `isScanRoleAllowed` is asked just about an
    // active user with at least one role.
    if (user.active != true || !user.roles || user.roles->empty())
        return false;
    return user.isScanRoleAllowed();
}

QCoro::Task<LoginResult> LoginConnection::run(std::string login, std::string password, std::string agent) {
    _userStored = false;
    _session.reset();
    LoginResult result;
    std::exception_ptr unexpected;
    try {
        auto attempting = attempt(std::move(login), std::move(password), std::move(agent));
        result = co_await std::move(attempting);
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (unexpected) {
        log::e("Login - the connection failed unexpectedly", errorText(unexpected));
        // `attempt` turns the failures it foresees into outcomes itself; what escapes it becomes a
        // device error here and still goes through the session test and the clean-up below.
        result = {LoginOutcome::deviceError, {}};
    }
    if (superseded()) {
        // Its clean-up would end the session that replaced it, its success would mix two sessions.
        log::w("Login - another session took over while this login waited: its outcome is dropped");
        co_return LoginResult{LoginOutcome::superseded, {}};
    }
    if (result.outcome != LoginOutcome::connected) {
        // The client stored the token before the checks: a refused login must not keep a usable session.
        auto forgetting = forgetSession();
        co_await std::move(forgetting);
    }
    co_return result;
}

QCoro::Task<LoginResult> LoginConnection::attempt(std::string login, std::string password,
                                                  std::string agent) {
    Json answer;
    try {
        // The call and its await are kept apart so that the session number can be read between
        // them. Read after the answer, it could already be that of a newer session, and
        // `superseded` would then miss the change.
        auto connecting = _services.client->connect(trimmedLogin(login), std::move(password));
        // The login opened its session as it was sent.
        _session = _services.client->currentSession();
        answer = co_await std::move(connecting);
    } catch (const std::exception& error) {
        log::w(std::string("LOGIN ERROR : Connection refused (") + error.what() + ")");
        co_return LoginResult{LoginOutcome::connectionError, {}};
    }

    // Refused credentials come as an ordinary answer with a code in its body. This test precedes
    // the one for missing fields, which would report the same answer as a server error.
    if (answerCodeIs(answer, 401)) {
        log::w("LOGIN ERROR : Connection refused (" + answer.dump() + ")");
        co_return LoginResult{LoginOutcome::refusedCredentials, {}};
    }
    // Without its user the answer cannot open a session: the same server error as a missing expiry.
    const auto user = answer.find("user");
    if (!answer.contains("tokenExpiresAt") || user == answer.end() || !user->is_object())
        co_return LoginResult{LoginOutcome::serverError, answer.dump()};

    User connected;
    try {
        connected = User::fromJson(*user);
    } catch (const std::exception& error) {
        log::w(std::string("LOGIN ERROR : unreadable user (") + error.what() + ")");
        co_return LoginResult{LoginOutcome::serverError, answer.dump()};
    }
    // Checked before `storeConnection`, so a refused user registers no device and writes no
    // settings.
    if (!checkUser(connected))
        co_return LoginResult{LoginOutcome::refusedUser, {}};

    try {
        auto storing = storeConnection(answer, agent);
        co_await std::move(storing);
    } catch (const std::exception& error) {
        log::w(std::string("LOGIN ERROR : device registration or storage failed (") + error.what() + ")");
        co_return LoginResult{LoginOutcome::deviceError, {}};
    }
    // `storeConnection` returns normally when it finds itself overtaken, so the test is repeated
    // here; without it the login would count as connected and its account would be remembered.
    if (superseded())
        co_return LoginResult{LoginOutcome::superseded, {}};
    LoginResult connectedResult{LoginOutcome::connected, {}};
    if (rememberAccount(connected)) {
        KeptConfiguration kept(_services.keptConfiguration);
        auto checking = kept.isComplete();
        connectedResult.resumesKeptConfiguration = co_await std::move(checking);
        if (connectedResult.resumesKeptConfiguration)
            log::i("Login - the same account on the same server: back to its kept configuration");
    }
    co_return connectedResult;
}

bool LoginConnection::rememberAccount(const User& user) {
    SettingsManager& settings = *_services.settings;
    const std::string account = Json{{"host", settings.getAccessControlApiHost()},
                                     {"id", user.id.value_or("")},
                                     {"username", user.username.value_or("")}}
                                    .dump();
    // Compared before the write below; the other way round, every login would look like a return
    // of the same account. Equal accounts give equal text because the three fields are written the
    // same way each time.
    const bool same = settings.getLastConnectedAccount() == account;
    settings.setLastConnectedAccount(account);
    return same;
}

QCoro::Task<> LoginConnection::storeConnection(const Json& answer, const std::string& agent) {
    // `attempt` has already made sure that "user" is there and is an object, which this direct
    // access relies on.
    const User user = User::fromJson(answer["user"]);
    // The default agent name is made of the username: without one, no device is registered for nothing.
    if (!user.username || user.username->empty())
        throw std::runtime_error("the user has no username");
    auto registering = _services.devices->getCurrentDevice(
        {.reset = true, .withExternalCheck = true, .keepRegistered = false});
    const Device device = co_await std::move(registering);
    // The registration may take long enough for another session to start. Leaving here keeps the
    // device, agent and user of that session from being overwritten.
    if (superseded())
        co_return;
    _services.devices->keep(device);
    log::i("My device : " + device.toJson().dump());

    SettingsManager& settings = *_services.settings;
    settings.setAgent(agent);
    // The agent is read back rather than reused, so the x-app-info text carries the name as the
    // settings return it, not as it was typed.
    const std::string cleanAgent = settings.getAgent(false);
    settings.setHttpXAppInfo(xAppInfoText(PackageInfo::fromApplication(), device, cleanAgent));

    auto storingUser = _services.users->insert(user);
    co_await std::move(storingUser);
    // Set once the insert has succeeded: after a failed one, `forgetSession` leaves the stored
    // user alone.
    _userStored = true;

    // A draw of 42 for the username "anna" gives "anna_100042"; the base keeps the number at six
    // digits.
    const int drawn = _services.random(kDefaultAgentDraws);
    settings.setDefaultAgent(*user.username + "_" + std::to_string(drawn + kDefaultAgentBase));
}

// False as long as no session is recorded, so a login that failed before getting its number is
// still cleaned up by `run`.
bool LoginConnection::superseded() const {
    return _session && *_session != _services.client->currentSession();
}

// The client drops its token before the stored copy is deleted. The user goes only when this run
// wrote it, so a refusal before that point leaves an earlier user record in place.
QCoro::Task<> LoginConnection::forgetSession() {
    _services.client->forgetToken();
    auto forgettingToken = removeStoredRecord(_services.tokens, "token");
    co_await std::move(forgettingToken);
    if (_userStored) {
        auto forgettingUser = removeStoredRecord(_services.users, "user");
        co_await std::move(forgettingUser);
        _userStored = false;
    }
}

} // namespace quorvel
