#pragma once

#include "tests/support/fake_server/fake_access_control_server.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace quorvel::test {

// The server's stamp and raw-stamp endpoints. Like the real server they keep one record per stamp,
// whichever endpoint took it: a stamp posted again is answered 409 and makes no second record. Records
// are listed by the stamp download like any collection, each under an id of its own and timed by the
// server (createdAt, updatedAt) as it took them, so that the next download's window holds them. Failures
// are scripted with the server's faults on `anyPath`.
class FakeStampEndpoints {
public:
    static constexpr const char* stampPath = "/api/scan/barcode_audits";
    static constexpr const char* rawPath = "/api/scan/barcode_audit_raws";
    static constexpr const char* anyPath = "/api/scan/barcode_audit*";

    explicit FakeStampEndpoints(FakeAccessControlServer& server);

    // What makes two posts the same stamp: ticket, zone rule, barcode, type, time stamped, device and
    // survey option, as a post body carries them.
    static std::string keyOf(const Json& body);

    // How many records the server holds for each stamp, on both endpoints together.
    std::map<std::string, int> recordsByStamp() const;
    int recordsOf(const std::string& key) const;
    // Every record, stamp endpoint first.
    std::vector<Json> records() const;
    // Posts answered 409 because the stamp was held already.
    int conflicts() const { return _state->conflicts; }

    // Puts back a record the server took earlier (under stampPath or rawPath), as held (one kept without
    // its times is timed now); false when a record of that stamp is held already.
    bool restore(const QString& endpoint, const Json& record);
    // Called with each record made from a post, after it is held.
    using RecordedCallback = std::function<void(const QString& endpoint, const Json& record)>;
    void onRecorded(RecordedCallback callback) { _state->recorded = std::move(callback); }

private:
    struct State {
        FakeAccessControlServer* server;
        std::set<std::string> held; // the keys of the records
        int conflicts = 0;
        std::int64_t lastNumber = 0; // of the last record made from a post
        RecordedCallback recorded;
    };
    static std::optional<FakeAnswer> post(State& state, const RecordedRequest& request);
    // Gives the record the server's time as its creation and update times.
    static void timeAsTaken(State& state, Json& record);
    // The number of the next record made from a post.
    static std::int64_t nextNumber(State& state);

    std::shared_ptr<State> _state;
};

} // namespace quorvel::test
