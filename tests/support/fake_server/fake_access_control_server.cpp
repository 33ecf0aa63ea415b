#include "tests/support/fake_server/fake_access_control_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLocale>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <stdexcept>
#include <utility>

namespace quorvel::test {

namespace {

// Throws with the path in the message rather than returning empty bytes, so a missing test file is
// named at once instead of showing up later as a bad certificate.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Cannot read " + path.toStdString());
    }
    return file.readAll();
}

QString tlsFile(const char* name) {
    return QStringLiteral(QUORVEL_TEST_DATA_DIR "/tls/") + QLatin1String(name);
}

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        return "OTHER";
    }
}

// Splits on '&' and '=' before decoding, so an encoded "%26" or "%3D" stays inside its name or
// value. Order and repeated names are kept.
QList<QPair<QString, QString>> decodeFormQuery(const QByteArray& raw) {
    QList<QPair<QString, QString>> items;
    // Splitting an empty array gives one empty element, which would be recorded as a nameless
    // parameter.
    if (raw.isEmpty()) {
        return items;
    }
    for (const QByteArray& pair : raw.split('&')) {
        // Only the first '=' separates: "a=b=c" gives "a" and "b=c", and "a" alone gives "a" with
        // an empty value.
        const auto equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // '+' becomes a space before percent-decoding, so an encoded plus survives: "a+b%2Bc"
        // gives "a b+c". In the other order both would end as spaces.
        items.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name.replace('+', ' '))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value.replace('+', ' ')))});
    }
    return items;
}

// The C locale keeps day and month names in English on any machine. 'GMT' is quoted literal text,
// so the time must be converted to UTC first.
QByteArray httpDate(const QDateTime& time) {
    return QLocale::c().toString(time.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1();
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The connection stays open after the answer, so the client relies on Content-Length, counted in
// bytes of the body, to know where it ends. The extra headers follow the fixed ones and are
// written one by one, which lets a name such as "Set-Cookie" repeat.
void writeAnswer(QTcpSocket* socket, const FakeAnswer& answer) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& [name, value] : answer.headers) {
        out += name + ": " + value + "\r\n";
    }
    out += "\r\n" + answer.body;
    socket->write(out);
}

FakeAnswer jsonAnswer(int status, const Json& body) {
    return FakeAnswer{status, QByteArray::fromStdString(body.dump()), "application/ld+json", {}};
}

} // namespace

// Header names are compared without regard to case, and the first match wins. An absent header and
// an empty one both give "", so use hasHeader() to tell them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QStringList RecordedRequest::queryNames() const {
    QStringList names;
    for (const auto& item : query) {
        names.append(item.first);
    }
    return names;
}

// Throws when the body is not valid JSON, an empty body included. The endpoints here catch that
// and answer 400.
Json RecordedRequest::json() const {
    return Json::parse(body.toStdString());
}

// `times` keeps its default of 1, so the fault is used up by one request unless always() is
// chained to it.
Fault Fault::status(int status, QByteArray body, QByteArray contentType) {
    Fault fault;
    fault.answer = FakeAnswer{status, std::move(body), std::move(contentType), {}};
    return fault;
}

// The request is still recorded and its socket is left open, so the client waits until its own
// timeout.
Fault Fault::hang() {
    Fault fault;
    fault.noAnswer = true;
    return fault;
}

Fault Fault::drop() {
    Fault fault;
    fault.dropConnection = true;
    return fault;
}

// `answer` stays empty, so the normal answer is worked out when the request arrives and only the
// writing waits.
Fault Fault::delayed(std::chrono::milliseconds delay) {
    Fault fault;
    fault.delay = delay;
    return fault;
}

Fault Fault::held() {
    Fault fault;
    fault.holdAnswer = true;
    return fault;
}

TlsIdentity TlsIdentity::trusted() {
    return {tlsFile("server.pem"), tlsFile("server.key")};
}

TlsIdentity TlsIdentity::untrusted() {
    return {tlsFile("other_server.pem"), tlsFile("other_server.key")};
}

