#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <variant>

namespace quorvel {

// The values a progress bar draws: the announced total, the items received so far, and 1 in done once the
// download has completed.
struct DownloadProgress {
    std::int64_t total = 1;
    std::int64_t current = 0;
    int done = 0;

    bool operator==(const DownloadProgress&) const = default;
};

// A failed download as its listener receives it.
struct DownloadFailure {
    std::exception_ptr error;
    std::string stackTrace;

    // The error's text ("" when it is not a std::exception).
    std::string message() const;
    // Whether the error is of that type.
    template <class Error> bool is() const {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const Error&) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

// A single-listener stream of progress records and failures. Events emitted before the listener arrives
// are kept for it, so a screen that subscribes late still sees the whole run, in order.
class ProgressStream {
public:
    using DataListener = std::function<void(const DownloadProgress&)>;
    using ErrorListener = std::function<void(const DownloadFailure&)>;

    // Throws std::logic_error when a listener is already there.
    void listen(DataListener onData, ErrorListener onError);
    bool hasListener() const { return static_cast<bool>(_onData); }

    void add(const DownloadProgress& progress);
    void addError(DownloadFailure failure);

private:
    using Event = std::variant<DownloadProgress, DownloadFailure>;
    void deliver(const Event& event);

    DataListener _onData;
    ErrorListener _onError;
    std::deque<Event> _pending;
};

} // namespace quorvel
