#pragma once

#include "core/application/downloader/download_progress.h"
#include "core/application/downloader/download_query.h"
#include "core/application/downloader/download_settings.h"
#include "core/domain/model/synchronization.h"
#include "core/domain/repository/repository_interface.h"
#include "core/domain/repository/synchronization_repository_interface.h"
#include "core/platform/log.h"
#include "core/platform/loop_pass_turns.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

// A download along the ids met a batch that does not move its id cursor forward (its last id not past the
// cursor, or without id): nothing of that batch is written, and the run ends failed with part of its window
// unread; the stored cursor stays where it was.
class IdCursorNotMovingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How one kind of resource is downloaded.
struct DownloadKind {
    std::string entityType;
    // Pages along the ids within an updatedAt window ending at the server's time; otherwise by page number.
    bool idCursor = false;
    // A retry starts the window again from its first batch; otherwise it resumes at the failed page.
    bool retryRestartsWindow = false;
};

// Copies one kind of server resource into the local database and keeps its download cursor, so the next
// download asks only for what changed since. Progress goes to the single listener of stream().
// Create with std::make_shared: a running download keeps its downloader alive until it ends.
template <class T> class AbstractDownloader : public std::enable_shared_from_this<AbstractDownloader<T>> {
public:
    AbstractDownloader(DownloadKind kind, std::shared_ptr<RepositoryInterface<T>> serverRepository,
                       std::shared_ptr<RepositoryInterface<T>> databaseRepository,
                       std::shared_ptr<SynchronizationRepositoryInterface> cursorStore,
                       DownloaderServices services)
        : _kind(std::move(kind)), _server(std::move(serverRepository)),
          _database(std::move(databaseRepository)), _cursorStore(std::move(cursorStore)),
          _services(std::move(services)) {}
    virtual ~AbstractDownloader() = default;

    const DownloadKind& kind() const { return _kind; }
    ProgressStream& stream() { return _stream; }

    // Prepares the cursor and the query and sends the count request; the rest of the run is reported on
    // the stream. Fails, with nothing emitted, when criteria are absent or the cursor cannot be read or
    // written.
    QCoro::Task<void> download(std::optional<Json> criteria, bool retry, bool withCache,
                               bool withSecurisedSynchro = false) {
        log::i("Download started - Type: " + _kind.entityType + ", Retry: " + flag(retry) +
               ", WithCache: " + flag(withCache) + ", Cursor: " + flag(_kind.idCursor) +
               ", UpdatedAtWindow: " + flag(_kind.retryRestartsWindow) +
               ", Criteria: " + (criteria ? criteria->dump() : std::string("null")));
        if (!criteria) {
            throw std::invalid_argument("A download needs criteria");
        }
        // One run at a time: this run supersedes any still under way, which then writes, emits and stores
        // nothing more. A cancel made before this call stops only the runs it found under way.
        const std::uint64_t cancelsAtStart = ++_cancels;
        auto superseded = [this, cancelsAtStart] { return _cancels != cancelsAtStart; };
        if (!retry) {
            _total = 1;
            _current = 0;
            _lastCursorId.reset();
            _page = 1;
        } else if (!_kind.retryRestartsWindow) {
            log::i("Download retry - Resuming from page " + std::to_string(_page) +
                   ", Current: " + std::to_string(_current) + "/" + std::to_string(_total));
        } else {
            _current = 0;
            _lastCursorId.reset();
            log::i(
                "Download retry - Restarting updatedAt window from first page (previous progress discarded "
                "for counter)");
        }
        DownloadProgress progress{_total, _current, 0};

        std::string anyId;
        const std::optional<Synchronization> stored = co_await _cursorStore->findOne(anyId);
        if (superseded()) {
            logCancelledBeforeFirstPage();
            co_return;
        }
        Synchronization fresh(criteria, std::nullopt);
        if (stored) {
            fresh.lastId = stored->lastId;
            fresh.synchronizedAt = stored->synchronizedAt;
        }

        co_await _cursorStore->insert(fresh);
        const std::optional<Synchronization> reread = co_await _cursorStore->findOne(anyId);
        if (superseded()) {
            logCancelledBeforeFirstPage();
            co_return;
        }
        const Synchronization cursor = reread.value_or(fresh);

        Json query = *criteria;
        DateTime windowEnd;
        if (!_kind.idCursor) {
            query.erase("id[gt]");
            query.erase("order[id]");
            query["updatedAt[after]"] = download_query::withoutOffset(cursor.synchronizedAt);
        } else {
            query["order[id]"] = "asc";
            query.erase("updatedAt[after]");
            DateTime serverDate = co_await fetchServerDate();
            const DateTime windowStart = cursor.synchronizedAt.toUtc();
            if (withCache) {
                serverDate = download_query::floorToTenMinutes(serverDate);
            }
            windowEnd = serverDate.toUtc();
            query["updatedAt[strictly_after]"] = download_query::apiDate(windowStart);
            query["updatedAt[before]"] = download_query::apiDate(windowEnd);
            query.erase("id[gt]");
            log::i("UpdatedAt sync window - strictly_after=" + download_query::apiDate(windowStart) +
                   ", before=" + download_query::apiDate(windowEnd) + ", withCache=" + flag(withCache));
        }
        if (withCache) {
            query.erase("now");
        } else {
            query["now"] = download_query::defaultText(DateTime::now(*_services.clock));
        }
        query = download_query::sortedByKey(query);

        if (superseded()) {
            logCancelledBeforeFirstPage();
            co_return;
        }
        // The count goes out now; the run goes on without the caller.
        auto self = this->shared_from_this();
        Run plan{.criteria = *criteria,
                 .query = std::move(query),
                 .progress = progress,
                 .cursor = cursor,
                 .windowEnd = windowEnd,
                 .withSecurisedSynchro = withSecurisedSynchro,
                 .cancelsAtStart = cancelsAtStart};
        auto task = self->runAfterCount(self, std::move(plan));
        (void)task;
    }

    // The cursor stored by the last download started, or none before the first.
    QCoro::Task<std::optional<Synchronization>> storedCursor() {
        std::string anyId;
        co_return co_await _cursorStore->findOne(anyId);
    }

    // Stops the running download: a request under way is let go, and nothing more is written, emitted or
    // stored for it, even when a new download starts before that request returns.
    void cancelDownload() {
        log::w("Download cancel requested");
        ++_cancels;
    }

    // The common failure step: log, report on the stream, stop.
    void onFailure(std::exception_ptr error, std::string stackTrace) {
        DownloadFailure failure{error, std::move(stackTrace)};
        log::e("Download failed - Type: " + _kind.entityType + ", Error: " + failure.message(),
               failure.message(), failure.stackTrace);
        _stream.addError(failure);
        cancelDownload();
    }

protected:
    // Lets the stamp downloader's upload use the same repositories.
    RepositoryInterface<T>& serverRepository() { return *_server; }
    RepositoryInterface<T>& databaseRepository() { return *_database; }
    const DownloaderServices& services() const { return _services; }

private:
    struct Run {
        Json criteria;
        Json query;
        DownloadProgress progress;
        Synchronization cursor;
        DateTime windowEnd;
        bool withSecurisedSynchro;
        std::uint64_t cancelsAtStart;
    };

    // Read after every wait: a cancel can arrive while a request or write is under way.
    bool cancelled(const Run& run) const { return _cancels != run.cancelsAtStart; }

    static std::string flag(bool value) { return value ? "true" : "false"; }

    void logCancelledBeforeFirstPage() const {
        log::w("Download cancelled by user before its first page - Type: " + _kind.entityType);
    }

    QCoro::Task<DateTime> fetchServerDate() {
        try {
            if (_services.serverDate) {
                co_return co_await _services.serverDate();
            }
            throw std::runtime_error("no server date source");
        } catch (const std::exception& e) {
            log::w(std::string("Could not fetch server date, using device UTC: ") + e.what());
        }
        co_return DateTime::now(*_services.clock).toUtc();
    }

    // `self` keeps the downloader alive for the whole run.
    QCoro::Task<> runAfterCount(std::shared_ptr<AbstractDownloader<T>> self, Run run) {
        (void)self;
        try {
            std::optional<Json> countQuery = run.query;
            const std::int64_t count = co_await _server->totalItems(std::move(countQuery));
            if (cancelled(run)) {
                logCancelledBeforeFirstPage();
                co_return;
            }
            const std::int64_t pageSize =
                std::max<std::int64_t>(1, _services.settings->accessControlApiPageSize());
            _total = count;
            run.progress.total = _total;
            _stream.add(run.progress);
            run.query["partial"] = true;
            if (_kind.idCursor) {
                co_await idCursorMode(run, pageSize);
            } else {
                co_await pageMode(run, pageSize);
            }
        } catch (...) {
            if (cancelled(run)) {
                log::w("Download failed after its cancel - Type: " + _kind.entityType +
                       ", Error: " + DownloadFailure{std::current_exception(), {}}.message());
            } else {
                onFailure(std::current_exception(), {});
            }
        }
    }

    // Writes one page; the rows are committed before the next page is taken in, so a cursor never runs ahead
    // of them. A page that arrives after a cancel is dropped; one whose write was under way is not counted,
    // so a retry fetches it again. A large page is written in slices, each its own transaction in its own
    // turn of the event loop, so that neither it nor pages of other downloads finishing at the same moment
    // hold the window up for more than one slice.
    QCoro::Task<> writePage(Run& run, std::vector<T> items) {
        if (cancelled(run)) {
            co_return;
        }
        const auto received = static_cast<std::int64_t>(items.size());
        std::size_t start = 0;
        do {
            co_await LoopPassTurns::ofThisThread().next();
            if (cancelled(run)) {
                co_return;
            }
            const std::size_t end = std::min(items.size(), start + rowsPerSlice);
            std::vector<T> slice(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(start)),
                                 std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(end)));
            co_await _database->insertOrUpdateAll(std::move(slice));
            if (cancelled(run)) {
                co_return;
            }
            start = end;
        } while (start < items.size());
        _current += received;
        run.progress.current = _current;
        _stream.add(run.progress);
    }

    QCoro::Task<> pageMode(Run& run, std::int64_t pageSize) {
        std::int64_t pages = std::max<std::int64_t>(1, (_total + pageSize - 1) / pageSize);
        if (run.withSecurisedSynchro) {
            pages += 2;
        }
        log::i("Total items to download: " + std::to_string(_total) + " (" + std::to_string(pages) +
               " pages, " + std::to_string(pageSize) + " items/page)");
        const Json query = download_query::sortedByKey(run.query);
        DateTime newest = run.cursor.synchronizedAt;
        for (; _page <= pages; ++_page) {
            if (cancelled(run)) {
                log::w("Download cancelled by user at page " + std::to_string(_page) + "/" +
                       std::to_string(pages));
                break;
            }
            log::d("Fetching page " + std::to_string(_page) + "/" + std::to_string(pages) + " (" +
                   std::to_string(_current) + "/" + std::to_string(_total) + " items)");
            // Arguments are named before co_await: GCC 12 mishandles temporaries inside it.
            FindArgs args{query, pageSize, _page};
            std::vector<T> items = co_await _server->find(std::move(args));
            const auto received = static_cast<std::int64_t>(items.size());
            for (const T& item : items) {
                if (const std::optional<DateTime> updated = item.lastUpdate();
                    updated && updated->isAfter(newest)) {
                    newest = *updated;
                }
            }
            co_await writePage(run, std::move(items));
            if (cancelled(run)) {
                break;
            }
            log::d("Page " + std::to_string(_page) + "/" + std::to_string(pages) +
                   " completed - Downloaded " + std::to_string(received) +
                   " items (Total: " + std::to_string(_current) + "/" + std::to_string(_total) + ")");
            if (received < pageSize) {
                // Counted, so passed: a retry after a failure in the last step must not count it again.
                ++_page;
                break;
            }
        }
        if (cancelled(run)) {
            co_return;
        }
        if (newest.isAtSameMomentAs(run.cursor.synchronizedAt) && _total > 0) {
            newest = newest.add(std::chrono::seconds(1));
            log::d("Same update time detected, shifting by 1 second");
        }
        if (run.withSecurisedSynchro) {
            newest = newest.subtract(std::chrono::seconds(3600));
            log::d("Secured sync: shifting back by 1 hour");
        }
        Synchronization next(run.criteria, std::nullopt, newest);
        std::string message = "Download completed successfully - Downloaded " + std::to_string(_current) +
                              "/" + std::to_string(_total) +
                              " items (page mode, synchronizedAt: " + newest.toIso8601String() + ")";
        co_await finish(run, std::move(next), std::move(message));
    }

    // One batch along the ids. The repository is held by the request, which may outlive the run: a request
    // sent ahead is let go when the run stops before it is needed.
    static QCoro::Task<std::vector<T>> fetchBatch(std::shared_ptr<RepositoryInterface<T>> server,
                                                  FindArgs args) {
        co_return co_await server->find(std::move(args));
    }

    QCoro::Task<std::vector<T>> requestBatch(const Run& run, const std::optional<std::string>& cursor,
                                             int batch, std::int64_t pageSize) {
        Json query = run.query;
        if (cursor && !cursor->empty()) {
            query["id[gt]"] = *cursor;
        } else {
            query.erase("id[gt]");
        }
        query = download_query::sortedByKey(query);
        log::d("Fetching batch " + std::to_string(batch) + " from cursor " + cursor.value_or("null") + " (" +
               std::to_string(_current) + "/" + std::to_string(_total) + " items)");
        return fetchBatch(_server, FindArgs{std::move(query), pageSize, std::nullopt});
    }

    QCoro::Task<> idCursorMode(Run& run, std::int64_t pageSize) {
        log::i("Total items to download: " + std::to_string(_total) + " (" + std::to_string(pageSize) +
               " items/page, cursor: null)");
        std::optional<std::string> cursor;
        int batch = 0;
        // The next batch is asked for as soon as this one's last id is known, and comes down and is read
        // while this one is written; it is awaited only after that write, so the pages still land in order.
        std::optional<QCoro::Task<std::vector<T>>> ahead;
        while (!cancelled(run)) {
            if (!ahead) {
                ahead = requestBatch(run, cursor, ++batch, pageSize);
            }
            std::vector<T> items = co_await *ahead;
            ahead.reset();
            if (cancelled(run)) {
                break;
            }
            if (items.empty()) {
                log::d("Empty batch received, download complete");
                break;
            }
            const auto received = static_cast<std::int64_t>(items.size());
            const std::optional<std::string> lastId = Synchronization::toBareId(items.back().id);
            // Each batch must take the cursor past the last one: a server that sends a batch again, or goes
            // back to ids already passed, would be followed without end. Such a batch is not written.
            if (!lastId || !download_query::idComesAfter(*lastId, cursor)) {
                throw IdCursorNotMovingError(
                    "Download stopped - batch " + std::to_string(batch) + " of " + _kind.entityType +
                    " does not move the id cursor forward (cursor: " + cursor.value_or("null") +
                    ", last id of the batch: " + lastId.value_or("none") + "); synchronizedAt not advanced");
            }
            if (received >= pageSize) {
                ahead = requestBatch(run, lastId, ++batch, pageSize);
            }
            co_await writePage(run, std::move(items));
            if (cancelled(run)) {
                break;
            }
            _lastCursorId = lastId;
            log::d("Batch " + std::to_string(batch - (ahead ? 1 : 0)) + " completed - Downloaded " +
                   std::to_string(received) + " items (Total: " + std::to_string(_current) + "/" +
                   std::to_string(_total) + ", next cursor: " + *lastId + ")");
            if (received < pageSize) {
                break;
            }
            if (_total > 0 && _current >= _total) {
                log::d(
                    "Claimed total reached on a full page — continue until empty/short batch for updatedAt "
                    "window");
            }
            cursor = lastId;
        }
        if (cancelled(run)) {
            co_return;
        }
        Synchronization next(run.criteria, std::nullopt, run.windowEnd);
        std::string message = "Download completed successfully - Downloaded " + std::to_string(_current) +
                              "/" + std::to_string(_total) +
                              " items (synchronizedAt: " + run.windowEnd.toIso8601String() + ")";
        co_await finish(run, std::move(next), std::move(message));
    }

    // Every page is committed by now. A page can reach the disk after its commit: the pages are made durable
    // before the cursor, kept in another file, moves past them. Then the run reports done.
    QCoro::Task<> finish(Run& run, Synchronization next, std::string message) {
        co_await _database->makeWritesDurable();
        if (cancelled(run)) {
            co_return;
        }
        co_await _cursorStore->update(std::move(next));
        if (cancelled(run)) {
            co_return;
        }
        log::i(message);
        run.progress.done = 1;
        _stream.add(run.progress);
    }

    // A few milliseconds of ticket rows, also on a busy machine.
    static constexpr std::size_t rowsPerSlice = 100;

    DownloadKind _kind;
    std::shared_ptr<RepositoryInterface<T>> _server;
    std::shared_ptr<RepositoryInterface<T>> _database;
    std::shared_ptr<SynchronizationRepositoryInterface> _cursorStore;
    DownloaderServices _services;
    ProgressStream _stream;

    std::int64_t _total = 1;
    std::int64_t _current = 0;
    std::optional<std::string> _lastCursorId;
    std::int64_t _page = 1;
    // Counts the cancels, failures and runs started; a run stops once it differs from the count at its start.
    std::uint64_t _cancels = 0;
};

} // namespace quorvel
