#include "core/application/service/ticket_details_reader.h"

#include "core/application/service/scan_ticket_manager.h"

#include <utility>

namespace quorvel {

QCoro::Task<std::optional<Ticket>> readTicketForDetails(std::shared_ptr<ScanTicketManager> manager,
                                                        Ticket given) {
    const bool fromServer = given.isExternal != false || given.isScanExternal != false;
    if (fromServer) {
        co_return given;
    }
    auto reading = manager->getFullTicketById(given.id);
    co_return co_await reading;
}

} // namespace quorvel
