/*
 * Turns a factory of scan managers into a PmpCheck that forwards its five strings to the manager's
 * verifyExternally.
 */
#include "ui/maintenance/pmp_check.h"

#include "core/application/service/scan_ticket_manager.h"

namespace quorvel {

PmpCheck scanExternalCheck(std::function<std::shared_ptr<ScanTicketManager>()> newScanManager) {
    // The captured factory is read before the first wait only: it belongs to the lambda object,
    // whereas manager and the strings live in the coroutine.
    return [newScanManager = std::move(newScanManager)](
               std::string agent, std::string barcode, std::string deviceId, std::string mode,
               std::string zoneId) -> QCoro::Task<std::vector<Ticket>> {
        // Kept by the check while it runs.
        const std::shared_ptr<ScanTicketManager> manager = newScanManager();
        auto verifying = manager->verifyExternally(std::move(agent), std::move(barcode), std::move(deviceId),
                                                   std::move(mode), std::move(zoneId));
        co_return co_await verifying;
    };
}

} // namespace quorvel
