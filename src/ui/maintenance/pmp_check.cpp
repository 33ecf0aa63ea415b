#include "ui/maintenance/pmp_check.h"

#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"

namespace quorvel {

PmpCheck scanExternalCheck() {
    return [](std::string agent, std::string barcode, std::string deviceId, std::string mode,
              std::string zoneId) -> QCoro::Task<std::vector<Ticket>> {
        auto repository = ServiceLocator::instance().get<ExternalScanRepositoryInterface>("accessControlApi");
        auto verifying = repository->verifyExternalByBarcode(ExternalCheckRequest{
            std::move(agent), std::move(barcode), std::move(deviceId), std::move(mode), std::move(zoneId)});
        co_return co_await verifying;
    };
}

} // namespace quorvel
