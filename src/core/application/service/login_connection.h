#pragma once

#include "core/application/service/kept_configuration.h"
#include "core/domain/json/record_json.h"
#include "core/domain/model/user.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class AccessControlApiClientInterface;
class CurrentDeviceManager;
class SettingsManager;
class TokenRepositoryInterface;
class UserRepositoryInterface;

// How a connection ended; every outcome but `connected` is shown to the agent as a warning.
enum class LoginOutcome {
    connected,
    refusedCredentials, // 401
    serverError,        // an answer without the token's expiry or its user
    connectionError,    // no answer, or a body that is not JSON
    refusedUser,        // inactive, or without a scanning role
    deviceError,        // the device registration or a later step failed
    superseded,         // a later login, a log-out or a change of server took over meanwhile: nothing shown
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::connectionError;
    // The server's answer as text, for `serverError`.
    std::string answer;
    // Connected as the same account on the same server as the last time, with a complete setup kept: the
    // agent goes back to it rather than through the tutorial.
    bool resumesKeptConfiguration = false;
};

// The connection of the login screen, without its widgets: log in, check the user, register this computer,
// store the agent, the x-app-info text, the user and the default agent name, and remember which account on
// which server connected. A connection that fails leaves no session behind: the client forgets its token and
// what this attempt stored of token and user goes. A connection whose session was replaced while it waited
// stores and forgets nothing: the session now current belongs to someone else.
class LoginConnection {
public:
    // Draws the number of the default agent name, from 0 to `bound` - 1.
    using RandomSource = std::function<int(int bound)>;

    struct Services {
        std::shared_ptr<AccessControlApiClientInterface> client;
        std::shared_ptr<CurrentDeviceManager> devices;
        std::shared_ptr<UserRepositoryInterface> users;   // key-value layer
        std::shared_ptr<TokenRepositoryInterface> tokens; // key-value layer
        std::shared_ptr<SettingsManager> settings;
        RandomSource random;
        KeptConfiguration::Services keptConfiguration;

        // From the service locator, with the system's secure random source.
        static Services fromLocator();
    };

    explicit LoginConnection(Services services);

    // `login` is sent trimmed, `password` as typed, `agent` goes through the agent-name cleaning.
    QCoro::Task<LoginResult> run(std::string login, std::string password, std::string agent);

    // True when the user is active and holds a scanning role.
    static bool checkUser(const User& user);

private:
    QCoro::Task<LoginResult> attempt(std::string login, std::string password, std::string agent);
    QCoro::Task<> storeConnection(const Json& answer, const std::string& agent);
    // Writes the account of this connection; true when the last connection was the same account on the
    // same server.
    bool rememberAccount(const User& user);
    QCoro::Task<> forgetSession();
    // True when the session this login opened is no longer the client's current one.
    bool superseded() const;

    Services _services;
    bool _userStored = false;
    std::optional<std::uint64_t> _session;
};

} // namespace quorvel
