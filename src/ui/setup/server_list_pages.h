#pragma once

#include "core/domain/repository/repository_interface.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

// What a paged read hands on as it goes.
template <class T> struct ServerListPagesListener {
    // Asked after every answer: once false the read stops and hands nothing more on (a newer read took over).
    std::function<bool()> stillWanted;
    std::function<void(std::int64_t)> onCount;
    std::function<void(std::vector<T>)> onPage;
};

// Reads a server list as the set-up screens do: the count first, then the pages 1 to the count divided by
// the page size, rounded up, one after the other. False when the read was given up for a newer one; a failed
// request is thrown to the caller, after the pages already handed on.
template <class T>
QCoro::Task<bool> readServerPages(std::shared_ptr<RepositoryInterface<T>> repository,
                                  std::optional<Json> countCriteria, Json pageCriteria, std::int64_t pageSize,
                                  ServerListPagesListener<T> listener) {
    auto counting = repository->totalItems(std::move(countCriteria));
    const std::int64_t count = co_await counting;
    if (!listener.stillWanted())
        co_return false;
    listener.onCount(count);
    const std::int64_t pages = count <= 0 ? 0 : (count + pageSize - 1) / pageSize;
    for (std::int64_t page = 1; page <= pages; ++page) {
        auto reading = repository->find(FindArgs{pageCriteria, pageSize, page});
        std::vector<T> items = co_await reading;
        if (!listener.stillWanted())
            co_return false;
        listener.onPage(std::move(items));
    }
    co_return true;
}

} // namespace quorvel
