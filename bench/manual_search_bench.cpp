// The manual ticket search as the scan screen runs it, on the generated venue: from a typed text to the
// list built, with the window's event loop turning. A search at a gate must answer at once and never hold a
// frame: max_stall_ms is the longest the event loop went without turning during a search.
// QUORVEL_BENCH_PRINT_GAPS prints every gap over 8 ms with what the window's thread did in it.
#include "bench/bench_main.h"
#include "bench/bench_run.h"
#include "bench/bench_venue.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/manual_search_controller.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/platform/large_list.h"
#include "infrastructure/persistence/database/repository/barcode_audit_repository.h"
#include "infrastructure/persistence/database/repository/barcode_repository.h"
#include "infrastructure/persistence/database/repository/gate_price_repository.h"
#include "infrastructure/persistence/database/repository/show_repository.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"
#include "infrastructure/persistence/database/repository/zone_price_repository.h"
#include "infrastructure/persistence/database/repository/zone_rule_repository.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>

namespace {

using namespace quorvel;
using SteadyClock = std::chrono::steady_clock;

struct ManualSearchBenchSettings final : ScanSettings {
    bool zoneAccessRightChoiceEnable() const override { return false; }
    std::int64_t externalCheckLevel() const override { return 1; }
    std::int64_t pmpCheckLevel() const override { return 1; }
    std::int64_t vvtCheckLevel() const override { return 0; }
    bool downloadByShowEnable() const override { return false; }
};

// The search's services over the venue, as the screen gets them from the service locator.
ManualSearchController::Services manualSearchServices(QTemporaryDir& prefs) {
    auto& venue = bench::BenchVenue::instance();
    std::shared_ptr<MyDatabase> database(std::shared_ptr<MyDatabase>{}, &venue.database());
    auto tickets = std::make_shared<db::TicketRepository>(database);
    auto barcodes = std::make_shared<db::BarcodeRepository>(database);
    ScanTicketManager::Repositories repositories{tickets,
                                                 std::make_shared<db::ZoneRuleRepository>(database),
                                                 std::make_shared<db::ShowRepository>(database),
                                                 std::make_shared<db::BarcodeAuditRepository>(database),
                                                 barcodes,
                                                 std::make_shared<db::ZonePriceRepository>(database),
                                                 std::make_shared<db::GatePriceRepository>(database),
                                                 nullptr,
                                                 nullptr};
    auto store = std::make_shared<KeyValueStore>(prefs.filePath(KeyValueStore::documentFileName));
    return {tickets, barcodes,
            std::make_shared<ScanTicketManager>(std::move(repositories),
                                                std::make_shared<ManualSearchBenchSettings>(),
                                                std::make_shared<SystemClock>()),
            std::make_shared<SettingsManager>(std::make_shared<KeyValueStorage>(store))};
}

struct SearchRun {
    double milliseconds = 0;
    double maxStallMilliseconds = 0;
    // The processor time of the window's thread: on a loaded machine its gaps may be another's work.
    double uiCpuMilliseconds = 0;
    // The most processor time the window's thread spent between two turns: its own work that held a frame.
    double maxBusyMilliseconds = 0;
    std::size_t listed = 0;
};

// Milliseconds the calling thread has waited, runnable, for a processor.
double manualSearchThreadRunQueueMilliseconds() {
    unsigned long long onCpu = 0, waiting = 0;
    if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(f, "%llu %llu", &onCpu, &waiting) != 2) {
            waiting = 0;
        }
        std::fclose(f);
    }
    return double(waiting) / 1e6;
}

double manualSearchThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One search, from the text handed on to its list, while a timer asks the event loop to turn every
// millisecond: the longest gap between two turns is the longest the window would have stood still.
SearchRun runManualSearch(ManualSearchController& search, const QString& text) {
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&search, &ManualSearchController::searchFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer ticker;
    ticker.setInterval(1);
    const auto start = SteadyClock::now();
    auto lastTurn = start;
    double maxGap = 0;
    double lastTurnCpu = manualSearchThreadCpuMilliseconds();
    double maxBusy = 0;
    const bool printGaps = std::getenv("QUORVEL_BENCH_PRINT_GAPS") != nullptr;
    rusage lastUsage{};
    getrusage(RUSAGE_THREAD, &lastUsage);
    double lastQueued = manualSearchThreadRunQueueMilliseconds();
    auto turned = [&] {
        const auto now = SteadyClock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - lastTurn).count();
        maxGap = std::max(maxGap, gap);
        lastTurn = now;
        const double cpu = manualSearchThreadCpuMilliseconds();
        maxBusy = std::max(maxBusy, cpu - lastTurnCpu);
        if (printGaps) {
            rusage usage{};
            getrusage(RUSAGE_THREAD, &usage);
            const double queued = manualSearchThreadRunQueueMilliseconds();
            if (gap > 8) {
                // Where a gap went: the window thread's own work, a wait for a processor, or a block.
                std::fprintf(stderr,
                             "gap %.1f ms at %.0f ms (monotonic %.6f s): cpu %.1f ms, %.1f ms runnable", gap,
                             std::chrono::duration<double, std::milli>(now - start).count(),
                             std::chrono::duration<double>(now.time_since_epoch()).count(), cpu - lastTurnCpu,
                             queued - lastQueued);
                std::fprintf(stderr, ", %ld faults, %ld blocks, %ld preempted\n",
                             usage.ru_minflt - lastUsage.ru_minflt, usage.ru_nvcsw - lastUsage.ru_nvcsw,
                             usage.ru_nivcsw - lastUsage.ru_nivcsw);
            }
            lastUsage = usage;
            lastQueued = queued;
        }
        lastTurnCpu = cpu;
    };
    QObject::connect(&ticker, &QTimer::timeout, &loop, turned);
    ticker.start();
    const double cpuStart = manualSearchThreadCpuMilliseconds();
    search.updateTicketsList(text);
    turned();
    if (!finished) {
        loop.exec();
    }
    turned();
    const auto end = SteadyClock::now();
    QObject::disconnect(&search, &ManualSearchController::searchFinished, &loop, nullptr);
    return {std::chrono::duration<double, std::milli>(end - start).count(), maxGap,
            manualSearchThreadCpuMilliseconds() - cpuStart, maxBusy, search.filteredTickets().size()};
}

void runManualSearches(benchmark::State& state, TicketSearchOptions option,
                       const std::vector<QString>& texts) {
    QTemporaryDir prefs;
    ManualSearchController search(manualSearchServices(prefs));
    search.chooseSearchOption(option);
    // The option is stored on the next turn, with a wait for the disk: not the search's to measure.
    QCoreApplication::sendPostedEvents();
    std::size_t i = 0;
    double maxStall = 0;
    double listed = 0;
    double uiCpu = 0;
    double maxBusy = 0;
    for (auto _ : state) {
        // Each search starts from the idle field, as a new text typed at a gate does.
        search.updateTicketsList(QString());
        const auto run = runManualSearch(search, texts[i++ % texts.size()]);
        state.SetIterationTime(run.milliseconds / 1000.0);
        maxStall = std::max(maxStall, run.maxStallMilliseconds);
        listed += double(run.listed);
        uiCpu += run.uiCpuMilliseconds;
        maxBusy = std::max(maxBusy, run.maxBusyMilliseconds);
    }
    state.counters["max_busy_ms"] = maxBusy;
    state.counters["max_stall_ms"] = maxStall;
    state.counters["ui_cpu_ms"] = benchmark::Counter(uiCpu, benchmark::Counter::kAvgIterations);
    state.counters["listed"] = benchmark::Counter(listed, benchmark::Counter::kAvgIterations);
}

// Texts of three letters or more, each matching at most a few thousand tickets of the venue.
void BM_ManualSearch(benchmark::State& state) {
    const auto option = static_cast<TicketSearchOptions>(state.range(0));
    state.SetLabel(toString(option));
    switch (option) {
    case TicketSearchOptions::all:
        return runManualSearches(state, option, {"Durand42", "Moreau17", "Simon305", "guest4242"});
    case TicketSearchOptions::name:
        return runManualSearches(state, option, {"Durand42", "Petit512", "Leroy77", "Bernard95"});
    case TicketSearchOptions::barcode:
        return runManualSearches(state, option, {"QV1000700", "QV100123", "1234567-0", "0049-1"});
    case TicketSearchOptions::mail:
        return runManualSearches(state, option, {"guest4242", "guest77777", "guest123456@", "st99999"});
    case TicketSearchOptions::subNumber:
        return runManualSearches(state, option, {"SUB4200", "SUB99", "SUB1234", "B50000"});
    }
}
BENCHMARK(BM_ManualSearch)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(quorvel::bench::iterationsOr(8))
    ->Repetitions(quorvel::bench::quickRun() ? 1 : 3)
    ->ReportAggregatesOnly(true);

// Two letters that much of the venue holds in a name: no time bound, but the window keeps turning.
void BM_ManualSearchBroad(benchmark::State& state) {
    runManualSearches(state, TicketSearchOptions::name, {"ar", "ob"});
}
BENCHMARK(BM_ManualSearchBroad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    quorvel::large_list::tuneAllocator();
    return quorvel::bench::BenchProgram<QCoreApplication>(argc, argv).run();
}
