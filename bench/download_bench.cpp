// The ticket download end to end: a fresh database fills from the fake server over HTTPS on 127.0.0.1, by
// the downloader alone and by the download screen shown offscreen.
// QUORVEL_BENCH_DOWNLOAD_TICKETS sets the number of tickets (default 100,000).
#include "app/injection.h"
#include "app/root_services.h"
#include "app/setup_services.h"
#include "bench/bench_main.h"
#include "core/application/downloader/downloaders.h"
#include "core/application/http_client/server_session_end.h"
#include "core/application/persistence/settings_manager.h"
#include "core/platform/clock.h"
#include "core/platform/service_locator.h"
#include "core/platform/timer_source.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/http_client/repository/list_repositories.h"
#include "infrastructure/persistence/database/repository/ticket_repository.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/support/download_stand_ins.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/fake_server/fake_api_client_settings.h"
#include "tests/support/fake_server/venue_generator.h"
#include "tests/support/in_memory_record_repository.h"
#include "tests/support/run_task.h"
#include "ui/common/keyboard_rule.h"
#include "ui/l10n/localization.h"
#include "ui/setup/download_tickets_screen.h"
#include "ui/setup/download_tickets_widget.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pthread.h>

namespace {

using namespace quorvel;
using namespace quorvel::test;
using Clock = std::chrono::steady_clock;

// The CPU time the calling thread has used so far: what the loop's own work costs, whatever else the machine
// runs.
Clock::duration threadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The ticket table of the local database, timing each page write.
class TimedTicketTable final : public TicketRepositoryInterface {
public:
    explicit TimedTicketTable(std::shared_ptr<MyDatabase> database) : _table(std::move(database)) {}

    QCoro::Task<void> insertOrUpdateAll(std::vector<Ticket> tickets) override {
        const auto start = Clock::now();
        co_await _table.insertOrUpdateAll(std::move(tickets));
        spent += Clock::now() - start;
    }

