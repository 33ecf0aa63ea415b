/*
 * Takes posts of stamps and raw stamps and puts the records they make into the server's own
 * collections. One set of keys covers both paths and decides between a new record and a conflict,
 * and restored records enter through the same set. The counting methods read the collections
 * afresh on each call. The state points back to the server with a plain pointer, so the server
 * must still exist when this object is used.
 */
#include "tests/support/fake_server/fake_stamp_endpoints.h"

#include "tests/support/fake_server/list_query.h"

#include <algorithm>

namespace quorvel::test {

namespace {

FakeAnswer jsonAnswer(int status, const Json& body) {
    return FakeAnswer{status, QByteArray::fromStdString(body.dump()), "application/ld+json", {}};
}

// A field left out and a field sent as null both give null, so the two forms make the same key.
Json valueOr(const Json& body, const char* key) {
    return body.contains(key) ? body[key] : Json(nullptr);
}

} // namespace

FakeStampEndpoints::FakeStampEndpoints(FakeAccessControlServer& server)
    : _state(std::make_shared<State>(State{&server, {}, 0, 0, {}})) {
    server.collection(stampPath);
    server.collection(rawPath);
    // The route keeps the state alive as long as the server.
    server.addRoute([state = _state](const RecordedRequest& request) { return post(*state, request); });
}

std::string FakeStampEndpoints::keyOf(const Json& body) {
    Json key = Json::array();
    for (const char* field :
         {"ticket", "zoneRule", "barcode", "type", "compostedAt", "device", "surveyOption"}) {
        key.push_back(valueOr(body, field));
    }
    // The dump keeps JSON types apart, so 5 and "5" differ, and times compare as text, not as
    // instants.
    return key.dump();
}

std::map<std::string, int> FakeStampEndpoints::recordsByStamp() const {
    std::map<std::string, int> counts;
    for (const Json& record : records()) {
        ++counts[keyOf(record)];
    }
    return counts;
}

int FakeStampEndpoints::recordsOf(const std::string& key) const {
    const auto counts = recordsByStamp();
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

std::vector<Json> FakeStampEndpoints::records() const {
    std::vector<Json> all = _state->server->collection(stampPath);
    const auto& raws = _state->server->collection(rawPath);
    all.insert(all.end(), raws.begin(), raws.end());
    return all;
}

bool FakeStampEndpoints::restore(const QString& endpoint, const Json& record) {
    if (!_state->held.insert(keyOf(record)).second) {
        return false;
    }
    Json held = record;
    // Only updatedAt is looked at: a record without it gets both times anew, even if it has a
    // createdAt.
    if (!held.contains("updatedAt")) {
        timeAsTaken(*_state, held);
    }
    _state->server->collection(endpoint).push_back(std::move(held));
    return true;
}

void FakeStampEndpoints::timeAsTaken(State& state, Json& record) {
    const std::string now = state.server->now();
    record["createdAt"] = now;
    record["updatedAt"] = now;
}

std::int64_t FakeStampEndpoints::nextNumber(State& state) {
    // Above every record either endpoint holds, the venue's own stamps and the restored ones included: two
    // stamps of one id would pass for one.
    for (const char* path : {stampPath, rawPath}) {
        // Ids that are not plain numbers count as -1 and change nothing. With 7 and 12 held and 9
        // given last, the next number is 13.
        for (const Json& held : state.server->collection(path)) {
            state.lastNumber = std::max(state.lastNumber, bareNumberOf(held));
        }
    }
    return ++state.lastNumber;
}

std::optional<FakeAnswer> FakeStampEndpoints::post(State& state, const RecordedRequest& request) {
    if (request.method != "POST" || (request.path != stampPath && request.path != rawPath)) {
        return std::nullopt;
    }
    Json body;
    try {
        body = request.json();
    } catch (const std::exception&) {
        return jsonAnswer(400, {{"status", 400}, {"detail", "Syntax error"}});
    }
    if (!body.is_object()) {
        return jsonAnswer(400, {{"status", 400}, {"detail", "The body must be an object"}});
    }
    const std::string key = keyOf(body);
    // The insert both tests and claims the key, so a second post on either path ends here.
    if (!state.held.insert(key).second) {
        ++state.conflicts;
        return jsonAnswer(409, {{"status", 409}, {"detail", "This barcode audit already exists."}});
    }
    // The server keeps the stamp, not the device's upload state.
    Json record = body;
    for (const char* field : {"status", "nbPostHttp", "lastCodeHttp", "lastErrorHttp"}) {
        record.erase(field);
    }
    // Replaces any "@id" the device sent.
    record["@id"] = request.path.toStdString() + "/" + std::to_string(nextNumber(state));
    timeAsTaken(state, record);
    state.server->collection(request.path).push_back(record);
    // The callback gets the local copy, which stays valid even if the callback makes the
    // collection grow.
    if (state.recorded) {
        state.recorded(request.path, record);
    }
    return jsonAnswer(201, record);
}

} // namespace quorvel::test
