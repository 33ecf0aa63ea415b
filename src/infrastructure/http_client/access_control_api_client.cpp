#include "infrastructure/http_client/access_control_api_client.h"

#include "core/application/http_client/server_session_end.h"

#include "core/application/http_client/api_errors.h"
#include "core/platform/log.h"
#include "infrastructure/http_client/http_date.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cctype>

namespace quorvel {

namespace {

// Deletes the stored record of the key-value layer; its failure is logged, never thrown.
template <class Repository>
QCoro::Task<> forgetStored(std::shared_ptr<Repository> repository, std::string what) {
    try {
        if (auto record = co_await repository->findOne(std::string())) {
            co_await repository->remove(std::move(*record));
        }
    } catch (const std::exception& error) {
        log::e("The stored " + what + " could not be deleted", error.what());
    }
}

} // namespace

namespace {

constexpr const char* tlsRefusalProperty = "quorvelTlsRefusal";
const std::string authorizationHeader = "Authorization";
const std::string loginPath = "/api/authentication_token";
const std::string refreshPath = "/api/auth/refresh";

std::vector<std::string> splitAll(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return pieces;
        }
        start = at + 1;
    }
}

// What a token request gives when its session ended while it waited: nothing was stored.
Json sessionEnded() {
    return Json{{"code", "401"}, {"message", "Session ended"}};
}

