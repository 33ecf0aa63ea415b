#pragma once

// The generated venue the scan benchmarks run on, in the real file format. QUORVEL_BENCH_TICKETS sets the
// number of tickets (default 1,000,000). QUORVEL_BENCH_VENUE_CACHE names a folder that keeps each generated
// venue: a later run of the same size starts from a copy of it instead of generating it again (empty the
// folder when the generated tickets change).
#include "core/domain/json/record_json.h"
#include "infrastructure/persistence/database/my_database.h"

#include <QString>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::bench {

constexpr int venuePriceCount = 300;
constexpr int venueShowCount = 40;
extern const char* const venueLastNames[12];

// The value of a ticket's barcode: every ticket has barcode 0, one in four a barcode 1 too.
std::string venueBarcode(std::int64_t ticket, int index);
// Ticket n as the download's record JSON: one or two barcodes, one to three seats, owner and holder; tickets
// 100k and 100k + 50 share a subscription number.
Json venueTicket(std::int64_t n);
// The show's rule around the show, with a minimum interval and warning passages.
std::string venueDeltaRuleId(std::int64_t show);

// The result of a task, waited for; at once when its awaits all complete at once, as the database
// repositories' do.
template <class T> T benchTaskResult(QCoro::Task<T> task) {
    std::optional<T> result;
    auto driver = [&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); };
    auto running = driver();
    if (!result) {
        QCoro::waitFor(running);
    }
    return std::move(*result);
}

class BenchVenue {
public:
    static BenchVenue& instance();

    MyDatabase& database() { return *_database; }
    // The folder holding the venue's database file.
    QString folder() const { return _folder.path(); }
    std::int64_t tickets() const { return _tickets; }
    // A ticket number not in the venue yet, for writes.
    std::int64_t nextTicket() { return _next++; }
    // 4096 barcodes of random tickets of the venue, the same on every run.
    std::vector<std::string> randomBarcodes() const;

private:
    BenchVenue();
    QString cachedVenue() const;
    void generate();

    QTemporaryDir _folder;
    std::unique_ptr<MyDatabase> _database;
    std::int64_t _tickets = 0;
    std::int64_t _next = 0;
};

} // namespace quorvel::bench
