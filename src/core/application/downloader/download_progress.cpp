/*
 * Passes progress records and failures on to one listener. Until listen() has stored the
 * callbacks, add() and addError() queue their events in _pending; afterwards they call the
 * listener directly, within the call of whoever adds the event.
 */
#include "core/application/downloader/download_progress.h"

#include "core/platform/type_name.h"

#include <stdexcept>
#include <utility>

namespace quorvel {

std::string DownloadFailure::message() const {
    return errorText(error);
}

void ProgressStream::listen(DataListener onData, ErrorListener onError) {
    if (_onData) {
        throw std::logic_error("The progress stream already has its listener");
    }
    // A missing callback becomes one that does nothing: _onData also serves as the sign that a
    // listener exists, and calling an empty std::function throws.
    _onData = onData ? std::move(onData) : [](const DownloadProgress&) {};
    _onError = onError ? std::move(onError) : [](const DownloadFailure&) {};
    while (!_pending.empty()) {
        Event event = std::move(_pending.front());
        _pending.pop_front();
        deliver(event);
    }
}

void ProgressStream::add(const DownloadProgress& progress) {
    if (!_onData) {
        _pending.emplace_back(progress);
        return;
    }
    deliver(progress);
}

void ProgressStream::addError(DownloadFailure failure) {
    if (!_onData) {
        _pending.emplace_back(std::move(failure));
        return;
    }
    deliver(failure);
}

void ProgressStream::deliver(const Event& event) {
    if (const auto* progress = std::get_if<DownloadProgress>(&event)) {
        _onData(*progress);
    } else {
        _onError(std::get<DownloadFailure>(event));
    }
}

} // namespace quorvel
