/*
 * Decides where a scan starts by awaiting two repositories in turn; the gates are counted only if
 * no stored gate was found.
 */
#include "ui/common/scan_destination.h"

#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"

#include <cstdint>
#include <exception>
#include <string>

namespace quorvel {

QCoro::Task<ScanDestination> findScanDestination(std::shared_ptr<GateRepositoryInterface> chosenGate,
                                                 std::shared_ptr<GateRepositoryInterface> localGates,
                                                 const char* caller) {
    // Copied before the first suspension, so the warnings do not depend on the caller's pointer
    // staying valid.
    const std::string name(caller);
    bool gateStored = false;
    try {
        auto stored = chosenGate->findOne(std::string());
        gateStored = (co_await stored).has_value();
    } catch (const std::exception& error) {
        // A failed read counts as no stored gate, so the local count still decides and may lead to
        // the gate choice.
        log::w(name + " - the stored gate could not be read", error.what());
    }
    if (gateStored)
        co_return ScanDestination::scanTickets;
    try {
        auto count = localGates->totalItems();
        const std::int64_t gates = co_await count;
        if (gates >= 1)
            co_return ScanDestination::gateChoice;
    } catch (const std::exception& error) {
        log::w(name + " - the local gates could not be counted", error.what());
    }
    co_return ScanDestination::scanTickets;
}

} // namespace quorvel
