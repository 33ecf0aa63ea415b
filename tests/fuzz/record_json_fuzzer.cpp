// Feeds arbitrary bytes, as a server answer would arrive, to the readers of tickets, stamps and events. A
// reading may fail with a clear error; it must never crash, leak or break a sanitizer rule, and what reads
// must write and read back to the same record.

#include "core/domain/json/record_json.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvel::Json document;
    try {
        document = quorvel::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const quorvel::JsonReadError&) {
        return 0;
    }
    readAndRoundTrip<quorvel::Ticket>(document);
    readAndRoundTrip<quorvel::BarcodeAudit>(document);
    readAndRoundTrip<quorvel::Event>(document);
    return 0;
}
