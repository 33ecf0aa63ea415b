#pragma once

#include "tests/support/fake_server/fake_access_control_server.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

// The two ticket requests of the scan on a fake server: the online lookup of a barcode in a zone
// (GET "/api/ticket/tickets/zone/{zone}/barcode/{barcode}") and the external verification
// (POST "/api/scan/external"). The routes share this object's data and outlive it safely.
class FakeTicketEndpoints {
public:
    explicit FakeTicketEndpoints(FakeAccessControlServer& server);

    // The lookup of this barcode in the zone of this bare id answers 200 with these tickets; any other
    // lookup asks the answer below, and without one answers 404 without "hydra:member".
    void addOnlineTickets(const std::string& zoneId, const std::string& barcode, std::vector<Json> tickets);
    // Answers the lookups no tickets were added for, from the zone's bare id and the barcode: the tickets to
    // answer 200 with, or nothing for the 404.
    using OnlineAnswer = std::function<std::optional<std::vector<Json>>(const std::string& zoneId,
                                                                        const std::string& barcode)>;
    void answerOnlineWith(OnlineAnswer answer);
    // The verification of this barcode answers 201 with this ticket; any other barcode answers 409.
    void addExternalTicket(const std::string& barcode, Json ticket);

    // The zone and barcode segments of a lookup path, decoded; empty when the path is not a lookup.
    static std::optional<std::pair<std::string, std::string>> lookupSegments(const RecordedRequest& request);

private:
    struct Data {
        std::map<std::pair<std::string, std::string>, std::vector<Json>> online;
        OnlineAnswer answer;
        std::map<std::string, Json> external;
    };
    std::shared_ptr<Data> _data = std::make_shared<Data>();
};

} // namespace quorvel::test
