#pragma once

#include "core/domain/model/ticket.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvel {

class ScanTicketManager;

// The external check of a barcode, as the tests page asks it: agent, barcode, device id, mode, zone id.
using PmpCheck = std::function<QCoro::Task<std::vector<Ticket>>(
    std::string agent, std::string barcode, std::string deviceId, std::string mode, std::string zoneId)>;

// The scan's own external check, through a scan manager made anew for each call.
PmpCheck scanExternalCheck(std::function<std::shared_ptr<ScanTicketManager>()> newScanManager);

} // namespace quorvel
