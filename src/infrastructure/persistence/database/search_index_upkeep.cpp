// The search index's catch-up after ticket writes.
#include "infrastructure/persistence/database/my_database.h"

#include "infrastructure/persistence/database/search_index.h"
#include "infrastructure/persistence/database/search_index_catch_up.h"

#include <SQLiteCpp/Database.h>

namespace quorvel {

namespace {

// Rows of each table indexed per transaction: the worker's read of the database file stays short, so a
// checkpoint that waits for readers is not held up long.
constexpr std::int64_t searchIndexChunkRows = 2000;

} // namespace

db::SearchIndexCatchUp& MyDatabase::searchCatchUp() {
    if (!_searchCatchUp) {
        connection();
        _searchCatchUp = std::make_unique<db::SearchIndexCatchUp>(
            [path = _filePath.toStdString()] { return db::SearchIndex::openWriter(path); },
            [indexPath = searchIndexPath()](SQLite::Database& db) {
                // A file whose index failed a search is made again at the next open, not filled.
                return db::SearchIndex::usable(indexPath) &&
                       db::SearchIndex::catchUp(db, searchIndexChunkRows);
            });
        if (_searchTimers) {
            _searchCatchUp->setTimerSource(_searchTimers);
        }
    }
    return *_searchCatchUp;
}

void MyDatabase::setTimerSource(std::shared_ptr<TimerSource> timers) {
    _searchTimers = timers;
    if (_searchCatchUp) {
        _searchCatchUp->setTimerSource(std::move(timers));
    }
}

void MyDatabase::scheduleSearchIndexCatchUp() {
    searchCatchUp().schedule();
}

void MyDatabase::catchUpSearchIndexNow() {
    auto& catchUp = searchCatchUp();
    catchUp.waitUntilStopped();
    catchUp.startNow();
    catchUp.waitUntilStopped();
}

} // namespace quorvel
