// An error line, which carries the stack trace of its call: the cost an offline upload pays for each of its
// waiting stamps, three lines each, on the screen's thread.
#include "bench/bench_main.h"
#include "core/platform/log.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace quorvel;

class DiscardingPrinter final : public LogPrinter {
public:
    void print(const LogRecord& record) override { benchmark::DoNotOptimize(record.stackTrace.size()); }
};

void BM_ErrorLineWithStackTrace(benchmark::State& state) {
    auto printer = std::make_shared<DiscardingPrinter>();
    Logger::instance().addPrinter(printer, LogLevel::error);
    Logger::instance().setStackTraceLevel(LogLevel::error);
    for (auto _ : state) {
        log::e("API call FAILED for BarcodeAudit: /api/barcode_audits/1");
    }
    Logger::instance().setStackTraceLevel(LogLevel::off);
    Logger::instance().removePrinter(printer);
}
BENCHMARK(BM_ErrorLineWithStackTrace)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return quorvel::bench::BenchProgram<QCoreApplication>(argc, argv).run();
}
