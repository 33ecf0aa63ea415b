// The scan's read path and the ticket download's page write on the generated venue of bench_venue.h.
#include "bench/bench_main.h"
#include "bench/bench_run.h"
#include "bench/bench_venue.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/model/ticket.h"
#include "infrastructure/persistence/database/deferred_sync.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/database/repository/barcode_repository.h"
#include "infrastructure/persistence/database/repository/gate_price_repository.h"
#include "infrastructure/persistence/database/repository/show_repository.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"
#include "infrastructure/persistence/database/repository/zone_price_repository.h"
#include "infrastructure/persistence/database/repository/zone_rule_repository.h"
#include "infrastructure/persistence/database/search_index_catch_up.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using quorvel::Json;
using quorvel::MyDatabase;
using Venue = quorvel::bench::BenchVenue;

void BM_ScanLookup(benchmark::State& state) {
    auto& venue = Venue::instance();
    const auto values = venue.randomBarcodes();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto found = venue.database().findTickets(Json{{"barcode", values[i++ % values.size()]}});
        auto ticket = venue.database().findTicketById(found.at(0).id);
        benchmark::DoNotOptimize(ticket);
    }
}
BENCHMARK(BM_ScanLookup)->Unit(benchmark::kMicrosecond);

void BM_BareBarcodeSelect(benchmark::State& state) {
    auto& venue = Venue::instance();
    const auto values = venue.randomBarcodes();
    SQLite::Statement select(venue.database().connection(), "SELECT ticket_id FROM barcodes WHERE value = ?");
    std::size_t i = 0;
    for (auto _ : state) {
        select.reset();
        select.bind(1, values[i++ % values.size()]);
        select.executeStep();
        auto ticketId = select.getColumn(0).getString();
        benchmark::DoNotOptimize(ticketId);
    }
}
BENCHMARK(BM_BareBarcodeSelect)->Unit(benchmark::kMicrosecond);

