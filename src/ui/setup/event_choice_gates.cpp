/*
 * Runs the gate download beside the event choice, without making the caller wait for the pages. A
 * call sets off the emptying of the local gates, waits for the cursor to be reset, sets off the
 * downloader and listens to its progress. The progress report of completion leads to the count
 * that gatesCount() gives. Failures end in the log.
 */
#include "ui/setup/event_choice_gates.h"

#include "core/application/downloader/downloaders.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/domain/repository/synchronization_repository_interface.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"

#include <exception>

namespace quorvel {

namespace {

// The repository is held by the coroutine's own parameter, so it lives until the deletion ends.
// The catch is needed because nobody awaits this task.
QCoro::Task<> deleteGatesWithoutWaiting(std::shared_ptr<GateRepositoryInterface> gates) {
    try {
        co_await gates->deleteAll();
    } catch (...) {
        log::e("Download Gates error", errorText(std::current_exception()));
    }
}

QCoro::Task<> startGateDownload(std::shared_ptr<GateDownloader> downloader, Json criteria) {
    try {
        co_await downloader->download(std::move(criteria), false, false);
    } catch (...) {
        log::e("Download Gates error", errorText(std::current_exception()));
    }
}

} // namespace

EventChoiceGates::EventChoiceGates(std::shared_ptr<GateDownloader> downloader,
                                   std::shared_ptr<SynchronizationGateInterface> cursor,
                                   std::shared_ptr<GateRepositoryInterface> localGates)
    : _downloader(std::move(downloader)), _cursor(std::move(cursor)), _gates(std::move(localGates)) {}

QCoro::Task<> EventChoiceGates::downloadGates(std::string zoneId) {
    // Keeps the object alive across the wait, since its owner may drop it meanwhile.
    auto self = shared_from_this();
    auto deleting = deleteGatesWithoutWaiting(_gates);
    try {
        // The reset must succeed before the downloader starts; if it fails, no download is begun.
        auto emptying = _cursor->insert(Synchronization(std::nullopt, std::nullopt, DateTime()));
        co_await emptying;
    } catch (...) {
        log::e("Download Gates error", errorText(std::current_exception()));
        co_return;
    }
    auto starting = startGateDownload(_downloader, Json{{"zone", zoneId}, {"active", true}});
    subscribe();
}

// One subscription serves every later download, since a second would count twice at each
// completion. The listener holds a weak pointer, so the stream does not keep this object alive.
void EventChoiceGates::subscribe() {
    if (_subscribed)
        return;
    _subscribed = true;
    std::weak_ptr<EventChoiceGates> weak = weak_from_this();
    _downloader->stream().listen(
        [weak](const DownloadProgress& progress) {
            auto self = weak.lock();
            if (self && progress.done == 1) {
                auto counting = self->_getGatesCount();
            }
        },
        [](const DownloadFailure& failure) { log::e("Download Gates error", failure.message()); });
}

QCoro::Task<> EventChoiceGates::_getGatesCount() {
    auto self = shared_from_this();
    try {
        auto counting = _gates->totalItems();
        _gatesCount = co_await counting;
    } catch (...) {
        // A negative count lets the event list ask for the gates again.
        _gatesCount = -1;
        log::e("Download Gates error", errorText(std::current_exception()));
    }
}

} // namespace quorvel
