#pragma once

#include "core/domain/model/ticket.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class ScanTicketManager;

// The ticket as its details show it: read again whole from the local database when it is known to come from
// there; one the server answered for, or one that does not say, as received. None when the local database no
// longer holds it.
QCoro::Task<std::optional<Ticket>> readTicketForDetails(std::shared_ptr<ScanTicketManager> manager,
                                                        Ticket given);

} // namespace quorvel
