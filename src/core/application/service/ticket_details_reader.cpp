/*
 * Prepares tickets and gates for display in coroutines that wait on the ticket manager or the gate
 * repository. A ticket is either passed on as received or replaced by its full stored version, and
 * a card's ticket then has its status decided. The shared pointers are taken by value, so the
 * coroutine frame keeps them alive while suspended.
 */
#include "core/application/service/ticket_details_reader.h"

#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/repository/repository_interfaces.h"

#include <utility>

namespace quorvel {

QCoro::Task<std::optional<Ticket>> readTicketForDetails(std::shared_ptr<ScanTicketManager> manager,
                                                        Ticket given) {
    // A flag that holds no value also differs from false, so the database is read only when both
    // flags are explicitly false.
    const bool fromServer = given.isExternal != false || given.isScanExternal != false;
    if (fromServer) {
        co_return given;
    }
    auto reading = manager->getFullTicketById(given.id);
    co_return co_await reading;
}

QCoro::Task<std::optional<Ticket>> readTicketForCard(std::shared_ptr<ScanTicketManager> manager, Ticket given,
                                                     bool isFullTicket, GatePtr gate) {
    Ticket ticket = std::move(given);
    if (!isFullTicket) {
        auto reading = manager->getFullTicketById(ticket.id);
        auto full = co_await reading;
        if (!full) {
            co_return std::nullopt;
        }
        // Must come before the move below, which overwrites the ticket holding this value.
        full->barcodeRead = ticket.barcodeRead;
        ticket = std::move(*full);
    }
    manager->statusChecker(ticket, gate.get());
    co_return ticket;
}

QCoro::Task<std::vector<DetailsGate>> readGatesForDetails(std::shared_ptr<GateRepositoryInterface> gates,
                                                          Ticket ticket) {
    FindArgs args;
    args.criteria = Json{{"active", true}};
    args.limit = 100;
    auto reading = gates->find(std::move(args));
    const auto found = co_await reading;
    std::vector<DetailsGate> listed;
    listed.reserve(found.size());
    for (const auto& gate : found) {
        // A gate without a name is still listed, with an empty one.
        listed.push_back({gate.name.value_or(""), ScanTicketManager::isGateExcluded(ticket, gate.id)});
    }
    co_return listed;
}

} // namespace quorvel
