/*
 * Reads and writes the few records a zone choice rests on, and wipes the setup of the previous
 * zone. The wipe starts the three database deletions, resets the settings, clears the key-value
 * store, and only then gathers the deletions' results, so a failed database deletion does not stop
 * the rest. Database failures are reported ahead of key-value ones. The coroutines copy the shared
 * pointers they need before they wait, since this object may be destroyed meanwhile.
 */
#include "ui/setup/access_config_choice_setup.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"

#include <exception>
#include <string>
#include <vector>

namespace quorvel {

namespace {

// A deletion the wipe does not wait for: logged when it fails, and then what it names is its result.
template <class T>
QCoro::Task<std::string> deleteAllWithoutWaiting(std::shared_ptr<RepositoryInterface<T>> repository,
                                                 std::string what) {
    // The failure becomes a result instead of an exception: the wipe awaits three of these in
    // turn, and a throw from the first would leave the other two unread.
    try {
        co_await repository->deleteAll();
    } catch (...) {
        log::e("Wipe configuration - the " + what + " could not be deleted",
               errorText(std::current_exception()));
        co_return what;
    }
    co_return std::string();
}

} // namespace

AccessConfigChoiceSetup::AccessConfigChoiceSetup(Services services) : _services(std::move(services)) {}

QCoro::Task<std::optional<Zone>> AccessConfigChoiceSetup::storedZone() {
    auto zones = _services.chosenZone;
    auto reading = zones->findOne(std::string());
    co_return co_await reading;
}

QCoro::Task<> AccessConfigChoiceSetup::storeZone(Zone zone) {
    auto zones = _services.chosenZone;
    auto writing = zones->insert(std::move(zone));
    co_await writing;
}

QCoro::Task<std::vector<Event>> AccessConfigChoiceSetup::storedEvents() {
    auto events = _services.localEvents;
    auto reading = events->find();
    co_return co_await reading;
}

QCoro::Task<std::vector<Show>> AccessConfigChoiceSetup::storedShows() {
    auto shows = _services.localShows;
    auto reading = shows->find();
    co_return co_await reading;
}

QCoro::Task<> AccessConfigChoiceSetup::wipeConfiguration(std::optional<Zone> previous) {
    // Copies: the screen that asked may be gone before the wipe ends.
    auto storedZones = _services.chosenZone;
    auto storedGates = _services.chosenGate;
    auto storedEventsKeyValue = _services.chosenEvents;
    auto settings = _services.settings;
    // A QCoro task starts running when it is called, so the three deletions are issued before the
    // settings are reset; their results are awaited further down.
    auto events = deleteAllWithoutWaiting<Event>(_services.localEvents, "events");
    auto zoneEvents = deleteAllWithoutWaiting<ZoneEvent>(_services.localZoneEvents, "zone events");
    auto tickets = deleteAllWithoutWaiting<Ticket>(_services.localTickets, "tickets");
    settings->setIsTicketsDownloaded(false);
    settings->setIsUserNewConnection(false);
    settings->setSelectedPeriodStartDate(std::nullopt);
    settings->setSelectedPeriodEndDate(std::nullopt);
    settings->setAllEventsSelected(false);

    // The database's deletions are waited for even when the key-value store fails: rows of the previous
    // setup left behind are the graver failure, and the one told.
    std::exception_ptr notForgotten;
    try {
        auto readGate = storedGates->findOne(std::string());
        if (std::optional<Gate> gate = co_await readGate) {
            auto removing = storedGates->remove(std::move(*gate));
            co_await removing;
        }
        auto readEvents = storedEventsKeyValue->find();
        std::vector<Event> keptEvents = co_await readEvents;
        if (!keptEvents.empty()) {
            auto removing = storedEventsKeyValue->remove(std::move(keptEvents.front()));
            co_await removing;
        }
        // The zone goes last: when the gate or the events cannot be removed, the exception skips
        // this step and the previous zone stays stored.
        if (previous) {
            auto removing = storedZones->remove(std::move(*previous));
            co_await removing;
        }
    } catch (const StoreWriteError&) {
        notForgotten = std::current_exception();
    }
    std::vector<std::string> notDeleted;
    notDeleted.push_back(co_await events);
    notDeleted.push_back(co_await zoneEvents);
    notDeleted.push_back(co_await tickets);
    std::string failed;
    for (const std::string& what : notDeleted) {
        // With events and tickets failed and zone events deleted, the results are "events", "" and
        // "tickets", and the message names "events, tickets".
        if (!what.empty())
            failed += (failed.empty() ? "" : ", ") + what;
    }
    if (!failed.empty())
        throw ConfigurationWipeError("The previous configuration's " + failed + " could not be deleted");
    // Reached only when none of the three database deletions failed, so the exception's type tells
    // the caller which store kept something.
    if (notForgotten)
        std::rethrow_exception(notForgotten);
}

} // namespace quorvel