TlsIdentity TlsIdentity::wrongHost() {
    return {tlsFile("wrong_host.pem"), tlsFile("wrong_host.key")};
}

TlsIdentity TlsIdentity::selfSigned() {
    return {tlsFile("self_signed.pem"), tlsFile("self_signed.key")};
}

TlsIdentity TlsIdentity::impersonatingSelfSigned() {
    return {tlsFile("attacker_chain.pem"), tlsFile("attacker.key")};
}

// The key is read as RSA, so a key of another kind loads as null and is refused here. sslSetup()
// has to come before listen(), which decides from it whether the listening socket speaks TLS.
FakeAccessControlServer::FakeAccessControlServer(const TlsIdentity& identity, quint16 port) {
    const auto chain = QSslCertificate::fromData(readFile(identity.certificateFile), QSsl::Pem);
    const QSslKey key(readFile(identity.keyFile), QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull() || key.isNull()) {
        throw std::runtime_error("Cannot load the fake server's certificate or key");
    }
    QSslConfiguration configuration;
    configuration.setLocalCertificateChain(chain); // the leaf first, then what the server sends with it
    configuration.setPrivateKey(key);
    sslSetup(configuration);
    // Port 0 lets the system choose a free one, so the port actually taken is kept for host(). A
    // result of 0 means that listening failed.
    _port = listen(QHostAddress::LocalHost, port);
    if (_port == 0) {
        throw std::runtime_error(port == 0 ? std::string("Cannot listen on 127.0.0.1")
                                           : "Cannot listen on 127.0.0.1:" + std::to_string(port) +
                                                 " (is the port in use?)");
    }
}

FakeAccessControlServer::~FakeAccessControlServer() = default;

std::string FakeAccessControlServer::host() const {
    return "127.0.0.1:" + std::to_string(_port) + _pathPrefix.toStdString();
}

QByteArray FakeAccessControlServer::caCertificate() {
    return readFile(tlsFile("ca.pem"));
}

QByteArray FakeAccessControlServer::untrustedCaCertificate() {
    return readFile(tlsFile("other_ca.pem"));
}

