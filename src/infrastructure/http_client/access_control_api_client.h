#pragma once

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/http_client/api_client_settings.h"
#include "core/application/persistence/key_value_storage_interface.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "infrastructure/http_client/tls_trust.h"

#include <QByteArray>
#include <QNetworkAccessManager>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QNetworkReply;

namespace quorvel {

class ServerSessionEnd;

class AccessControlApiClient : public AccessControlApiClientInterface {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{60'000};

    struct Dependencies {
        std::shared_ptr<ApiClientSettings> settings;
        std::shared_ptr<TokenRepositoryInterface> tokens; // key-value layer
        std::shared_ptr<UserRepositoryInterface> users;   // key-value layer
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<KeyValueStorageInterface> keyValues; // keeps the pinned server certificates
        std::shared_ptr<ServerSessionEnd> sessionEnd;        // told when the server refuses a renewal
    };

    // host: the default server host, used while the host setting is empty.
    AccessControlApiClient(std::string host, Dependencies dependencies,
                           std::chrono::milliseconds timeout = defaultTimeout);
    ~AccessControlApiClient() override;

    ApiAddress address() const override;
    QCoro::Task<HttpAnswer> get(std::string path, QueryParameters query = {}) override;
    QCoro::Task<HttpAnswer> post(std::string path, std::string jsonBody, QueryParameters query = {}) override;
    QCoro::Task<Json> connect(std::string login, std::string password) override;
    QCoro::Task<Json> refreshToken() override;
    QCoro::Task<bool> reconnect() override;
    QCoro::Task<bool> testConnection() override;
    QCoro::Task<DateTime> fetchServerDateUtc() override;
    void forgetToken() override;
    // The program is closing: requests under way end now with a transport error, later ones are refused, and
    // the connection thread ends while the application object still exists (a thread left connecting reaches
    // the application's objects as they go).
    void close();
    std::uint64_t currentSession() const override { return _session; }

    // The token pair from the answer's "set-cookie" lines (joined by ","); "" for what is missing.
    static Token getToken(const HttpAnswer& answer);

    // Stores the "user" object of a refresh answer as the current user.
    void updateUser(const Json& answer);
    // The server refused a renewal: the session ends here too.
    void endSessionRefusedByServer();

    // GET of the path prefix + "/_health".
    QCoro::Task<HttpAnswer> getHealthResponse();

    // Trusts the root certificates in these PEM or DER bytes from now on; returns how many were added.
    int addTrustedRootCertificates(const QByteArray& bytes);

    // The trust of every request of the client, for another connection that must trust the same servers.
    QSslConfiguration sslConfiguration() const { return _tls.configuration(); }
    // Judges a failed certificate verification as a request of the client would be judged.
    void judgeSslErrors(QNetworkReply* reply, const QList<QSslError>& errors) { onSslErrors(reply, errors); }

    // The headers put on every request, in order; "Authorization" only after a login or refresh.
    const std::vector<std::pair<std::string, std::string>>& defaultHeaders() const { return _defaultHeaders; }

protected:
    void setDefaultHeader(const std::string& name, std::string value);
    void removeDefaultHeader(const std::string& name);

private:
    struct RefreshRound;
    class RefreshRoundEntry;

    enum class Method { get, post };
    QCoro::Task<HttpAnswer> send(Method method, std::string path, QueryParameters query,
                                 std::optional<std::string> body);
    void onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    // Reads the token pair of a 200 answer, stores it and sends it from now on.
    void takeTokens(const HttpAnswer& answer, const char* what);
    // Whether the session that asked for a token answer is still the current one; logs the answer dropped.
    bool stillCurrent(std::uint64_t session, const char* what) const;
    // The round of renewals of the current session, opened by its first renewal.
    std::shared_ptr<RefreshRound> joinRefreshRound();
    // Once no renewal of the round is under way: ends the session when the round's renewals were refused
    // and none took, provided the round's session is still the current one.
    void settleRefreshRound(RefreshRound& round);

    std::string _host;
    Dependencies _deps;
    std::chrono::milliseconds _timeout;
    std::vector<std::pair<std::string, std::string>> _defaultHeaders;
    // Renewed by each login and by forgetToken (a log-out, a change of server): a token answer that comes
    // back to another session than the one that asked must not bring the old session back.
    std::uint64_t _session = 0;
    std::shared_ptr<RefreshRound> _refreshRound;
    TlsTrust _tls;
    // None once closed.
    std::unique_ptr<QNetworkAccessManager> _manager = std::make_unique<QNetworkAccessManager>();
};

} // namespace quorvel
