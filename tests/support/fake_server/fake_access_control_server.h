#pragma once

#include "tests/support/fake_server/list_query.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;

namespace quorvel::test {

using Json = nlohmann::ordered_json;

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray method;                    // "GET", "POST"
    QByteArray rawPath;                   // as sent, percent-encoded, path prefix included
    QString path;                         // decoded, path prefix removed
    QByteArray rawQuery;                  // as sent
    QList<QPair<QString, QString>> query; // decoded form query, in order
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // "" when absent
    bool hasHeader(const QByteArray& name) const;
    QStringList queryNames() const;
    Json json() const; // the body as JSON
};

// An answer the fake server writes as it is.
struct FakeAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/ld+json";
    QList<QPair<QByteArray, QByteArray>> headers; // a name may repeat ("Set-Cookie")
};

// What a scripted endpoint does instead of its normal work.
struct Fault {
    std::optional<FakeAnswer> answer; // when absent: the normal answer, possibly delayed
    std::chrono::milliseconds delay{0};
    bool noAnswer = false;
    bool holdAnswer = false; // answered only when releaseHeldAnswers() is called
    bool dropConnection = false;
    int times = 1; // how many requests it applies to; -1 for all

    static Fault status(int status, QByteArray body = "{}", QByteArray contentType = "application/ld+json");
    static Fault json(int status, const Json& body) {
        return Fault::status(status, QByteArray::fromStdString(body.dump()));
    }
    static Fault html(int status, QByteArray body) {
        return Fault::status(status, std::move(body), "text/html");
    }
    static Fault hang();
    static Fault drop();
    static Fault delayed(std::chrono::milliseconds delay);
    // The normal answer, prepared as the request arrives and kept until the test releases it.
    static Fault held();
    Fault& always() {
        times = -1;
        return *this;
    }
};

// The certificate and key the fake server presents.
struct TlsIdentity {
    QString certificateFile; // the leaf, then any chain certificates sent with it
    QString keyFile;

    static TlsIdentity trusted();    // 127.0.0.1, signed by the test CA
    static TlsIdentity untrusted();  // 127.0.0.1, signed by a CA the tests never trust
    static TlsIdentity wrongHost();  // another host name, signed by the test CA
    static TlsIdentity selfSigned(); // 127.0.0.1, self-signed
    // A leaf for 127.0.0.1 that names selfSigned() as its issuer but is signed by another key, sent
    // followed by the genuine selfSigned() certificate.
    static TlsIdentity impersonatingSelfSigned();
};

// The access-control server over HTTPS on 127.0.0.1 (a random port unless one is given), from in-memory data.
// It records every request and can be told to fail per endpoint.
class FakeAccessControlServer : public QAbstractHttpServer {
public:
    // Throws std::runtime_error when the port cannot be listened on.
    explicit FakeAccessControlServer(const TlsIdentity& identity = TlsIdentity::trusted(), quint16 port = 0);
    ~FakeAccessControlServer() override;

    quint16 port() const { return _port; }
    // The host setting that reaches this server, with the path prefix.
    std::string host() const;
    // The test CA, in PEM.
    static QByteArray caCertificate();
    static QByteArray untrustedCaCertificate();

    // Requests under this prefix (such as "/edge") are served; the prefix is removed before routing.
    void setPathPrefix(const QString& prefix) { _pathPrefix = prefix; }

    const std::vector<RecordedRequest>& requests() const { return _requests; }
    std::vector<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests() { _requests.clear(); }
    // Runs the event loop until that many requests were received; false after a few seconds.
    bool waitForRequests(std::size_t count);

    // The next matching requests get this fault; path is matched after the prefix is removed, exactly,
    // or as a prefix when it ends with "*".
    void addFault(const QByteArray& method, const QString& path, Fault fault);
    void clearFaults() { _faults.clear(); }
    // Writes the answers kept by held faults, in the order their requests came.
    void releaseHeldAnswers();

    // Accounts: a login with this e-mail and password gets a new token pair; the user goes into the body.
    void addUser(const std::string& email, const std::string& password, Json user);
    // Makes every token issued so far invalid: protected endpoints answer 401 until a login or refresh.
    void expireTokens();
    // Forgets every session: the tokens and the refresh tokens issued so far answer 401.
    void forgetSessions();
    std::string lastToken() const { return _lastToken; }
    std::string lastRefreshToken() const { return _lastRefreshToken; }
    void setRequireAuthorization(bool required) { _requireAuthorization = required; }
    // Benchmarks: once a page along the ids is answered, the next one is made ready before it is asked for,
    // so what is timed is the client. The collections must not change while it is on.
    void setAnswersPagesAhead(bool ahead) { _lists.setAnswersAhead(ahead); }

    // Pages along the ids wrongly, once, as a server that loses its cursor: the `batch`th request of the
    // endpoint's list along the ids from now on (2 or more; counts left out) is answered with the batch
    // before it again.
    void repeatBatch(const QString& endpoint, int batch);

    // In-memory resources served as JSON-LD lists under their endpoint, readable by id and postable.
    void setCollection(const QString& endpoint, std::vector<Json> items);
    std::vector<Json>& collection(const QString& endpoint) { return _collections[endpoint]; }

    // The health request.
    void setHealthStatus(int status) { _healthStatus = status; }
    void setServerDate(QByteArray httpDate) { _serverDate = std::move(httpDate); }
    // The server's time in ISO 8601 UTC, as it times what it receives: the date it was told to answer
    // (setServerDate) when that is a date, else the computer's.
    std::string now() const;

    // Extension point for later endpoints: a handler that returns an answer takes the request.
    using Route = std::function<std::optional<FakeAnswer>(const RecordedRequest&)>;
    void addRoute(Route route) { _routes.push_back(std::move(route)); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct ScriptedFault {
        QByteArray method;
        QString path;
        Fault fault;
    };
    std::optional<Fault> takeFault(const RecordedRequest& request);
    FakeAnswer answer(const RecordedRequest& request);
    FakeAnswer login(const RecordedRequest& request);
    FakeAnswer refresh(const RecordedRequest& request);
    FakeAnswer health() const;
    std::optional<FakeAnswer> resource(const RecordedRequest& request);
    // Answers the request for the batch to repeat as the one before it.
    void repeatBatchOf(const QString& endpoint, ListQuery& query);
    FakeAnswer issueTokens(const Json& user);
    bool isAuthorized(const RecordedRequest& request) const;

    quint16 _port = 0;
    QString _pathPrefix;
    std::vector<RecordedRequest> _requests;
    std::deque<ScriptedFault> _faults;
    std::vector<std::pair<QPointer<QTcpSocket>, FakeAnswer>> _heldAnswers;
    std::vector<Route> _routes;

    struct Account {
        std::string password;
        Json user;
    };
    std::map<std::string, Account> _accounts;
    std::map<std::string, Json> _refreshTokens; // refresh token -> user
    std::vector<std::string> _validTokens;
    std::string _lastToken;
    std::string _lastRefreshToken;
    int _tokenCounter = 0;
    bool _requireAuthorization = true;

    std::map<QString, std::vector<Json>> _collections;
    ListResponder _lists{_collections};
    int _idCounter = 1000;
    int _healthStatus = 200;
    struct BatchRepeat {
        QString endpoint;
        int batch = 0;
        std::vector<std::optional<std::int64_t>> cursors; // of the batches asked so far
    };
    std::optional<BatchRepeat> _batchRepeat;
    QByteArray _serverDate;
};

} // namespace quorvel::test
