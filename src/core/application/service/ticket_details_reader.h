#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class GateRepositoryInterface;
class ScanTicketManager;

// The ticket as its details show it: read again whole from the local database when it is known to come from
// there; one the server answered for, or one that does not say, as received. None when the local database no
// longer holds it.
QCoro::Task<std::optional<Ticket>> readTicketForDetails(std::shared_ptr<ScanTicketManager> manager,
                                                        Ticket given);

// The ticket of a card to choose (offered for a barcode, or linked to the ticket in the details): read again
// whole unless given whole, keeping the barcode it was read by, and its status decided for `gate`. None when
// the local database no longer holds it: the card keeps the ticket it was handed.
QCoro::Task<std::optional<Ticket>> readTicketForCard(std::shared_ptr<ScanTicketManager> manager, Ticket given,
                                                     bool isFullTicket, GatePtr gate);

// A gate the details list, as downloaded: its name, and whether the ticket is refused there.
struct DetailsGate {
    std::string name;
    bool refused = false;
};

// The active gates, compared as the decision compares them, so a gate is never shown open that it refuses.
QCoro::Task<std::vector<DetailsGate>> readGatesForDetails(std::shared_ptr<GateRepositoryInterface> gates,
                                                          Ticket ticket);

} // namespace quorvel