// Barcode to decision, as the scan screen asks it: the local lookup, the subscription, the decision and the
// verdict. No stamp is written: the decision is measured.
void BM_ScanDecision(benchmark::State& state) {
    auto& venue = Venue::instance();
    std::shared_ptr<MyDatabase> database(std::shared_ptr<MyDatabase>{}, &venue.database());
    using namespace quorvel;
    ScanTicketManager::Repositories repositories{std::make_shared<db::TicketRepository>(database),
                                                 std::make_shared<db::ZoneRuleRepository>(database),
                                                 std::make_shared<db::ShowRepository>(database),
                                                 std::make_shared<db::BarcodeAuditRepository>(database),
                                                 std::make_shared<db::BarcodeRepository>(database),
                                                 std::make_shared<db::ZonePriceRepository>(database),
                                                 std::make_shared<db::GatePriceRepository>(database),
                                                 nullptr,
                                                 nullptr};
    struct ChoiceOff final : ScanSettings {
        bool zoneAccessRightChoiceEnable() const override { return false; }
        std::int64_t externalCheckLevel() const override { return 1; }
        std::int64_t pmpCheckLevel() const override { return 1; }
        std::int64_t vvtCheckLevel() const override { return 0; }
        bool downloadByShowEnable() const override { return false; }
    };
    ScanTicketManager manager(std::move(repositories), std::make_shared<ChoiceOff>(),
                              std::make_shared<SystemClock>());
    Gate gate;
    gate.id = "/api/gates/1";
    const auto values = venue.randomBarcodes();
    std::size_t i = 0;
    std::int64_t admitted = 0;
    for (auto _ : state) {
        auto tickets =
            quorvel::bench::benchTaskResult(manager.getTicketsFromBarcode(values[i++ % values.size()]));
        Ticket ticket = quorvel::bench::benchTaskResult(
            manager.resolveLocalSubscriptionForControl(std::move(tickets.at(0))));
        const auto decision = manager.statusChecker(ticket, &gate, 0, -1, false);
        admitted += manager.getResultDisplay(ticket) != ResultDisplayStatus::notValid;
        benchmark::DoNotOptimize(decision);
    }
    state.counters["admitted"] = benchmark::Counter(double(admitted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScanDecision)->Unit(benchmark::kMicrosecond);

void BM_TicketPageWrite(benchmark::State& state) {
    auto& venue = Venue::instance();
    constexpr int pageSize = 200;
    std::vector<quorvel::Ticket> page;
    benchmark::IterationCount written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last page's records go here, outside the measurement: it is the write that is measured.
        page.clear();
        for (int i = 0; i < pageSize; ++i) {
            page.push_back(quorvel::Ticket::fromJson(quorvel::bench::venueTicket(venue.nextTicket())));
        }
        state.ResumeTiming();
        venue.database().insertOrUpdateAllTickets(page);
        if (++written == state.max_iterations) {
            // Where a download ends: its pages are made durable before its cursor moves.
            venue.database().makeWritesDurable();
        }
    }
    state.SetItemsProcessed(state.iterations() * pageSize);
}
// By wall time, over a download of 200,000 tickets: the pages' checkpoints and their waits for the disk
// count, as does the download's last step, which makes its pages durable.
BENCHMARK(BM_TicketPageWrite)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(quorvel::bench::iterationsOr(1000));

// The search index's share of a download, paid after its pages: the catch-up of a page of tickets written
// without it, on its worker, while the window's event loop turns and the logic thread writes now and then as
// a stamp would. The window must never stand still for a frame, and a write never wait for the worker.
void BM_TicketPageCatchUp(benchmark::State& state) {
    auto& venue = Venue::instance();
    auto& database = venue.database();
    constexpr int pageSize = 200;
    std::vector<quorvel::Ticket> page;
    // The pages of the benchmarks before are not this one's.
    database.catchUpSearchIndexNow();
    auto& catchUp = database.searchCatchUp();
    database.connection().exec("CREATE TABLE IF NOT EXISTS bench_catch_up_probe (at INTEGER)");
    SQLite::Statement probe(database.connection(), "INSERT INTO bench_catch_up_probe (at) VALUES (1)");
    using Milliseconds = std::chrono::duration<double, std::milli>;
    double longestStallMs = 0;
    double longestWriteMs = 0;
    double idleWriteMs = 0;
    double writes = 0;
    double slowWrites = 0;
    // Without the disk's sync, which is not the catch-up's: the time it waits for the write lock, and its
    // work.
    const auto timedProbe = [&probe, &database] {
        quorvel::db::DeferredSync light(database.connection());
        const auto start = std::chrono::steady_clock::now();
        probe.reset();
        probe.exec();
        return Milliseconds(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        state.PauseTiming();
        page.clear();
        for (int i = 0; i < pageSize; ++i) {
            page.push_back(quorvel::Ticket::fromJson(quorvel::bench::venueTicket(venue.nextTicket())));
        }
        database.insertOrUpdateAllTickets(page);
        idleWriteMs = std::max(idleWriteMs, timedProbe());
        state.ResumeTiming();
        QEventLoop loop;
        QTimer ticker;
        ticker.setInterval(1);
        auto lastTurn = std::chrono::steady_clock::now();
        int turns = 0;
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            const auto now = std::chrono::steady_clock::now();
            longestStallMs = std::max(longestStallMs, Milliseconds(now - lastTurn).count());
            if (++turns % 3 == 0) {
                const double writeMs = timedProbe();
                longestWriteMs = std::max(longestWriteMs, writeMs);
                ++writes;
                slowWrites += writeMs > 16 ? 1 : 0;
            }
            // A write that waited is a gap too: the next one counts from before it.
            lastTurn = now;
            if (!catchUp.isRunning()) {
                loop.quit();
            }
        });
        ticker.start();
        catchUp.startNow();
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * pageSize);
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["longest_write_ms"] = longestWriteMs;
    state.counters["idle_write_ms"] = idleWriteMs;
    // Of the writes made during the catch-up, how many waited past a frame.
    state.counters["writes"] = writes;
    state.counters["writes_over_16ms"] = slowWrites;
}
BENCHMARK(BM_TicketPageCatchUp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(quorvel::bench::iterationsOr(200));

void BM_SearchByName(benchmark::State& state) {
    auto& venue = Venue::instance();
    const Json byName{{"fields", {"firstname", "lastname"}}};
    std::size_t i = 0;
    for (auto _ : state) {
        auto found = venue.database().searchTickets(
            byName, std::string(quorvel::bench::venueLastNames[i++ % 12]) + "42");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return quorvel::bench::BenchProgram<QCoreApplication>(argc, argv).run();
}