// Compares the decoded path, without the prefix or the query. The result holds copies, so it stays
// usable while further requests are recorded.
std::vector<RecordedRequest> FakeAccessControlServer::requestsTo(const QString& path) const {
    std::vector<RecordedRequest> matching;
    for (const auto& request : _requests) {
        if (request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

// `count` is the total since the last clearRequests(), not the number of new requests: with 3
// already recorded, waiting for one more takes a count of 4.
bool FakeAccessControlServer::waitForRequests(std::size_t count) {
    // The library links no test framework: the wait of QTest::qWaitFor, by hand.
    const QDeadlineTimer deadline(5000);
    while (_requests.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() does not handle deferred deletions when no event loop is running, so
        // objects given to deleteLater() during the wait would pile up without this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return _requests.size() >= count;
}

// The list is emptied before anything is written, so an answer goes out once even if this is
// called again. A socket destroyed in the meantime has become null and is skipped.
void FakeAccessControlServer::releaseHeldAnswers() {
    auto held = std::exchange(_heldAnswers, {});
    for (auto& [socket, answer] : held) {
        if (socket) {
            writeAnswer(socket, answer);
        }
    }
}

// Faults are kept in the order added, and the earliest match is taken first, so several for one
// path play out as a sequence. An empty method matches any method.
void FakeAccessControlServer::addFault(const QByteArray& method, const QString& path, Fault fault) {
    _faults.push_back({method, path, std::move(fault)});
}

// An e-mail already known gets the new password and user. Refresh tokens issued earlier keep the
// user as it was when they were issued.
void FakeAccessControlServer::addUser(const std::string& email, const std::string& password, Json user) {
    _accounts[email] = Account{password, std::move(user)};
}

// Refresh tokens are left alone, so a client can still recover through the refresh endpoint.
// forgetSessions() forces a new login.
void FakeAccessControlServer::expireTokens() {
    _validTokens.clear();
}

void FakeAccessControlServer::forgetSessions() {
    _validTokens.clear();
    _refreshTokens.clear();
}

void FakeAccessControlServer::setCollection(const QString& endpoint, std::vector<Json> items) {
    _collections[endpoint] = std::move(items);
}

// Returning true tells Qt that the request is taken, even when nothing has been written yet or
// ever will be.
bool FakeAccessControlServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.rawPath = request.url().path(QUrl::FullyEncoded).toUtf8();
    recorded.rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
    recorded.query = decodeFormQuery(recorded.rawQuery);
    recorded.headers = request.headers();
    recorded.body = request.body();
    QString path = request.url().path(QUrl::FullyDecoded);
    // The '/' after the prefix is required: with "/edge", "/edge/api/x" becomes "/api/x" while
    // "/edgeful/x" is left whole. A path without the prefix is routed as it stands.
    if (!_pathPrefix.isEmpty() && path.startsWith(_pathPrefix + '/')) {
        path = path.mid(_pathPrefix.size());
    }
    recorded.path = path;
    // Recorded before any fault applies, so dropped and unanswered requests count in requests()
    // and waitForRequests() too.
    _requests.push_back(recorded);

    const auto fault = takeFault(recorded);
    if (fault && fault->dropConnection) {
        socket->abort();
        return true;
    }
    if (fault && fault->noAnswer) {
        return true;
    }
    // For a held or delayed fault the normal work happens now, so tokens are issued and items
    // stored before the client hears of it. A fault with its own answer skips that work. `this->`
    // is needed because the local variable hides the method.
    FakeAnswer answer = fault && fault->answer ? *fault->answer : this->answer(recorded);
    if (fault && fault->holdAnswer) {
        _heldAnswers.emplace_back(socket, std::move(answer));
        return true;
    }
    if (fault && fault->delay.count() > 0) {
        // The client may hang up before the timer fires, so the socket is watched rather than held
        // as a plain pointer. Passing `this` as context cancels the timer if the server is
        // destroyed first.
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(fault->delay, this, [target, answer] {
            if (target) {
                writeAnswer(target, answer);
            }
        });
        return true;
    }
    writeAnswer(socket, answer);
    return true;
}

void FakeAccessControlServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    writeAnswer(socket, jsonAnswer(404, {{"hydra:description", "No route"}}));
}

// Takes the first fault that matches and uses up one of its `times`: 2 serves two requests and is
// then removed, while -1 is not counted down and stays until clearFaults().
std::optional<Fault> FakeAccessControlServer::takeFault(const RecordedRequest& request) {
    for (auto it = _faults.begin(); it != _faults.end(); ++it) {
        const bool methodMatches = it->method.isEmpty() || it->method == request.method;
        const bool pathMatches =
            it->path.endsWith('*') ? request.path.startsWith(it->path.chopped(1)) : request.path == it->path;
        if (!methodMatches || !pathMatches) {
            continue;
        }
        // Copied first, because erasing the entry destroys the fault that `it` points to.
        Fault fault = it->fault;
        if (it->fault.times > 0 && --it->fault.times == 0) {
            _faults.erase(it);
        }
        return fault;
    }
    return std::nullopt;
}

// The order matters. Health, login and refresh come before the authorization check, since a client
// without a valid token must reach them. Added routes come after it and before the collections, so
// a route can take over a collection's path but needs a token while authorization is required.
FakeAnswer FakeAccessControlServer::answer(const RecordedRequest& request) {
    if (request.path == "/_health") {
        return health();
    }
    if (request.method == "POST" && request.path == "/api/authentication_token") {
        return login(request);
    }
    if (request.method == "POST" && request.path == "/api/auth/refresh") {
        return refresh(request);
    }
    if (_requireAuthorization && !isAuthorized(request)) {
        return jsonAnswer(401, {{"code", 401}, {"message", "Invalid JWT Token"}});
    }
    for (const auto& route : _routes) {
        if (auto routed = route(request)) {
            return *routed;
        }
    }
    if (auto found = resource(request)) {
        return *found;
    }
    return jsonAnswer(404, {{"hydra:description", "No route found for " + request.path.toStdString()}});
}

std::string FakeAccessControlServer::now() const {
    QDateTime told = QLocale::c().toDateTime(QString::fromLatin1(_serverDate),
                                             QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    // The format reads 'GMT' as plain text, so the parsed time counts as local. This relabels it
    // as UTC without shifting the hour: 13:00:00 GMT is told as 13:00:00.000Z whatever the
    // computer's zone.
    told.setTimeSpec(Qt::UTC);
    const QDateTime time = told.isValid() ? told : QDateTime::currentDateTimeUtc();
    return time.toString(Qt::ISODateWithMs).toStdString();
}

// The Date header is added here and not by writeAnswer(), so the other built-in answers carry
// none. A set date is sent exactly as given, even if now() cannot parse it.
FakeAnswer FakeAccessControlServer::health() const {
    FakeAnswer answer = jsonAnswer(_healthStatus, {{"status", _healthStatus == 200 ? "ok" : "down"}});
    answer.headers.append(
        {"Date", _serverDate.isEmpty() ? httpDate(QDateTime::currentDateTimeUtc()) : _serverDate});
    return answer;
}

FakeAnswer FakeAccessControlServer::login(const RecordedRequest& request) {
    Json body;
    try {
        body = request.json();
    } catch (const std::exception&) {
        return jsonAnswer(400, {{"code", 400}, {"message", "Invalid JSON."}});
    }
    // Valid JSON such as `[]` or `3` passes the parse, but value() throws on anything that is not
    // an object.
    if (!body.is_object()) {
        return jsonAnswer(400, {{"code", 400}, {"message", "Invalid JSON."}});
    }
    const auto email = body.value("email", std::string());
    const auto account = _accounts.find(email);
    // An unknown e-mail and a wrong password get the same answer.
    if (account == _accounts.end() || body.value("password", std::string()) != account->second.password) {
        return jsonAnswer(401, {{"code", 401}, {"message", "Invalid credentials."}});
    }
    return issueTokens(account->second.user);
}

FakeAnswer FakeAccessControlServer::refresh(const RecordedRequest& request) {
    Json body;
    try {
        body = request.json();
    } catch (const std::exception&) {
        return jsonAnswer(400, {{"code", 400}, {"message", "Invalid JSON."}});
    }
    if (!body.is_object()) {
        return jsonAnswer(400, {{"code", 400}, {"message", "Invalid JSON."}});
    }
    const auto found = _refreshTokens.find(body.value("refresh_token", std::string()));
    if (found == _refreshTokens.end()) {
        return jsonAnswer(401, {{"code", 401}, {"message", "Invalid refresh token"}});
    }
    // The user is copied before the entry is erased. Each refresh token works once: a second use
    // of it answers 401, and the client must go on with the one just issued.
    const Json user = found->second;
    _refreshTokens.erase(found);
    return issueTokens(user);
}

// The counter makes every pair distinct. Earlier access tokens stay valid beside the new one, and
// the tokens travel in the cookies, not in the body. The expiry dates are fixed and not checked
// here: a token lasts until expireTokens() or forgetSessions().
FakeAnswer FakeAccessControlServer::issueTokens(const Json& user) {
    ++_tokenCounter;
    // Base64-like values ending in "=" padding, as real tokens may.
    _lastToken = "eyJhbGciOi." + std::to_string(_tokenCounter) + ".c2lnbmF0dXJl==";
    _lastRefreshToken = "cmVmcmVzaA" + std::to_string(_tokenCounter) + "==";
    _validTokens.push_back(_lastToken);
    _refreshTokens[_lastRefreshToken] = user;

    // As the real server: the token's expiry (seconds since the epoch) beside the user.
    FakeAnswer answer = jsonAnswer(200, {{"tokenExpiresAt", 1797339600}, {"user", user}});
    answer.headers.append(
        {"Set-Cookie", QByteArray::fromStdString("BEARER=" + _lastToken) +
                           "; expires=Tue, 15-Dec-2026 13:00:00 GMT; Max-Age=86400; path=/; "
                           "secure; httponly; samesite=lax"});
    answer.headers.append({"Set-Cookie", QByteArray::fromStdString("refresh_token=" + _lastRefreshToken) +
                                             "; expires=Thu, 14-Jan-2027 13:00:00 GMT; Max-Age=2592000; "
                                             "path=/api/auth/refresh; secure; httponly; samesite=lax"});
    return answer;
}

// Looks at the Authorization header and not at the cookies. "Bearer " is matched with its case and
// is 7 characters long; the rest must equal an issued token exactly, padding included.
bool FakeAccessControlServer::isAuthorized(const RecordedRequest& request) const {
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer ")) {
        return false;
    }
    const std::string token = authorization.mid(7).toStdString();
    return std::find(_validTokens.begin(), _validTokens.end(), token) != _validTokens.end();
}

// Counting starts afresh with this call, and a repeat still pending, even for another endpoint, is
// replaced.
void FakeAccessControlServer::repeatBatch(const QString& endpoint, int batch) {
    _batchRepeat = BatchRepeat{endpoint, batch, {}};
}

// Must run before the list is answered, as it changes the query in place. Requests not ordered by
// id or with a limit of 0 are not counted.
void FakeAccessControlServer::repeatBatchOf(const QString& endpoint, ListQuery& query) {
    if (!_batchRepeat || _batchRepeat->endpoint != endpoint || !query.orderById || query.limit == 0) {
        return;
    }
    auto& cursors = _batchRepeat->cursors;
    cursors.push_back(query.afterId);
    // For batch 3 with cursors none, 100 and 200, the third request has its 200 replaced by 100,
    // so the second batch is sent again. The reset then lets the following requests page normally.
    if (cursors.size() >= 2 && static_cast<int>(cursors.size()) == _batchRepeat->batch) {
        query.afterId = cursors[cursors.size() - 2];
        _batchRepeat.reset();
    }
}

// An empty result means that no collection owns the path, and answer() then gives its general 404.
std::optional<FakeAnswer> FakeAccessControlServer::resource(const RecordedRequest& request) {
    // The longest endpoint that is the path or its parent.
    for (auto& [endpoint, items] : _collections) {
        if (request.path == endpoint) {
            if (request.method == "POST") {
                Json item;
                try {
                    item = request.json();
                } catch (const std::exception&) {
                    return jsonAnswer(400, {{"status", 400}, {"detail", "Syntax error"}});
                }
                if (!item.is_object()) {
                    return jsonAnswer(400, {{"status", 400}, {"detail", "The body must be an object"}});
                }
                // Replaces any "@id" the client sent. The counter is shared by all collections and
                // raised before use, so the first item posted to "/api/x" becomes "/api/x/1001".
                item["@id"] = endpoint.toStdString() + "/" + std::to_string(++_idCounter);
                items.push_back(item);
                return jsonAnswer(201, item);
            }
            // A std::invalid_argument from reading or answering the query becomes a 400 carrying
            // its message.
            try {
                ListQuery query = ListQuery::parse(request.query);
                repeatBatchOf(endpoint, query);
                const std::string page = _lists.answer(endpoint, query);
                if (_lists.hasPageToPrepare()) {
                    // After this answer is written, before the next request comes.
                    QTimer::singleShot(0, this, [this] { _lists.prepareNextPage(); });
                }
                return FakeAnswer{200, QByteArray::fromStdString(page), "application/ld+json", {}};
            } catch (const std::invalid_argument& error) {
                return jsonAnswer(400, {{"hydra:description", error.what()}});
            }
        }
        // The added '/' keeps "/api/tickets" from claiming "/api/tickets2/5". The rest of the path
        // is the id, and an unknown one answers 404 here without trying further collections.
        if (request.method == "GET" && request.path.startsWith(endpoint + '/')) {
            const std::string id = request.path.mid(endpoint.size() + 1).toStdString();
            for (const auto& item : items) {
                if (bareIdOf(item) == id) {
                    return jsonAnswer(200, item);
                }
            }
            return jsonAnswer(404, {{"hydra:description", "Not Found"}});
        }
    }
    return std::nullopt;
}

} // namespace quorvel::test
