// Feeds arbitrary bytes, as a server answer would arrive, to the readers of tickets, stamps and events. A
// reading may fail with a clear error; it must never crash, leak or break a sanitizer rule, and what reads
// must write and read back to the same record. The same bytes, as a list page, must give the fast reading of
// pages the members that json::parse gives, or be left to json::parse.

#include "core/domain/json/record_json.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "infrastructure/http_client/repository/list_members_reader.h"
#include "tests/support/same_json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

template <class R> void readAndRoundTrip(const quorvel::Json& document) {
    try {
        const R record = R::fromJson(document);
        if (!(R::fromJson(record.toJson()) == record))
            std::abort();
    } catch (const quorvel::JsonReadError&) {
    }
}

// `parsed` is json::parse's reading of the body, none when it refused it.
void compareListReadings(std::string_view body, const std::optional<quorvel::Json>& parsed) {
    const auto fast = quorvel::api::readListMembersFast(body);
    if (!fast)
        return;
    if (!parsed || !parsed->is_object())
        std::abort();
    const auto members = parsed->find("hydra:member");
    if (members == parsed->end() || !members->is_array() || members->size() != fast->size())
        std::abort();
    for (std::size_t i = 0; i < fast->size(); ++i) {
        if (!quorvel::test::sameJson((*fast)[i], (*members)[i]))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::optional<quorvel::Json> document;
    try {
        document = quorvel::json::parse(body);
    } catch (const quorvel::JsonReadError&) {
    }
    compareListReadings(body, document);
    if (!document)
        return 0;
    readAndRoundTrip<quorvel::Ticket>(*document);
    readAndRoundTrip<quorvel::BarcodeAudit>(*document);
    readAndRoundTrip<quorvel::Event>(*document);
    return 0;
}
