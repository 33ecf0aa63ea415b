// The logs viewer over a full buffer: opening it (load, filter, last page painted) and one keystroke of a
// search (filter, page painted), driven offscreen on the real widget.

#include "bench/bench_main.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "infrastructure/persistence/files/in_memory_log_storage.h"
#include "infrastructure/persistence/files/log_storage.h"
#include "ui/l10n/localization.h"
#include "ui/maintenance/logs_viewer_widget.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace quorvel {
namespace {

// `count` lines as the log printer writes them: 1 % of them 100 KB long, the others about 200 characters.
std::unique_ptr<InMemoryLogStorage> filledLogStorage(const Clock& clock, const QString& folder, int count) {
    // The storage outlives this call, so the lambda holds its own copy of the folder path: a
    // captured reference parameter could dangle.
    auto storage = std::make_unique<InMemoryLogStorage>(
        clock, [folder] { return folder; }, [] { return std::int64_t(30); });
    const char* tags[] = {"🐛 [DEBUG] ", "💡 [INFO] ", "⚠️ [WARNING] ", "⛔ [ERROR] "};
    for (int i = 0; i < count; ++i) {
        std::string line = "[2026-01-01 10:00:00.000] " + std::string(tags[i % 4]) +
                           "- Processing BarcodeAudit " + std::to_string(i) +
                           " of the synchronisation, zone /api/zones/1, gate /api/gates/2: ";
        line.append(i % 100 == 99 ? 100'000 : 200 - line.size() % 200, 'a' + char(i % 26));
        storage->addLog(line, false);
    }
    return storage;
}

// The viewer's services over a filled buffer.
class LogsViewerBenchEnvironment {
public:
    explicit LogsViewerBenchEnvironment(int lines)
        : _storage(filledLogStorage(_clock, _folder.path(), lines)) {}

    // Each call wraps the same storage in a new manager, so the environment must be declared
    // before the viewer and outlive it.
    LogsViewerWidget::Services services() const {
        return {std::make_shared<LogStorageManager>(*_storage), std::make_shared<SystemTimerSource>()};
    }

private:
    // Members are initialised in this order and destroyed in reverse: filling the storage needs
    // the clock and the folder first.
    SystemClock _clock;
    QTemporaryDir _folder;
    std::unique_ptr<InMemoryLogStorage> _storage;
};

// Repaints at once, where update() would only queue a paint for a later event loop turn. The
// lookup goes by object name, and a list renamed in the widget would give null here.
void paintNow(LogsViewerWidget& viewer) {
    viewer.findChild<QListView*>(QStringLiteral("logsList"))->viewport()->repaint();
}

void BM_LogsViewerOpen(benchmark::State& state) {
    LogsViewerBenchEnvironment environment(int(state.range(0)));
    for (auto _ : state) {
        // Built and destroyed within the iteration, so the teardown is timed too.
        LogsViewerWidget viewer(environment.services());
        viewer.resize(1280, 720);
        viewer.show();
        while (viewer.isLoading())
            QCoreApplication::processEvents();
        paintNow(viewer);
        benchmark::DoNotOptimize(viewer.state().page());
    }
}
// Wall time, as processor time would leave out what the loading loop spends waiting.
BENCHMARK(BM_LogsViewerOpen)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LogsViewerKeystroke(benchmark::State& state) {
    LogsViewerBenchEnvironment environment(int(state.range(0)));
    LogsViewerWidget viewer(environment.services());
    viewer.resize(1280, 720);
    viewer.show();
    while (viewer.isLoading())
        QCoreApplication::processEvents();
    auto* field = viewer.findChild<QLineEdit*>(QStringLiteral("logsSearchField"));
    bool typed = false;
    for (auto _ : state) {
        // One keystroke, typed or taken back, and the page it leaves painted.
        QTest::keyClick(field, typed ? Qt::Key_Backspace : Qt::Key_Q);
        typed = !typed;
        paintNow(viewer);
        benchmark::DoNotOptimize(viewer.state().filteredCount());
    }
}
BENCHMARK(BM_LogsViewerKeystroke)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel

int main(int argc, char** argv) {
    quorvel::bench::BenchProgram<QApplication> program(argc, argv);
    // Declared after the program, whose application it takes, and so destroyed before it.
    quorvel::LocalizationScope scope(&program.app(), [] {
        return QList<quorvel::Locale>{quorvel::Locale::fromLanguageTag(QStringLiteral("en"))};
    });
    return program.run();
}
