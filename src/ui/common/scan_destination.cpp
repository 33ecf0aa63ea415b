#include "ui/common/scan_destination.h"

#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/service_locator.h"

#include <cstdint>
#include <exception>
#include <string>

namespace quorvel {

QCoro::Task<ScanDestination> findScanDestination(const char* caller) {
    const std::string name(caller);
    auto& locator = ServiceLocator::instance();
    bool gateStored = false;
    try {
        auto stored = locator.get<GateRepositoryInterface>("keyValue")->findOne(std::string());
        gateStored = (co_await stored).has_value();
    } catch (const std::exception& error) {
        log::w(name + " - the stored gate could not be read", error.what());
    }
    if (gateStored)
        co_return ScanDestination::scanTickets;
    try {
        auto count = locator.get<GateRepositoryInterface>("database")->totalItems();
        const std::int64_t gates = co_await count;
        if (gates >= 1)
            co_return ScanDestination::gateChoice;
    } catch (const std::exception& error) {
        log::w(name + " - the local gates could not be counted", error.what());
    }
    co_return ScanDestination::scanTickets;
}

} // namespace quorvel
