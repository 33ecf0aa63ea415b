// The scan screen from a keyboard scanner's barcode to the paint of its decision, on the generated venue of
// bench_venue.h (QUORVEL_BENCH_TICKETS, QUORVEL_BENCH_VENUE_CACHE), with the program's own services, drawn
// offscreen.
#include "app/injection.h"
#include "app/root_services.h"
#include "app/routes.h"
#include "bench/bench_main.h"
#include "bench/bench_run.h"
#include "bench/bench_venue.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/scan/scan_session.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/service_locator.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/search_index_catch_up.h"
#include "ui/common/keyboard_rule.h"
#include "ui/l10n/localization.h"
#include "ui/scan/scan_tickets_screen.h"
#include "ui/shell/navigator.h"
#include "ui/shell/window_keyboard_reader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <time.h>

namespace {

using namespace quorvel;
using SteadyClock = std::chrono::steady_clock;

// Timers that never fire: the screen's synchronisation and connection checks stay out of the measurement.
class HeldTimer final : public Timer {
public:
    void start(std::chrono::milliseconds, bool) override { _active = true; }
    void stop() override { _active = false; }
    bool isActive() const override { return _active; }

private:
    bool _active = false;
};

class HeldTimers final : public TimerSource {
public:
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<HeldTimer>(); }
};

// Notes when the watched widget ends a paint once armed and the decision is made: the widget paints here,
// so the time taken is the end of its paint.
class DecisionPaintWatch : public QObject {
public:
    explicit DecisionPaintWatch(std::function<bool()> decided) : _decided(std::move(decided)) {}
    bool armed = false;
    std::optional<SteadyClock::time_point> paintedAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!armed || paintedAt || event->type() != QEvent::Paint || !_decided()) {
            return false;
        }
        watched->event(event);
        paintedAt = SteadyClock::now();
        return true;
    }

private:
    std::function<bool()> _decided;
};

// The processor time of this thread, the screen's: what the machine's other work does not add to.
double scanScreenThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double scanScreenPercentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(share * double(values.size() - 1))];
}

QCoro::Task<bool> configureScanScreenBench(DependencyOptions options) {
    co_await configureDependencies(std::move(options));
    co_return true;
}

// The zone, gate, device and agent a set-up device holds.
QCoro::Task<bool> storeScanScreenBenchChoices() {
    auto& locator = ServiceLocator::instance();
    const Zone zone = Zone::fromJson(Json{{"@id", "/api/zones/1"}, {"name", "Main entrance"}});
    co_await locator.get<ZoneRepositoryInterface>("keyValue")->insert(zone);
    const Gate gate = Gate::fromJson(Json{{"@id", "/api/gates/1"}, {"name", "North"}});
    co_await locator.get<GateRepositoryInterface>("keyValue")->insert(gate);
    const Device device = Device::fromJson(
        Json{{"@id", "/api/scan/devices/1"}, {"type", "BENCH-PC"}, {"serialNumber", "windows-10"}});
    co_await locator.get<DeviceRepositoryInterface>("keyValue")->insert(device);
    const User user = User::fromJson(
        Json{{"login", "agent@venue.test"}, {"id", "/api/users/1"}, {"roles", Json::array({"ROLE_SCAN"})}});
    co_await locator.get<UserRepositoryInterface>("keyValue")->insert(user);
    co_return true;
}

