// The search index's catch-up after ticket writes, on the logic thread's connection.
#include "infrastructure/persistence/database/my_database.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/search_index_catch_up.h"

#include <SQLiteCpp/Database.h>

namespace quorvel {

namespace {

// Rows of each table indexed per statement: small enough that a step stops close to its budget.
constexpr std::int64_t searchIndexChunkRows = 128;

// The index is rebuilt from the tables if a power cut loses a step: its commits need not wait for the disk.
class SearchIndexLightSync {
public:
    explicit SearchIndexLightSync(SQLite::Database& connection) : _connection(connection) {
        _connection.exec("PRAGMA synchronous = NORMAL");
    }
    ~SearchIndexLightSync() {
        try {
            _connection.exec("PRAGMA synchronous = FULL");
        } catch (const std::exception& error) {
            log::e("The full sync of the local database could not be restored", error.what());
        }
    }
    SearchIndexLightSync(const SearchIndexLightSync&) = delete;
    SearchIndexLightSync& operator=(const SearchIndexLightSync&) = delete;

private:
    SQLite::Database& _connection;
};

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
    std::optional<SearchIndexLightSync> light;
    if (_writeAheadLog && _transactionDepth == 0) {
        light.emplace(db);
    }
    const auto start = std::chrono::steady_clock::now();
    bool remaining = true;
    transaction([&] {
        while (remaining && std::chrono::steady_clock::now() - start < budget) {
            remaining = db::SearchIndex::catchUp(db, searchIndexChunkRows);
        }
    });
    return remaining;
}

} // namespace quorvel