    Clock::duration spent{};

private:
    db::TicketRepository _table;
};

// Runs the server's event loop on a thread of its own, as a real server answers from its own machine.
class ServerThread {
public:
    explicit ServerThread(QObject& server) : _server(server) {
        _server.moveToThread(&_thread);
        _thread.start();
        QMetaObject::invokeMethod(
            &_server, [this] { pthread_getcpuclockid(pthread_self(), &_cpuClock); },
            Qt::BlockingQueuedConnection);
    }
    // The CPU time the server's thread has used so far.
    Clock::duration cpuTime() const {
        timespec now{};
        clock_gettime(_cpuClock, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }
    ~ServerThread() {
        QThread* owner = QThread::currentThread();
        QMetaObject::invokeMethod(
            &_server, [this, owner] { _server.moveToThread(owner); }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }

private:
    QObject& _server;
    QThread _thread;
    clockid_t _cpuClock{};
};

// The fake server with the generated venue, and a logged-in client trusting it.
class Loopback {
public:
    static Loopback& instance() {
        if (!_instance) {
            _instance.reset(new Loopback);
        }
        return *_instance;
    }
    // The server and the client go before the application object.
    static void release() { _instance.reset(); }

    std::int64_t tickets() const { return _tickets; }
    std::shared_ptr<FakeDownloadSettings> settings = std::make_shared<FakeDownloadSettings>();

    DownloaderServices services() {
        auto api = _client;
        return {settings, [api]() { return api->fetchServerDateUtc(); }, _clock};
    }
    std::shared_ptr<AccessControlApiClient> client() { return _client; }
    std::string host() const { return _server.host(); }
    Clock::duration serverCpuTime() const { return _serverThread->cpuTime(); }

private:
    Loopback() {
        const char* given = std::getenv("QUORVEL_BENCH_DOWNLOAD_TICKETS");
        _tickets = given ? std::atoll(given) : 100'000;
        // Two events without external check, so that every ticket of the zone comes down.
        generateVenue({.seed = 5, .tickets = _tickets, .events = 2, .showsPerEvent = 4}).serveOn(_server);
        // The screen's requests come without a token.
        _server.setRequireAuthorization(false);
        // The server's own work on a page is not what is timed.
        _server.setAnswersPagesAhead(true);
        _server.addUser("agent@venue.test", "bench pass", Json{{"@id", "/api/users/1"}});
        _apiSettings->host = _server.host();
        _client = std::make_shared<AccessControlApiClient>(
            "unused.invalid", AccessControlApiClient::Dependencies{
                                  _apiSettings, std::make_shared<TokenStore>(), std::make_shared<UserStore>(),
                                  std::make_shared<SystemTimerSource>(), _clock,
                                  std::make_shared<KeyValueStorage>(std::make_shared<KeyValueStore>(
                                      QDir(_keyValueFolder.path()).filePath("prefs.json"))),
                                  std::make_shared<ServerSessionEnd>()});
        _client->addTrustedRootCertificates(FakeAccessControlServer::caCertificate());
        _serverThread = std::make_unique<ServerThread>(_server);
        runTask(_client->connect("agent@venue.test", "bench pass"));
    }

    using TokenStore = InMemoryRecordRepository<Token, TokenRepositoryInterface>;
    using UserStore = InMemoryRecordRepository<User, UserRepositoryInterface>;

    static inline std::unique_ptr<Loopback> _instance;

    std::int64_t _tickets = 0;
    QTemporaryDir _keyValueFolder;
    FakeAccessControlServer _server;
    std::shared_ptr<FakeApiClientSettings> _apiSettings = std::make_shared<FakeApiClientSettings>();
    std::shared_ptr<SystemClock> _clock = std::make_shared<SystemClock>();
    std::shared_ptr<AccessControlApiClient> _client;
    std::unique_ptr<ServerThread> _serverThread; // stops first
};

// One download into a fresh database file per iteration; page size as the argument.
void BM_DownloadTickets(benchmark::State& state) {
    Loopback& loopback = Loopback::instance();
    loopback.settings->pageSize = state.range(0);
    const Json criteria{{"show.event.zoneEvents.zone", "1"},
                        {"show.event.zoneEvents.isExternalCheck", false}};
    std::int64_t downloaded = 0;
    Clock::duration total{};
    Clock::duration writing{};
    Clock::duration clientCpu{};
    Clock::duration serverCpu{};
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto database = std::make_shared<MyDatabase>(folder.path());
        database->connection(); // the file is created before the clock runs
        auto table = std::make_shared<TimedTicketTable>(database);
        auto downloader = std::make_shared<TicketDownloader>(
            std::make_shared<api::TicketRepository>(loopback.client()), table,
            std::make_shared<CursorStore<SynchronizationTicketInterface>>(), loopback.services());
        QEventLoop loop;
        std::string error;
        DownloadProgress last;
        downloader->stream().listen(
            [&](const DownloadProgress& progress) {
                last = progress;
                if (progress.done == 1) {
                    loop.quit();
                }
            },
            [&](const DownloadFailure& failure) {
                error = failure.message();
                loop.quit();
            });
        state.ResumeTiming();

        const auto start = Clock::now();
        const auto cpuAtStart = threadCpuTime();
        const auto serverCpuAtStart = loopback.serverCpuTime();
        auto started = downloader->download(criteria, false, false, true);
        loop.exec();
        total += Clock::now() - start;
        clientCpu += threadCpuTime() - cpuAtStart;
        serverCpu += loopback.serverCpuTime() - serverCpuAtStart;
        writing += table->spent;
        downloaded += last.current;
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    using Seconds = std::chrono::duration<double>;
    state.SetItemsProcessed(downloaded);
    state.counters["tickets"] = static_cast<double>(loopback.tickets());
    state.counters["db_write_share_%"] = 100.0 * Seconds(writing).count() / Seconds(total).count();
    // The client thread's own work, which a busy machine does not stretch.
    state.counters["client_cpu_us_per_ticket"] =
        1e6 * Seconds(clientCpu).count() / static_cast<double>(std::max<std::int64_t>(downloaded, 1));
    // How much of the run the client thread was busy: near 100%, its own work is what is timed.
    state.counters["client_busy_%"] = 100.0 * Seconds(clientCpu).count() / Seconds(total).count();
    // The same for the server's thread, whose work is prepared ahead so that it is not what is timed.
    state.counters["server_busy_%"] = 100.0 * Seconds(serverCpu).count() / Seconds(total).count();
}
// Two runs each: the first download of a process also pays for growing its heap.
BENCHMARK(BM_DownloadTickets)
    ->Arg(200)
    ->Arg(500)
    ->Iterations(1)
    ->Repetitions(2)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// Times each event the loop hands out, so that a long gap can say which events filled it.
class EventTimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    struct Handled {
        int type;
        std::string receiver;
        double ms;
        double cpuMs;
    };

    bool notify(QObject* receiver, QEvent* event) override {
        if (_depth > 0 || !_recording || QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        ++_depth;
        const auto start = Clock::now();
        const auto cpuStart = threadCpuTime();
        const int type = event->type();
        std::string name = receiver->metaObject()->className();
        if (!receiver->objectName().isEmpty()) {
            name += "/" + receiver->objectName().toStdString();
        }
        const bool result = QApplication::notify(receiver, event);
        --_depth;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double cpuMs = std::chrono::duration<double, std::milli>(threadCpuTime() - cpuStart).count();
        if (ms >= 1.0) {
            handled.push_back({type, std::move(name), ms, cpuMs});
        }
        return result;
    }
    void record(bool on) { _recording = on; }

    std::vector<Handled> handled;

private:
    int _depth = 0;
    bool _recording = false;
};

// The longest time the event loop went without a pass, by a zero timer that runs at every pass; and the most
// CPU time the loop's thread spent between two passes, which a busy machine does not stretch. The pass that
// shows the screen for the first time (building and laying out its widgets, loading its fonts) is kept apart
// from the download's passes. QUORVEL_BENCH_PRINT_GAPS prints every gap over a frame with the events in it.
class LoopGapProbe {
public:
    LoopGapProbe() {
        QObject::connect(&_timer, &QTimer::timeout, [this] { _onPass(); });
    }
    void start() {
        _last = Clock::now();
        _lastCpu = threadCpuTime();
        _longest = {};
        _longestBusy = {};
        _showGap = {};
        _gapsOverAFrame = 0;
        _printing = std::getenv("QUORVEL_BENCH_PRINT_GAPS") != nullptr;
        _timer.start(0);
        static_cast<EventTimingApplication*>(qApp)->record(_printing);
    }
    // The screen is being shown: the gap that ends at the next pass is the showing's.
    void markShowPass() { _showPass = true; }
    Clock::duration stop() {
        _timer.stop();
        return _longest;
    }
    Clock::duration longestBusy() const { return _longestBusy; }
    Clock::duration showGap() const { return _showGap; }
    int gapsOverAFrame() const { return _gapsOverAFrame; }
    // Where the run stood when the longest gap ended.
    std::function<std::string()> describe;
    const std::string& where() const { return _where; }

private:
    void _onPass() {
        const auto now = Clock::now();
        const auto cpu = threadCpuTime();
        const auto gap = now - _last;
        auto* app = static_cast<EventTimingApplication*>(qApp);
        if (_showPass) {
            _showPass = false;
            _showGap = std::max(_showGap, gap);
        } else {
            if (gap > _longest) {
                _longest = gap;
                _where = describe ? describe() : std::string();
            }
            _longestBusy = std::max(_longestBusy, cpu - _lastCpu);
            if (gap > kFrame) {
                ++_gapsOverAFrame;
            }
        }
        if (_printing && gap > kFrame) {
            std::fprintf(stderr, "gap %.1f ms, busy %.1f ms at %s\n",
                         std::chrono::duration<double, std::milli>(gap).count(),
                         std::chrono::duration<double, std::milli>(cpu - _lastCpu).count(),
                         describe ? describe().c_str() : "");
            for (const auto& handled : app->handled) {
                std::fprintf(stderr, "   event %d to %s: %.1f ms, cpu %.1f ms\n", handled.type,
                             handled.receiver.c_str(), handled.ms, handled.cpuMs);
            }
        }
        app->handled.clear();
        _last = now;
        _lastCpu = cpu;
    }

    static constexpr auto kFrame = std::chrono::milliseconds(16);
    QTimer _timer;
    Clock::time_point _last;
    Clock::duration _lastCpu{};
    Clock::duration _longest{};
    Clock::duration _longestBusy{};
    Clock::duration _showGap{};
    int _gapsOverAFrame = 0;
    bool _showPass = false;
    bool _printing = false;
    std::string _where;
};

// Tells the probe when the screen is shown.
class ShowWatch final : public QObject {
public:
    explicit ShowWatch(LoopGapProbe& probe) : _probe(probe) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            _probe.markShowPass();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    LoopGapProbe& _probe;
};

// The download screen, shown offscreen, fills a fresh device (new folders each time) with the whole venue;
// page size as the argument.
void BM_DownloadScreen(benchmark::State& state) {
    Loopback& loopback = Loopback::instance();
    LocalizationScope scope(qApp,
                            [] { return QList<Locale>{Locale::fromLanguageTag(QStringLiteral("en"))}; });
    std::int64_t downloaded = 0;
    Clock::duration total{};
    Clock::duration longestGap{};
    Clock::duration longestBusy{};
    Clock::duration loopCpu{};
    Clock::duration showGap{};
    int gapsOverAFrame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        ServiceLocator::instance().reset();
        DependencyOptions options;
        options.appSupportFolder = QDir(folder.path()).filePath("support");
        options.documentsFolder = QDir(folder.path()).filePath("documents");
        QDir().mkpath(options.appSupportFolder);
        QDir().mkpath(options.documentsFolder);
        options.deploymentConfigPath = QUORVEL_BENCH_DEPLOYMENT;
        options.defaultHost = loopback.host();
        options.extraTrustedRoots = FakeAccessControlServer::caCertificate();
        options.deviceInfoSource = []() -> QCoro::Task<Json> {
            co_return Json{{"computerName", "BENCH-PC"}};
        };
        runTask(configureDependencies(options));
        auto settings = ServiceLocator::instance().get<SettingsManager>();
        settings->setAccessControlApiHost(loopback.host());
        settings->setAccessControlApiPageSize(state.range(0));
        runTask(ServiceLocator::instance()
                    .get<ZoneRepositoryInterface>("keyValue")
                    ->insert(Zone::fromJson(Json{{"@id", "/api/zones/1"}, {"name", "Main entrance"}})));

        QWidget window;
        window.resize(1280, 720);
        KeyboardRule::apply();
        auto* navigator = new Navigator(&window);
        QEventLoop loop;
        navigator->setRoutes({{QStringLiteral("/downloaded_tickets_resume"),
                               [&loop](const QVariantMap&) {
                                   loop.quit();
                                   return new QLabel(QStringLiteral("done"));
                               }},
                              {QStringLiteral("/event_choice"), [&loop](const QVariantMap&) {
                                   loop.quit();
                                   return new QLabel(QStringLiteral("failed"));
                               }}});
        navigator->setServices(lookUpWindowServices());
        window.show();
        LoopGapProbe probe;
        state.ResumeTiming();

        const auto start = Clock::now();
        const auto cpuAtStart = threadCpuTime();
        probe.start();
        auto* screen = new DownloadTicketsScreen(
            downloadServices(), {{QStringLiteral("start"), QDateTime(QDate(2026, 6, 1), QTime(0, 0))},
                                 {QStringLiteral("end"), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))}});
        ShowWatch showWatch(probe);
        screen->installEventFilter(&showWatch);
        DownloadTicketsRun* run = screen->downloadWidget()->run();
        probe.describe = [run] {
            std::string text =
                "tickets " + std::to_string(run->counter(DownloadTicketsRun::Part::tickets).current) +
                ", stamps " + std::to_string(run->counter(DownloadTicketsRun::Part::stamps).current) +
                ", done ";
            for (std::size_t part = 0; part < DownloadTicketsRun::kParts; ++part) {
                text += run->isDone(static_cast<DownloadTicketsRun::Part>(part)) ? "1" : "0";
            }
            return text;
        };
        bool failed = false;
        QObject::connect(run, &DownloadTicketsRun::failed, [&] {
            failed = true;
            loop.quit();
        });
        navigator->resetTo(screen, QStringLiteral("/download_tickets"));
        loop.exec();
        total += Clock::now() - start;
        loopCpu += threadCpuTime() - cpuAtStart;
        longestGap = std::max(longestGap, probe.stop());
        longestBusy = std::max(longestBusy, probe.longestBusy());
        showGap = std::max(showGap, probe.showGap());
        gapsOverAFrame += probe.gapsOverAFrame();
        std::fprintf(stderr, "longest loop gap at: %s\n", probe.where().c_str());

