#pragma once

#include "core/domain/model/ticket.h"

#include <optional>
#include <string>
#include <utility>

namespace quorvel {

// How a scan came to the session. It is data of that scan alone: the next one says how it came itself.
enum class ScanOrigin {
    none,       // nothing scanned yet, a search cleared, or a survey answer of its own
    typed,      // the scan field: a scanner typing into it, or a person
    reader,     // a reader: the native one, or a scanner's run read outside the scan field
    searchPick, // a ticket picked in the manual search
    card,       // a linked ticket's card in the details of the ticket on display
};

// Picked by hand: the agent stamps the ticket, the decision never does.
inline bool isPickedByHand(ScanOrigin origin) {
    return origin == ScanOrigin::searchPick || origin == ScanOrigin::card;
}

// What enters the scan road through its one door: a barcode to look up, or a ticket picked by hand with the
// barcode it came with. Every request starts a new scan.
struct ScanRequest {
    ScanOrigin origin = ScanOrigin::none;
    std::string barcode;
    // Picked by hand: decided as it is, without a lookup.
    std::optional<Ticket> ticket;
    // The manual search's text a pick came with.
    std::string search;

    static ScanRequest typed(std::string barcode) { return {ScanOrigin::typed, std::move(barcode), {}, {}}; }
    static ScanRequest read(std::string barcode) { return {ScanOrigin::reader, std::move(barcode), {}, {}}; }
    static ScanRequest picked(Ticket ticket, std::string barcode, std::string search) {
        return {ScanOrigin::searchPick, std::move(barcode), std::move(ticket), std::move(search)};
    }
    static ScanRequest card(Ticket ticket, std::string barcode) {
        return {ScanOrigin::card, std::move(barcode), std::move(ticket), {}};
    }
};

} // namespace quorvel
