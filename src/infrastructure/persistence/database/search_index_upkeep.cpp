// The search index's catch-up after ticket writes, on the logic thread's connection.
#include "infrastructure/persistence/database/my_database.h"

#include "infrastructure/persistence/database/deferred_sync.h"
#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/search_index_catch_up.h"

#include <SQLiteCpp/Database.h>

#include <optional>

namespace quorvel {

namespace {

// Rows of each table indexed per statement: small enough that a step stops close to its budget.
constexpr std::int64_t searchIndexChunkRows = 128;
// Index pages merged per statement.
constexpr int searchIndexMergePages = 16;

} // namespace

db::SearchIndexCatchUp& MyDatabase::searchCatchUp() {
    if (!_searchCatchUp) {
        _searchCatchUp = std::make_unique<db::SearchIndexCatchUp>(
            [this] { return catchUpSearchIndex(std::chrono::milliseconds(4)); });
    }
    return *_searchCatchUp;
}

void MyDatabase::setTimerSource(std::shared_ptr<TimerSource> timers) {
    searchCatchUp().setTimerSource(std::move(timers));
}

void MyDatabase::scheduleSearchIndexCatchUp() {
    searchCatchUp().schedule();
}

bool MyDatabase::catchUpSearchIndex(std::chrono::milliseconds budget) {
    auto& db = connection();
    // A step lost to a power cut is indexed again: its commit need not wait for the disk.
    std::optional<db::DeferredSync> light;
    deferSyncOfOwnTransaction(light);
    const auto start = std::chrono::steady_clock::now();
    const auto spent = [&start] { return std::chrono::steady_clock::now() - start; };
    bool remaining = true;
    bool merging = true;
    transaction([&] {
        // Half the step indexes rows, the rest merges what earlier steps added: each step adds segments.
        while (remaining && spent() < budget / 2) {
            remaining = db::SearchIndex::catchUp(db, searchIndexChunkRows);
        }
        while (merging && spent() < budget) {
            merging = db::SearchIndex::merge(db, searchIndexMergePages);
        }
    });
    return remaining || merging;
}

} // namespace quorvel
