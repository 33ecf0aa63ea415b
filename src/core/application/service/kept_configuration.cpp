/*
 * Judges whether a stored setup can be reused by testing the settings first, then zone, events and
 * gate in turn; the first missing part ends the reading, and an exception on the way becomes
 * false.
 */
#include "core/application/service/kept_configuration.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

KeptConfiguration::KeptConfiguration(Services services) : _services(std::move(services)) {}

QCoro::Task<bool> KeptConfiguration::isComplete() {
    try {
        auto reading = readComplete();
        co_return co_await std::move(reading);
    } catch (...) {
        log::w("Kept configuration - it cannot be read", errorText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<bool> KeptConfiguration::readComplete() {
    // Copies: the caller may be gone before the reads end.
    auto services = _services;
    // The reference stays valid across the awaits because the copied `services` keeps a shared
    // pointer to the settings in this coroutine's frame.
    const SettingsManager& settings = *services.settings;
    if (!settings.getIsTicketsDownloaded() || !settings.getSelectedPeriodStartDate() ||
        !settings.getSelectedPeriodEndDate())
        co_return false;
    auto readZone = services.chosenZone->findOne(std::string());
    if (!co_await std::move(readZone))
        co_return false;
    auto readEvents = services.localEvents->find();
    if ((co_await std::move(readEvents)).empty())
        co_return false;
    // A stored gate settles it without counting. Otherwise 0 local gates still pass, while 3 local
    // gates with none chosen give false.
    auto readGate = services.chosenGate->findOne(std::string());
    if (co_await std::move(readGate))
        co_return true;
    auto countGates = services.localGates->totalItems();
    co_return co_await std::move(countGates) == 0;
}

} // namespace quorvel
