#pragma once

#include "core/application/http_client/api_address.h"
#include "core/application/http_client/http_answer.h"
#include "core/domain/json/record_json.h"
#include "core/domain/value_object/date_time.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <string>

namespace quorvel {

// The one client of the access-control server. Every request carries the common headers and has a
// time-out; refused requests come back as answers, a missing answer as an error.
class AccessControlApiClientInterface {
public:
    virtual ~AccessControlApiClientInterface() = default;

    // Authority and path prefix from the host setting, at the moment of the call.
    virtual ApiAddress address() const = 0;

    // GET or POST of the path prefix + path (percent-encoded where needed). Throws ApiError "Timeout"
    // when no answer comes in time, TransportError when there is no answer at all.
    virtual QCoro::Task<HttpAnswer> get(std::string path, QueryParameters query = {}) = 0;
    virtual QCoro::Task<HttpAnswer> post(std::string path, std::string jsonBody,
                                         QueryParameters query = {}) = 0;

    // Logs in; on success the token pair is stored and sent from then on. Returns the answer body with
    // "code" = the status. Throws when there is no answer, or a 200 answer lacks the token cookies.
    virtual QCoro::Task<Json> connect(std::string login, std::string password) = 0;

    // Renews the token pair with the stored refresh token; same answer form as connect.
    virtual QCoro::Task<Json> refreshToken() = 0;

    // True when a stored token exists and its renewal succeeded; never throws.
    virtual QCoro::Task<bool> reconnect() = 0;

    // True when the health request answers 200; never throws.
    virtual QCoro::Task<bool> testConnection() = 0;

    // The server's time from the health answer's "date" header, else the local clock's; never throws.
    virtual QCoro::Task<DateTime> fetchServerDateUtc() = 0;

    // Drops the "Authorization" header of this process (log-out, refused login).
    virtual void forgetToken() = 0;

    // The number of the current session, renewed by each login as it is sent and by forgetToken: what
    // waited across a change of it belongs to a session that is over.
    virtual std::uint64_t currentSession() const = 0;
};

} // namespace quorvel