void waitForScanScreen(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Automatic stamping on: a valid ticket's stamp is committed before its decision is painted, and counts.
// With `duringCatchUp`, the program works on a copy of the venue without its search index, as after a
// download, and the index's catch-up of every ticket runs on its worker while the scans are measured.
void runScanScreenBench(benchmark::State& state, bool duringCatchUp) {
    auto& venue = bench::BenchVenue::instance();
    QTemporaryDir support;
    QTemporaryDir copy;
    if (duringCatchUp && !QFile::copy(QDir(venue.folder()).filePath(MyDatabase::fileName),
                                      QDir(copy.path()).filePath(MyDatabase::fileName))) {
        state.SkipWithError("the venue could not be copied");
        return;
    }
    ServiceLocator::instance().reset();
    DependencyOptions options;
    options.appSupportFolder = support.path();
    options.documentsFolder = duringCatchUp ? copy.path() : venue.folder();
    options.deploymentConfigPath = QUORVEL_BENCH_DEPLOYMENT;
    // No server: the lookups are local; the connection check fails at once.
    options.defaultHost = "127.0.0.1:9";
    options.timers = std::make_shared<HeldTimers>();
    options.clock = std::make_shared<SystemClock>();
    options.deviceInfoSource = []() -> QCoro::Task<Json> { co_return Json{{"computerName", "BENCH-PC"}}; };
    quorvel::bench::benchTaskResult(configureScanScreenBench(options));
    auto& locator = ServiceLocator::instance();
    auto settings = locator.get<SettingsManager>();
    settings->setAutomaticStamp(true);
    quorvel::bench::benchTaskResult(storeScanScreenBenchChoices());

    LocalizationScope scope(qApp,
                            [] { return QList<Locale>{Locale::fromLanguageTag(QStringLiteral("en"))}; });
    QWidget window;
    window.resize(1280, 720);
    // The keyboard rule before the window's reader, as the program applies it (see KeyboardRule::apply).
    KeyboardRule::apply();
    auto* navigator = new Navigator(&window);
    navigator->setRoutes(Routes::getRoutes(), QString::fromLatin1(Routes::fallbackRoute));
    navigator->setServices(lookUpWindowServices());
    // As the program's window reads its keyboard: every key of the scan passes its reader.
    new WindowKeyboardReader(*navigator);
    window.show();
    window.activateWindow();
    navigator->resetTo(navigator->buildScreen(QStringLiteral("/scan_tickets")),
                       QStringLiteral("/scan_tickets"));
    auto* screen = window.findChild<ScanTicketsScreen*>();
    waitForScanScreen(
        [&] { return screen->session().isReady() && window.findChild<QPushButton*>("gateConfirmButton"); });
    if (auto* confirm = window.findChild<QPushButton*>("gateConfirmButton")) {
        QTest::mouseClick(confirm, Qt::LeftButton);
    }
    waitForScanScreen([&] { return navigator->openDialogCount() == 0; });
    auto* field = window.findChild<QLineEdit*>("searchField");
    auto* panel = window.findChild<QWidget*>("scanResultPanel");
    if (!field || !panel) {
        state.SkipWithError("the scan screen shows no scan field or result panel");
        return;
    }
    DecisionPaintWatch watch([screen] {
        return !screen->session().state().isSearchTicket() && screen->session().state().scan.currentTicket;
    });
    panel->installEventFilter(&watch);
    auto& catchUp = locator.get<MyDatabase>()->searchCatchUp();
    if (duringCatchUp) {
        catchUp.startNow();
    }
    int scansDuringCatchUp = 0;

    const auto values = venue.randomBarcodes();
    std::size_t next = 0;
    std::vector<double> spentMs, cpuMs;
    for (auto _ : state) {
        QString barcode = QString::fromStdString(values[next++ % values.size()]);
        watch.armed = false;
        watch.paintedAt.reset();
        const double cpuBefore = scanScreenThreadCpuMs();
        const auto start = SteadyClock::now();
        QTest::keyClicks(field, barcode);
        QTest::keyClick(field, Qt::Key_Return);
        watch.armed = true;
        waitForScanScreen([&] { return watch.paintedAt.has_value(); });
        if (!watch.paintedAt) {
            state.SkipWithError(("no decision painted for " + barcode).toStdString().c_str());
            break;
        }
        spentMs.push_back(std::chrono::duration<double, std::milli>(*watch.paintedAt - start).count());
        scansDuringCatchUp += catchUp.isRunning() ? 1 : 0;
        cpuMs.push_back(scanScreenThreadCpuMs() - cpuBefore);
        state.PauseTiming();
        // An older subscription's notice waits for the agent: the next scan starts on a clear screen.
        navigator->closeAllDialogs();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (!spentMs.empty()) {
        state.counters["p50_ms"] = scanScreenPercentile(spentMs, 0.50);
        state.counters["p95_ms"] = scanScreenPercentile(spentMs, 0.95);
        state.counters["p50_thread_cpu_ms"] = scanScreenPercentile(cpuMs, 0.50);
        state.counters["scans_during_catch_up"] = scansDuringCatchUp;
    }
    navigator->closeAllDialogs();
    window.close();
    QCoreApplication::processEvents();
    catchUp.waitUntilStopped();
    ServiceLocator::instance().reset();
}

void BM_ScanScreenBarcodeToPaint(benchmark::State& state) {
    runScanScreenBench(state, false);
}

void BM_ScanScreenBarcodeToPaintDuringCatchUp(benchmark::State& state) {
    runScanScreenBench(state, true);
}
// QUORVEL_BENCH_SCANS sets the number of scans, for a short run under a profiler.
int scanScreenBenchScans() {
    const char* given = std::getenv("QUORVEL_BENCH_SCANS");
    const int scans = given ? std::atoi(given) : 0;
    return scans > 0 ? scans : int(quorvel::bench::iterationsOr(400));
}
BENCHMARK(BM_ScanScreenBarcodeToPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(scanScreenBenchScans());
BENCHMARK(BM_ScanScreenBarcodeToPaintDuringCatchUp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(scanScreenBenchScans());

} // namespace

int main(int argc, char** argv) {
    const int code = quorvel::bench::BenchProgram<QApplication>(argc, argv).run();
    ServiceLocator::instance().reset();
    return code;
}