        state.PauseTiming();
        const std::int64_t tickets = run->counter(DownloadTicketsRun::Part::tickets).current;
        downloaded += tickets;
        window.close();
        QApplication::processEvents();
        if (failed || tickets < loopback.tickets()) {
            state.SkipWithError("the download screen did not download every ticket");
            return;
        }
        state.ResumeTiming();
    }
    using Seconds = std::chrono::duration<double>;
    using Milliseconds = std::chrono::duration<double, std::milli>;
    state.counters["tickets_per_s"] = static_cast<double>(downloaded) / Seconds(total).count();
    state.counters["longest_loop_gap_ms"] = Milliseconds(longestGap).count();
    state.counters["longest_loop_busy_ms"] = Milliseconds(longestBusy).count();
    state.counters["gaps_over_16ms"] = gapsOverAFrame;
    // The screen's first showing, before its download starts.
    state.counters["screen_show_ms"] = Milliseconds(showGap).count();
    state.counters["loop_cpu_us_per_ticket"] =
        1e6 * Seconds(loopCpu).count() / static_cast<double>(std::max<std::int64_t>(downloaded, 1));
    ServiceLocator::instance().reset();
}
BENCHMARK(BM_DownloadScreen)->Arg(200)->Arg(500)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    quorvel::bench::BenchProgram<EventTimingApplication> program(argc, argv);
    const int code = program.run();
    Loopback::release();
    return code;
}
