#pragma once

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/http_client/api_errors.h"
#include "core/domain/repository/repository_interface.h"
#include "core/platform/work_pools.h"
#include "infrastructure/http_client/repository/list_members_reader.h"
#include "infrastructure/http_client/repository/query_parameters.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::api {

// The protocol every server repository shares: criteria as query parameters, JSON-LD lists and counts,
// one retry after a token renewal, the fallbacks of 404, 409 and 599, and "Exception: " + body errors.
// Interface is the entity's repository interface; operations not overridden stay not implemented.
template <class T, class Interface> class AbstractRepository : public Interface {
public:
    using Reader = std::function<T(Json)>;
    static constexpr std::int64_t defaultLimit = 30;

    AbstractRepository(std::shared_ptr<AccessControlApiClientInterface> client, std::string endpoint,
                       Reader reader, std::optional<std::string> rawEndpoint = std::nullopt)
        : _client(std::move(client)), _endpoint(std::move(endpoint)), _rawEndpoint(std::move(rawEndpoint)),
          _reader(std::move(reader)) {}

    const std::string& endpoint() const { return _endpoint; }
    const std::string& rawEndpoint() const {
        if (!_rawEndpoint) {
            throw std::logic_error("The repository of " + _endpoint + " has no raw endpoint");
        }
        return *_rawEndpoint;
    }

    // {"prefixHost": path prefix, "apiHost": authority} from the host setting, at the moment of the call.
    Json overWriteCheck() const {
        const auto address = _client->address();
        return Json{{"prefixHost", address.pathPrefix}, {"apiHost", address.authority}};
    }

protected:
    AccessControlApiClientInterface& client() const { return *_client; }

    // One page of the resource. The downloaders count pages from 1 and pass them as offset.
    QCoro::Task<std::vector<T>> getFromJson(std::optional<Json> criteria, std::optional<std::int64_t> limit,
                                            std::optional<std::int64_t> offset) {
        Json parameters = criteria && criteria->is_object() ? *criteria : Json::object();
        if (!parameters.contains("limit")) {
            parameters["limit"] = limit.value_or(defaultLimit);
        }
        if (parameters.contains("id[gt]") || !offset) {
            parameters.erase("page");
            parameters.erase("offset");
        } else if (!parameters.contains("page")) {
            parameters["page"] = *offset;
        }
        const HttpAnswer answer = co_await getWithReconnect(toQueryParameters(parameters));
        // A page of a download is hundreds of records: it is read on a worker thread of its own pool while
        // the logic thread goes on, writing the page before it. The answer lives in this frame until the
        // reading is over. The result is shared, not copied: the future hands out copies of what it holds.
        auto reading = QtConcurrent::run(&work_pools::pageReading(), [reader = _reader, body = &answer.body] {
            auto read = std::make_shared<MembersReading>();
            try {
                read->entities = readMembersWith(reader, *body);
            } catch (const std::exception&) {
                read->failed = true;
            }
            return read;
        });
        const std::shared_ptr<MembersReading> read = co_await reading;
        if (read->failed) {
            if (!parameters.contains("response")) {
                parameters["response"] = answer.body;
            }
            throw ApiError(parameters.dump(), answer.status, answer.body);
        }
        co_return std::move(read->entities);
    }

    // The number of entities that match; the caller's limit is replaced by 0.
    QCoro::Task<std::int64_t> countOf(std::optional<Json> criteria) {
        Json parameters = criteria && criteria->is_object() ? *criteria : Json::object();
        parameters["limit"] = 0;
        const HttpAnswer answer = co_await getWithReconnect(toQueryParameters(parameters));
        try {
            co_return json::parse(answer.body).at("hydra:totalItems").template get<std::int64_t>();
        } catch (const std::exception&) {
            throw ApiError::fromAnswer(answer.status, answer.body);
        }
    }

    // GET of the endpoint: 200, or once more after a successful renewal on 401.
    QCoro::Task<HttpAnswer> getWithReconnect(QueryParameters parameters) {
        return getWithReconnectAt(_endpoint, std::move(parameters), false);
    }

    // GET of the endpoint + "/" + the identifier: 200 or 404, or once more (200 only) after a renewal.
    QCoro::Task<HttpAnswer> getOneWithReconnect(std::string id) {
        return getWithReconnectAt(_endpoint + "/" + pathSegment(id), {}, true);
    }

    // GET of a path: 200 (and 404 where "not found" is an answer to read), or once more after a successful
    // renewal on 401, when only 200 counts.
    QCoro::Task<HttpAnswer> getWithReconnectAt(std::string path, QueryParameters parameters,
                                               bool notFoundIsAnAnswer) {
        HttpAnswer answer = co_await _client->get(path, parameters);
        if (answer.status == 200 || (notFoundIsAnAnswer && answer.status == 404)) {
            co_return answer;
        }
        if (answer.status == 401 && co_await _client->reconnect()) {
            HttpAnswer repeated = co_await _client->get(std::move(path), std::move(parameters));
            if (repeated.status != 200) {
                throw ApiError::fromAnswer(repeated.status, repeated.body);
            }
            co_return repeated;
        }
        throw ApiError::fromAnswer(answer.status, answer.body);
    }

    // The entities of a JSON-LD list, in the server's order; throws when the body is not one.
    std::vector<T> readMembers(const std::string& body) const { return readMembersWith(_reader, body); }

    // The same with the reader given, so that a worker thread can read without the repository.
    // The fast reading gives the same members as json::parse; any body it does not vouch for is read by
    // json::parse, so the entities, or the failure, are the same either way.
    static std::vector<T> readMembersWith(const Reader& reader, const std::string& body) {
        if (auto members = readListMembersFast(body)) {
            return readEach(reader, *members);
        }
        Json document = json::parse(body);
        const auto members = document.find("hydra:member");
        if (members == document.end() || !members->is_array()) {
            throw JsonReadError("The answer has no list under \"hydra:member\"");
        }
        return readEach(reader, *members);
    }

    // Each member is handed over, not copied: the members are this reading's own.
    template <class Members> static std::vector<T> readEach(const Reader& reader, Members& members) {
        std::vector<T> entities;
        entities.reserve(members.size());
        for (auto& member : members) {
            entities.push_back(reader(std::move(member)));
        }
        return entities;
    }

    // One entity; on 404 the entity read from {"id": ""}.
    QCoro::Task<T> getOneFromJson(std::string id) {
        const HttpAnswer answer = co_await getOneWithReconnect(std::move(id));
        if (answer.status == 404) {
            co_return _reader(Json{{"id", ""}});
        }
        try {
            co_return _reader(json::parse(answer.body));
        } catch (const std::exception&) {
            throw ApiError::fromAnswer(answer.status, answer.body);
        }
    }

    // POST of the body: the server's entity on 201, the fallback on 409 and 599, once more after a
    // successful renewal on 401.
    QCoro::Task<T> postWithReconnect(Json body, T fallback, QueryParameters query = {}, bool raw = false) {
        const std::string path = raw ? rawEndpoint() : _endpoint;
        const std::string sent = postableBody(body).dump();
        const HttpAnswer answer = co_await _client->post(path, sent, query);
        if (answer.status == 401) {
            if (!co_await _client->reconnect()) {
                throw ApiError::fromAnswer(answer.status, answer.body);
            }
            const HttpAnswer repeated = co_await _client->post(path, sent, query);
            co_return readPosted(repeated, std::move(fallback));
        }
        co_return readPosted(answer, std::move(fallback));
    }

    // The answers to a post that give the caller's fallback back instead of an error.
    virtual bool answersWithFallback(int status) const { return status == 409 || status == 599; }

private:
    // What a worker thread read of a list: the entities, or a failure the logic thread reports.
    struct MembersReading {
        std::vector<T> entities;
        bool failed = false;
    };

    T readPosted(const HttpAnswer& answer, T fallback) const {
        if (answersWithFallback(answer.status)) {
            return fallback;
        }
        if (answer.status != 201) {
            throw ApiError::fromAnswer(answer.status, answer.body);
        }
        try {
            return _reader(json::parse(answer.body));
        } catch (const std::exception&) {
            throw ApiError::fromAnswer(answer.status, answer.body);
        }
    }

    std::shared_ptr<AccessControlApiClientInterface> _client;
    std::string _endpoint;
    std::optional<std::string> _rawEndpoint;
    Reader _reader;
};

// A resource the downloaders page: find and totalItems.
template <class T, class Interface> class ListRepository : public api::AbstractRepository<T, Interface> {
public:
    using AbstractRepository<T, Interface>::AbstractRepository;

    QCoro::Task<std::vector<T>> find(FindArgs args = {}) override {
        return this->getFromJson(std::move(args.criteria), args.limit, args.offset);
    }
    QCoro::Task<std::int64_t> totalItems(std::optional<Json> criteria = std::nullopt) override {
        return this->countOf(std::move(criteria));
    }
};

} // namespace quorvel::api