// The answer body as a JSON object with "code" = the status.
Json withCode(const HttpAnswer& answer) {
    Json map = quorvel::json::parse(answer.body);
    map["code"] = answer.status;
    return map;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Form encoding: a blank becomes "+", everything but the unreserved characters is percent-encoded.
QByteArray formEncoded(const std::string& text) {
    return QUrl::toPercentEncoding(QString::fromStdString(text), " ").replace(' ', '+');
}

QByteArray formQuery(const QueryParameters& query) {
    QByteArray encoded;
    for (const auto& [name, value] : query) {
        if (!encoded.isEmpty()) {
            encoded += '&';
        }
        encoded += formEncoded(name) + '=' + formEncoded(value);
    }
    return encoded;
}

QUrl urlOf(const ApiAddress& address, const std::string& path, const QueryParameters& query) {
    QByteArray encoded = "https://" + QByteArray::fromStdString(address.authority) +
                         QByteArray::fromStdString(address.pathPrefix) + QByteArray::fromStdString(path);
    if (!query.empty()) {
        encoded += '?' + formQuery(query);
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// Qt joins several lines of one header with "\n" (set-cookie) or ", "; the cookie parser expects the
// set-cookie lines joined by "," with each line trimmed at its end.
std::vector<std::pair<std::string, std::string>> headersOf(const QNetworkReply& reply) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        const QByteArray lowerName = name.toLower();
        QByteArray text = value;
        if (lowerName == "set-cookie") {
            QList<QByteArray> lines = value.split('\n');
            for (auto& line : lines) {
                while (!line.isEmpty() && std::isspace(static_cast<unsigned char>(line.back()))) {
                    line.chop(1);
                }
            }
            text = lines.join(',');
        }
        headers.emplace_back(lowerName.toStdString(), text.toStdString());
    }
    return headers;
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

// Requests refused together renew together, with the same refresh token: the server takes the first and
// refuses the others. Only a round of renewals that all failed ends the session, and only its own session.
struct AccessControlApiClient::RefreshRound {
    std::uint64_t session = 0;
    int underWay = 0;
    bool refused = false;
    bool renewed = false;
};

// One renewal's place in its round: the round is settled when the renewal ends, however it ends.
class AccessControlApiClient::RefreshRoundEntry {
public:
    explicit RefreshRoundEntry(AccessControlApiClient& client)
        : _client(client), _round(client.joinRefreshRound()) {
        ++_round->underWay;
    }
    ~RefreshRoundEntry() {
        --_round->underWay;
        try {
            _client.settleRefreshRound(*_round);
        } catch (const std::exception& error) {
            log::e("The renewal round could not be settled", error.what());
        }
    }
    RefreshRoundEntry(const RefreshRoundEntry&) = delete;
    RefreshRoundEntry& operator=(const RefreshRoundEntry&) = delete;

    void refused() { _round->refused = true; }
    void renewed() { _round->renewed = true; }

private:
    AccessControlApiClient& _client;
    std::shared_ptr<RefreshRound> _round;
};

AccessControlApiClient::AccessControlApiClient(std::string host, Dependencies dependencies,
                                               std::chrono::milliseconds timeout)
    : _host(std::move(host)), _deps(std::move(dependencies)),
      _timeout(timeout), _defaultHeaders{{"Content-Type", "application/ld+json"},
                                         {"Accept", "application/ld+json"}},
      _tls(_deps.keyValues) {
    // Connection settings other than trust stay Qt's; cookies are read by hand, never kept or replayed.
    _manager->setCookieJar(nullptr);
    _manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    QObject::connect(
        _manager.get(), &QNetworkAccessManager::sslErrors, _manager.get(),
        [this](QNetworkReply* reply, const QList<QSslError>& errors) { onSslErrors(reply, errors); });
}

AccessControlApiClient::~AccessControlApiClient() {
    close();
}

void AccessControlApiClient::close() {
    if (!_manager)
        return;
    // Taken first: a caller resumed below that asks again is refused, never sent.
    const std::unique_ptr<QNetworkAccessManager> manager = std::move(_manager);
    // Requests still under way (a health request given up by its caller, a download running on by itself)
    // end now, so no coroutine is left waiting for an answer that can no longer come.
    const auto pending = manager->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : pending) {
        reply->abort();
    }
    if (!pending.isEmpty()) {
        // The waiting coroutines resume through queued calls on their replies, which die with the manager.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}

ApiAddress AccessControlApiClient::address() const {
    auto host = _deps.settings->accessControlApiHost();
    return ApiAddress::fromHost(host.empty() ? _host : host);
}

int AccessControlApiClient::addTrustedRootCertificates(const QByteArray& bytes) {
    return _tls.addTrustedRootCertificates(bytes);
}

void AccessControlApiClient::setDefaultHeader(const std::string& name, std::string value) {
    for (auto& [key, current] : _defaultHeaders) {
        if (sameName(key, name)) {
            current = std::move(value);
            return;
        }
    }
    _defaultHeaders.emplace_back(name, std::move(value));
}

void AccessControlApiClient::removeDefaultHeader(const std::string& name) {
    std::erase_if(_defaultHeaders, [&](const auto& entry) { return sameName(entry.first, name); });
}

void AccessControlApiClient::forgetToken() {
    removeDefaultHeader(authorizationHeader);
    ++_session;
}

bool AccessControlApiClient::stillCurrent(std::uint64_t session, const char* what) const {
    if (session == _session) {
        return true;
    }
    log::w(std::string(what) + " was answered after its session ended: the answer is dropped");
    return false;
}

QCoro::Task<HttpAnswer> AccessControlApiClient::get(std::string path, QueryParameters query) {
    return send(Method::get, std::move(path), std::move(query), std::nullopt);
}

QCoro::Task<HttpAnswer> AccessControlApiClient::post(std::string path, std::string jsonBody,
                                                     QueryParameters query) {
    return send(Method::post, std::move(path), std::move(query), std::move(jsonBody));
}

QCoro::Task<HttpAnswer> AccessControlApiClient::send(Method method, std::string path, QueryParameters query,
                                                     std::optional<std::string> body) {
    if (!_manager) {
        throw TransportError("No request is sent: the program is closing");
    }
    const QUrl url = urlOf(address(), path, query);
    if (!url.isValid()) {
        throw TransportError("Invalid server address: " + url.errorString().toStdString());
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : _defaultHeaders) {
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    // Sent even when empty: Qt drops a header only for a null value.
    const std::string appInfo = _deps.settings->httpXAppInfo();
    request.setRawHeader("x-app-info", QByteArray(appInfo.c_str(), qsizetype(appInfo.size())));
    request.setSslConfiguration(_tls.configuration());
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        method == Method::get ? _manager->get(request)
                              : _manager->post(request, QByteArray::fromStdString(*body)));
    QNetworkReply* const raw = reply.get();

    bool timedOut = false;
    auto timer = _deps.timers->createTimer();
    QObject::connect(timer.get(), &Timer::timeout, raw, [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    });
    timer->start(_timeout, true);
    co_await qCoro(raw).waitForFinished();
    timer->stop();

    if (timedOut) {
        throw ApiError::timeout();
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const QVariant refusal = raw->property(tlsRefusalProperty);
        throw TransportError(refusal.isValid()
                                 ? refusal.toString().toStdString()
                                 : "No answer from the server: " + raw->errorString().toStdString());
    }
    co_return HttpAnswer{status.toInt(), headersOf(*raw), raw->readAll().toStdString()};
}

void AccessControlApiClient::onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors) {
    const QString host = reply->url().host();
    // The peer's own certificate is judged, never one that an error names: that may be any certificate of
    // the chain the peer sent.
    const QSslCertificate leaf = reply->sslConfiguration().peerCertificate();
    switch (_tls.judge(host, leaf, errors, _deps.settings->allowBadCertificates())) {
    case TlsTrust::Verdict::accept:
        reply->ignoreSslErrors(errors);
        break;
    case TlsTrust::Verdict::refuseChangedPin:
        reply->setProperty(tlsRefusalProperty, TlsTrust::changedPinMessage(host));
        break;
    case TlsTrust::Verdict::refuse:
        break;
    }
}

QCoro::Task<HttpAnswer> AccessControlApiClient::getHealthResponse() {
    return get("/_health");
}

QCoro::Task<bool> AccessControlApiClient::testConnection() {
    try {
        const auto answer = co_await getHealthResponse();
        co_return answer.status == 200;
    } catch (const std::exception&) {
        co_return false;
    }
}

Token AccessControlApiClient::getToken(const HttpAnswer& answer) {
    Token pair;
    if (!answer.hasHeader("set-cookie")) {
        return pair;
    }
    std::string cookies = answer.header("set-cookie");
    // ", " only occurs inside an expiry date; "," separates the cookies.
    for (auto at = cookies.find(", "); at != std::string::npos; at = cookies.find(", ", at)) {
        cookies.replace(at, 2, " ");
    }
    for (const auto& cookie : splitAll(cookies, ',')) {
        for (const auto& part : splitAll(cookie, ';')) {
            // The value runs to the end of the part: a token may end in "=" padding.
            const auto equals = part.find('=');
            if (equals == std::string::npos) {
                continue;
            }
            const auto name = part.substr(0, equals);
            if (name == "BEARER") {
                pair.token = part.substr(equals + 1);
            } else if (name == "refresh_token") {
                pair.refreshToken = part.substr(equals + 1);
            }
        }
    }
    return pair;
}

void AccessControlApiClient::takeTokens(const HttpAnswer& answer, const char* what) {
    const Token pair = getToken(answer);
    if (pair.token.empty() || pair.refreshToken.empty()) {
        throw ApiError(std::string(what) + " answered without its token cookies", answer.status);
    }
    auto storing = _deps.tokens->insert(pair); // not waited for
    setDefaultHeader(authorizationHeader, "Bearer " + pair.token);
}

QCoro::Task<Json> AccessControlApiClient::connect(std::string login, std::string password) {
    removeDefaultHeader(authorizationHeader);
    const std::uint64_t session = ++_session;
    Json body;
    body["email"] = std::move(login);
    body["password"] = std::move(password);
    const HttpAnswer answer = co_await post(loginPath, body.dump());
    if (!stillCurrent(session, "The login")) {
        co_return sessionEnded();
    }
    if (answer.status == 200) {
        takeTokens(answer, "The login");
    }
    co_return withCode(answer);
}

QCoro::Task<Json> AccessControlApiClient::refreshToken() {
    const std::uint64_t session = _session;
    std::optional<Token> stored = co_await _deps.tokens->findOne("id");
    if (!stored) {
        co_return Json{{"code", "401"}, {"message", "No Token for refresh"}};
    }
    if (!stillCurrent(session, "The token refresh")) {
        co_return sessionEnded();
    }
    removeDefaultHeader(authorizationHeader);
    Json body;
    body["refresh_token"] = stored->refreshToken;
    RefreshRoundEntry round(*this);
    const HttpAnswer answer = co_await post(refreshPath, body.dump());
    if (!stillCurrent(session, "The token refresh")) {
        co_return sessionEnded();
    }
    if (answer.status == 200) {
        takeTokens(answer, "The token refresh");
        round.renewed();
        updateUser(quorvel::json::parse(answer.body));
    } else {
        log::e("REFRESH TOKEN ERROR ", Json{{"code", std::to_string(answer.status)}}.dump());
        if (answer.status == 401) {
            round.refused();
        }
    }
    co_return withCode(answer);
}

std::shared_ptr<AccessControlApiClient::RefreshRound> AccessControlApiClient::joinRefreshRound() {
    if (!_refreshRound || _refreshRound->session != _session) {
        _refreshRound = std::make_shared<RefreshRound>(RefreshRound{.session = _session});
    }
    return _refreshRound;
}

void AccessControlApiClient::settleRefreshRound(RefreshRound& round) {
    if (round.underWay > 0) {
        return;
    }
    if (_refreshRound.get() == &round) {
        _refreshRound.reset();
    }
    // A round that outlived its session ends nothing: the session now current is another one.
    if (round.session == _session && round.refused && !round.renewed) {
        endSessionRefusedByServer();
    }
}

void AccessControlApiClient::endSessionRefusedByServer() {
    // The session is gone on the server: no request may go out under it, and the next start asks for a
    // login. The choices of the device and its stamps stay.
    log::w("The server refused the token's renewal: the agent must log in again");
    forgetToken();
    auto forgettingToken = forgetStored(_deps.tokens, "token");
    auto forgettingUser = forgetStored(_deps.users, "user");
    if (_deps.sessionEnd) {
        _deps.sessionEnd->notifyEnded();
    }
}

void AccessControlApiClient::updateUser(const Json& answer) {
    if (!answer.is_object() || !answer.contains("user") || !answer["user"].is_object()) {
        throw JsonReadError("The refresh answer has no \"user\" object");
    }
    auto storing = _deps.users->insert(User::fromJson(answer["user"])); // not waited for
}

QCoro::Task<bool> AccessControlApiClient::reconnect() {
    try {
        std::optional<Token> stored = co_await _deps.tokens->findOne("id");
        if (!stored) {
            co_return false;
        }
        const Json answer = co_await refreshToken();
        const auto code = answer.find("code");
        co_return code != answer.end() && code->is_number_integer() && code->get<int>() == 200;
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<DateTime> AccessControlApiClient::fetchServerDateUtc() {
    try {
        const HttpAnswer answer = co_await getHealthResponse();
        if (const auto date = parseHttpDate(answer.header("date"))) {
            co_return *date;
        }
    } catch (const std::exception&) {
        // The local clock stands in.
    }
    co_return DateTime::fromMicros(_deps.clock->nowMicros(), true);
}

} // namespace quorvel
