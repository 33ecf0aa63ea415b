#pragma once

// In-memory stand-ins around the downloaders: the local table, the cursor store, the settings and the
// listener of the progress stream.

#include "core/application/downloader/download_progress.h"
#include "core/application/downloader/download_settings.h"
#include "core/domain/model/synchronization.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::test {

// The local table: keeps every page written; one write can be told to fail.
template <class T, class Interface> class TableStore final : public Interface {
public:
    std::vector<std::vector<T>> writes;
    std::optional<std::size_t> failingWrite;
    // The number of writes made durable, at each request.
    std::vector<std::size_t> durablePoints;
    bool durabilityFails = false;
    std::function<void()> beforeDurable;
    // Told the number of writes so far, after each one.
    std::function<void(std::size_t)> afterWrite;

    QCoro::Task<void> makeWritesDurable() override {
        if (beforeDurable) {
            beforeDurable();
        }
        if (durabilityFails) {
            throw std::runtime_error("checkpoint blocked");
        }
        durablePoints.push_back(writes.size());
        co_return;
    }

    QCoro::Task<void> insertOrUpdateAll(std::vector<T> entities) override {
        if (failingWrite == writes.size()) {
            throw std::runtime_error("disk full");
        }
        writes.push_back(std::move(entities));
        if (afterWrite) {
            afterWrite(writes.size());
        }
        co_return;
    }

    std::size_t rowsWritten() const {
        std::size_t rows = 0;
        for (const auto& write : writes) {
            rows += write.size();
        }
        return rows;
    }
};

// A cursor store that writes on update only when the time moves forward, as the stores do for a cursor
// without last id.
template <class Interface> class CursorStore final : public Interface {
public:
    std::optional<Synchronization> stored;

    QCoro::Task<std::optional<Synchronization>> findOne(std::string) override {
        // A copy: GCC 12 moves from a member named in co_return.
        std::optional<Synchronization> copy = stored;
        co_return copy;
    }
    QCoro::Task<Synchronization> insert(Synchronization cursor) override {
        stored = cursor;
        co_return cursor;
    }
    std::function<void()> beforeUpdate;

    QCoro::Task<Synchronization> update(Synchronization cursor) override {
        if (beforeUpdate) {
            beforeUpdate();
        }
        if (!stored || cursor.synchronizedAt.isAfter(stored->synchronizedAt)) {
            stored = cursor;
        }
        co_return cursor;
    }
};

struct FakeDownloadSettings final : DownloadSettings {
    std::int64_t pageSize = 200;
    bool onlyValid = false;
    std::int64_t accessControlApiPageSize() const override { return pageSize; }
    bool downloadOnlyValidTicketsEnable() const override { return onlyValid; }
};

// What reached the single listener, in order.
struct DownloadEvents {
    std::vector<DownloadProgress> progress;
    std::vector<std::string> errors;

    void listenTo(ProgressStream& stream) {
        stream.listen([this](const DownloadProgress& p) { progress.push_back(p); },
                      [this](const DownloadFailure& f) { errors.push_back(f.message()); });
    }
    bool done() const { return !progress.empty() && progress.back().done == 1; }
    bool ended() const { return done() || !errors.empty(); }
};

} // namespace quorvel::test
